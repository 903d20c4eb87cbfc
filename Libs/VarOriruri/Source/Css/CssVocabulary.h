#pragma once
// The fixed vocabulary of CSS that the style sheet reader knows: at-rules, pseudo-classes and
// pseudo-elements, properties with their level and value bits, keywords and keyword sets, media
// features, colours, system fonts and functions. Every table is built during static initialisation
// and is read-only afterwards, so any thread may look it up without a lock. Lookups are exact,
// byte for byte and case-sensitive: callers lower-case what they read first.
#include "Foundation/Text/TextHash.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

// The tables are searched with a std::string_view without a copy.
template <class Value> using CssTextMap = CTextMap<Value>;

// Finds a key in one of the text tables; null when the key is absent.
template <class Value> const Value* FindCssEntry(const CssTextMap<Value>& table, std::string_view key)
{
    const auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second;
}

// CSS level and number of a pseudo-class or pseudo-element as it opens in a selector
// (":hover", ":nth-child(", "::before").
struct CssPseudoClassInfo
{
    double level;
    uint8_t number;
};

// Keyword number (of CssKeywordTable) to the CSS level at which a property accepts it.
using CssKeywordLevelSet = std::unordered_map<int16_t, double>;

// Bits of CssPropertyInfo::valueTypes.
enum CssValueTypeBits : uint32_t
{
    CssValueKeyword = 0x1,
    CssValueFamilyName = 0x2,
    CssValueUrl = 0x4,
    CssValueInteger = 0x8,
    CssValueNumber = 0x10,
    CssValuePercentage = 0x20,
    CssValueLength = 0x40,
    CssValueResolution = 0x400,
    CssValueColor = 0x800,
    CssValueRatio = 0x2000,
    CssValueOpacity = 0x4000,
    CssValueNonNegative = 0x100000,
    CssValuePositiveInteger = 0x200000,
    CssValueDeprecated = 0x400000,
};

// What the vocabulary knows about one property, descriptor ("@page.size") or media feature ("mf.width").
struct CssPropertyInfo
{
    double level;
    uint32_t valueTypes;
    const CssKeywordLevelSet* keywords; // not owned; null when the name has no keyword set
    int32_t valueCounts;                // bit n set: the value may have n component values
};

// At-rule name with its "@", lower case, to its number. "@property" is 0.
extern const std::map<std::string, int32_t, std::less<>> CssAtRuleTable;
std::optional<int32_t> FindCssAtRule(std::string_view name);

// The two sets that hold the text "@charset " (with its blank) and nothing else.
extern const std::set<std::string, std::less<>> CssCharsetRuleSet;
extern const std::set<std::string, std::less<>> CssCharsetPrefixSet;

extern const CssTextMap<CssPseudoClassInfo> CssPseudoClassTable;
extern const CssTextMap<int16_t> CssKeywordTable;
extern const CssTextMap<CssPropertyInfo> CssPropertyTable;
extern const CssTextMap<int32_t> CssMediaFeatureTable;
extern const CssTextMap<uint32_t> CssColorTable; // alpha in bits 24-31, then blue, green, red
extern const CssTextMap<uint8_t> CssSystemFontTable;
extern const CssTextMap<int16_t> CssFunctionTable; // "calc(" and the like, to a group number

// The number of keyword sets, and set `index` (0 is the empty set); null outside 0..28.
constexpr int CssKeywordSetCount = 29;
const CssKeywordLevelSet* GetCssKeywordSet(int index);
