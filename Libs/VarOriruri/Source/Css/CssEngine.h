#pragma once
// The style sheet engine: the process-wide default style sheet, the cache of the style sheets read
// during a crawl, the initial values of computed style, and the end-of-crawl statistics. The records
// it holds are nested in CCssEngine and declared in their own headers.
#include "Foundation/StringTypes.h"

#include <cstdint>
#include <string>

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

    // The selector's source text: its simple selectors, with the combinators between compounds.
    static utfstring GetSelectorText(const CssSelector& selector);

    // End-of-crawl reports into the diagnostic log.
    static void LogStatistics();
    static void LogIndexSizes(const CssStyleSheet& sheet);
};

// Reports, for every cached sheet, the share of style rules that never applied to an element.
void LogUnusedRules();
