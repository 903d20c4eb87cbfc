#pragma once
// The style sheet engine: the process-wide default style sheet, the cache of the style sheets read
// during a crawl, the initial values of computed style, and the end-of-crawl statistics. The records
// it holds are nested in CCssEngine and declared in their own headers.
#include "Platform/StringTypes.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

// Texts that the engine interns elsewhere are held by value here.
using CssPooledString = std::string;

class CCssEngine
{
public:
    class CssStyleSheet;
    class CssRule;
    class CssStyleRule;
    class CssAtRule;
    class CssKeyframeRule;
    class CssSelector;
    class CssCompoundSelector;
    class CssSimpleSelector;
    class CssPropertyValue;
    class CssBoxProps;
    class CssBackgroundProps;
    class CssSurroundProps;
    class CssOtherNonInheritedProps;
    class CssTextInheritedProps;
    class CssOtherInheritedProps;

    // Engine start-up: reads the default style sheet "css/ua-html.css" and sets the initial values.
    static void Init();
    // Engine shut-down: empties the cache and the default sheet.
    static void Term();
    // Empties the style-sheet cache under its lock; at every crawl start and at shut-down.
    static void FreeStyleSheetCache();
    // Fills the default style and the initial-value record; once per process.
    static void InitInitialValues();

    // The default style sheet, read at start-up; empty before Init and after Term.
    static const CssStyleSheet& GetDefaultStyleSheet();
    // Where Init looks for the default style sheet.
    static OsString GetDefaultStyleSheetPath();

    // Reads the bytes of a style sheet met at an address into `sheet` and enters it into the cache
    // under that address (replacing an earlier entry).
    static void ReadStyleSheet(const utfstring& address, std::string_view bytes,
                               std::string_view protocolCharset, std::string_view environmentCharset,
                               CssStyleSheet& sheet);
    // Enters a sheet into the cache under its address, holding the cache lock.
    static void CacheStyleSheet(const utfstring& address, const CssStyleSheet& sheet);
    // Copies the cached sheet of an address; false when none is cached.
    static bool FindCachedStyleSheet(const utfstring& address, CssStyleSheet& sheet);
    static size_t GetCachedStyleSheetCount();

    // The selector's source text: its simple selectors, with the combinators between compounds.
    static utfstring GetSelectorText(const CssSelector& selector);

    // End-of-crawl reports into the diagnostic log.
    static void LogStatistics();
    static void LogIndexSizes(const CssStyleSheet& sheet);
};

// Counters that selector matching and the cascade keep for the end-of-crawl statistics.
struct CssMatchCounters
{
    std::atomic<int32_t> xpathsRun{0};
    std::atomic<int32_t> xpathsMatched{0};
    std::atomic<uint64_t> stylesShared{0};
    std::atomic<uint64_t> stylesUnshared{0};

    void Reset()
    {
        xpathsRun = 0;
        xpathsMatched = 0;
        stylesShared = 0;
        stylesUnshared = 0;
    }
};
extern CssMatchCounters g_cssMatchCounters;

// Reports, for every cached sheet, the share of style rules that never applied to an element.
void LogUnusedRules();
