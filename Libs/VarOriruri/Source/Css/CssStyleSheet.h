#pragma once
// One style sheet: its rules in source order and three indexes that file the style rules under the
// identifiers, class names and element names their selectors name.
#include "Css/CssEngine.h"
#include "Css/CssParser.h"
#include "Foundation/Xml/XmlNode.h"

#include <memory>
#include <unordered_map>
#include <vector>

class CPage;

// What the reader keeps about a sheet beside its rules; copies of a sheet share it.
struct CssSheetData
{
    utfstring encoding;                // the character set the sheet was decoded from
    std::vector<utfstring> imports;    // the addresses of its @import rules, as written
    std::vector<CssParseError> errors; // the first parse errors, with their positions
    int errorCount = 0;                // all parse errors
};

class CCssEngine::CssStyleSheet
{
public:
    using RuleIndex = std::unordered_map<CssPooledString, std::vector<CssRule*>>;

    CssStyleSheet();
    CssStyleSheet(const CssStyleSheet& other);
    CssStyleSheet& operator=(const CssStyleSheet& other);
    ~CssStyleSheet();

    // Makes this sheet equal to the source; the rules and the reader's data are shared, not copied.
    void Assign(const CssStyleSheet& source);
    // Empties the indexes and rules for reuse; keeps the page, the shared data and the bucket arrays.
    void Clear();

    // The address used for the sheet in messages: the address it was read from, or "".
    const utfstring& GetAddress() const { return address; }

    CPage* page = nullptr;
    std::shared_ptr<CssSheetData> sheetData;
    std::vector<std::shared_ptr<CssRule>> rules;
    RuleIndex ids;
    RuleIndex classes;
    RuleIndex elements;
    std::vector<CssRule*> otherRules;
    // A node of the page's annotated copy that holds or links the sheet, or none.
    CXmlNode node;
    utfstring address;
};

// The style-sheet cache itself, for the end-of-crawl statistics, which read it without its lock once
// no page is being checked.
const std::unordered_map<utfstring, CCssEngine::CssStyleSheet>& GetCssStyleSheetCacheUnlocked();
