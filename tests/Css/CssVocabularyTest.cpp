/*
 * Pins the contents of the CSS vocabulary tables: at-rules, pseudo-classes, keywords, keyword
 * sets, properties, media features, colours, system fonts and functions. The usual pattern is to
 * check a table's size, tally its entries by level, number or group, and then look up chosen
 * names. The tallies catch an entry that was added, lost or changed in bulk, while the lookups tie
 * names to exact values. Names that must not be found show that lookups are exact in case and
 * punctuation.
 */
#include "Css/CssVocabulary.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{

// Fourteen expected names that are all found, together with a size of fourteen, leave no room for
// any other entry.
TEST(CssAtRuleTable, HoldsItsFourteenNames)
{
    EXPECT_EQ(CssAtRuleTable.size(), 14u);
    const std::map<std::string, int32_t> expected = {
        {"@charset", 2},        {"@import", 3},    {"@media", 4},     {"@font-face", 5},
        {"@page", 6},           {"@keyframes", 7}, {"@keyframe", 8},  {"@namespace", 10},
        {"@counter-style", 11}, {"@supports", 12}, {"@document", 13}, {"@font-feature-values", 14},
        {"@viewport", 15},      {"@property", 0}};
    for (const auto& [name, number] : expected)
    {
        const auto found = FindCssAtRule(name);
        // Checked for presence before the value is read, since "@property" holds 0 and a plain
        // truth test on the number would mistake it for missing.
        ASSERT_TRUE(found.has_value()) << name;
        EXPECT_EQ(*found, number) << name;
    }
    // "@property" is 0, which must not read as absent.
    EXPECT_FALSE(FindCssAtRule("@MEDIA").has_value());
    // The blank belongs to the charset sets tested next; the at-rule table has the name without
    // it.
    EXPECT_FALSE(FindCssAtRule("@charset ").has_value());
    EXPECT_FALSE(FindCssAtRule("media").has_value());
}

TEST(CssCharsetSets, HoldOnlyTheOpeningWithItsBlank)
{
    // Both sets must hold exactly this one string, blank included; "@charset" alone is not a
    // member.
    for (const auto* set : {&CssCharsetRuleSet, &CssCharsetPrefixSet})
    {
        EXPECT_EQ(set->size(), 1u);
        EXPECT_EQ(set->count("@charset "), 1u);
        EXPECT_EQ(set->count("@charset"), 0u);
    }
    // The contents are equal, so only the addresses can show that these are two separate objects.
    EXPECT_NE(&CssCharsetRuleSet, &CssCharsetPrefixSet);
}

TEST(CssPseudoClassTable, CountsAndSpotValues)
{
    EXPECT_EQ(CssPseudoClassTable.size(), 85u);
    // Using a double as key works here because the levels come from literals and are never
    // computed.
    std::map<double, int> byLevel;
    std::set<int> numbers;
    for (const auto& [text, info] : CssPseudoClassTable)
    {
        ++byLevel[info.level];
        numbers.insert(info.number);
    }
    // The four levels add up to 85 (9 + 6 + 29 + 41), so no entry can have a level other than
    // these.
    EXPECT_EQ(byLevel[1.0], 9);
    EXPECT_EQ(byLevel[2.0], 6);
    EXPECT_EQ(byLevel[3.0], 29);
    EXPECT_EQ(byLevel[4.0], 41);
    // There are fewer numbers than entries because some spellings share one: ":host" and ":host("
    // are both 63, ":first-line" and "::first-line" both 73.
    EXPECT_EQ(numbers.size(), 78u);
    // These numbers are gaps that must stay free. The 78 in use and these nine add up to 87, the
    // number of "::slotted".
    for (int unused : {1, 2, 3, 17, 23, 69, 70, 71, 72})
        EXPECT_EQ(numbers.count(unused), 0u) << unused;

    struct Case
    {
        const char* text;
        double level;
        int number;
    };
    // Spellings that share a number can differ in level: ":before" is level 2 and "::before" level
    // 3, both with number 79.
    for (const Case& c : {Case{":first-line", 1.0, 73}, Case{"::first-line", 3.0, 73}, Case{":host", 4.0, 63},
                          Case{":host(", 4.0, 63}, Case{":nth-child(", 3.0, 48}, Case{":hover", 2.0, 18},
                          Case{"::cue(", 1.0, 85}, Case{"::slotted", 3.0, 87}, Case{":not(", 3.0, 5},
                          Case{":before", 2.0, 79}, Case{"::before", 3.0, 79}})
    {
        const CssPseudoClassInfo* info = FindCssEntry(CssPseudoClassTable, c.text);
        ASSERT_NE(info, nullptr) << c.text;
        EXPECT_EQ(info->level, c.level) << c.text;
        EXPECT_EQ(info->number, c.number) << c.text;
    }
    // The bracket is part of the key, so ":nth-child" is absent although ":nth-child(" is present.
    for (const char* absent : {":nth-child", ":HOVER", "hover", "::hover"})
        EXPECT_EQ(FindCssEntry(CssPseudoClassTable, absent), nullptr) << absent;
}

TEST(CssKeywordTable, CountsSharedNumbersAndCase)
{
    EXPECT_EQ(CssKeywordTable.size(), 204u);
    std::map<int16_t, int> uses;
    for (const auto& [text, number] : CssKeywordTable)
        ++uses[number];
    // With 196 different whole numbers, a lowest of 1 and a highest of 196, no number in that
    // range is skipped.
    EXPECT_EQ(uses.size(), 196u);
    EXPECT_EQ(uses.begin()->first, 1);
    EXPECT_EQ(uses.rbegin()->first, 196);
    // These three shared numbers account for the whole surplus: 4 + 2 + 2 extra uses make 8, which
    // is 204 keywords less 196 numbers. The other numbers are therefore used once.
    EXPECT_EQ(uses[5], 5);
    EXPECT_EQ(uses[68], 3);
    EXPECT_EQ(uses[87], 3);

    struct Case
    {
        const char* text;
        int16_t number;
    };
    // Includes keywords that share a number: "flex" and "-webkit-box" are both 68, "stretch" and
    // "auto" both 5.
    for (const Case& c : {Case{"-webkit-box", 68}, Case{"flex", 68}, Case{"stretch", 5}, Case{"auto", 5},
                          Case{"none", 7}, Case{"hidden", 10}, Case{"content-box", 153}, Case{"light", 196},
                          Case{"-webkit-inline-flex", 87}, Case{"currentcolor", 11}})
    {
        const int16_t* found = FindCssEntry(CssKeywordTable, c.text);
        ASSERT_NE(found, nullptr) << c.text;
        EXPECT_EQ(*found, c.number) << c.text;
    }
    EXPECT_EQ(FindCssEntry(CssKeywordTable, "AUTO"), nullptr);
}

TEST(CssKeywordSets, MembersAndLevels)
{
    // Set 0 exists but is empty, which differs from the null pointer returned for an index outside
    // 0 to 28. Callers can tell "no members" from "no such set".
    ASSERT_NE(GetCssKeywordSet(0), nullptr);
    EXPECT_TRUE(GetCssKeywordSet(0)->empty());
    EXPECT_EQ(GetCssKeywordSet(0)->count(5), 0u);
    EXPECT_EQ(GetCssKeywordSet(29), nullptr);
    EXPECT_EQ(GetCssKeywordSet(-1), nullptr);

    // Indexed by set number; the 29 sizes must stay in the same order as the sets.
    const size_t sizes[CssKeywordSetCount] = {0, 4,  1,  1, 1, 2, 1,  2,  5, 36, 5, 3, 3, 5, 7,
                                              9, 14, 10, 5, 6, 4, 22, 13, 4, 10, 2, 2, 3, 2};
    for (int i = 0; i < CssKeywordSetCount; ++i)
        EXPECT_EQ(GetCssKeywordSet(i)->size(), sizes[i]) << "set " << i;

    // A set maps a keyword's number to a level, so at(2) reads the level of keyword 2 within this
    // set.
    const CssKeywordLevelSet& set1 = *GetCssKeywordSet(1);
    EXPECT_EQ(set1.at(2), 2.0); // initial
    EXPECT_EQ(set1.at(4), 4.0); // revert
    const CssKeywordLevelSet& set5 = *GetCssKeywordSet(5);
    EXPECT_EQ(set5.at(8), 2.0);                    // normal
    EXPECT_EQ(set5.at(7), 3.0);                    // none
    EXPECT_EQ(GetCssKeywordSet(13)->at(100), 3.0); // sticky
    EXPECT_EQ(GetCssKeywordSet(21)->at(153), 3.0); // content-box, listed twice
}

// Walks the property table once and gathers several tallies, then compares them with the expected
// totals.
TEST(CssPropertyTable, CountsByLevelAndBits)
{
    EXPECT_EQ(CssPropertyTable.size(), 653u);
    std::map<double, int> byLevel;
    std::map<int32_t, int> byCount;
    std::map<uint32_t, int> byBit;
    // The four name tallies cannot overlap. Together they cover 625 of the 653 names; the other 28
    // have prefixes not counted here, such as "handheld.".
    int plain = 0, page = 0, mf = 0, fontFace = 0, withEmptySet = 0;
    for (const auto& [name, info] : CssPropertyTable)
    {
        ++byLevel[info.level];
        ++byCount[info.valueCounts];
        // A property with several type bits is counted once under each, so these tallies need not
        // add up to the table size. The unsigned 1u keeps the shift defined for bit 31.
        for (int b = 0; b < 32; ++b)
            if (info.valueTypes & (1u << b))
                ++byBit[1u << b];
        // A property that accepts keywords must point to a set, even an empty one. The reverse
        // does not hold: "background-image" has a set but no type bits.
        if (info.valueTypes & CssValueKeyword)
        {
            EXPECT_NE(info.keywords, nullptr) << name;
        }
        // Compares addresses, so it counts properties that point to the shared empty set and
        // passes over those with no set at all.
        if (info.keywords == GetCssKeywordSet(0))
            ++withEmptySet;
        // The comparison yields true or false, which adds 1 or 0.
        plain += name.find('.') == std::string::npos;
        page += name.rfind("@page.", 0) == 0;
        mf += name.rfind("mf.", 0) == 0;
        fontFace += name.rfind("@font-face.", 0) == 0;
    }
    // Comparing whole maps also fails on a level that is not listed. The counts add up to 653, as
    // do those by value count below.
    EXPECT_EQ(byLevel,
              (std::map<double, int>{{1.0, 182}, {2.0, 76}, {2.1, 1}, {3.0, 374}, {4.0, 17}, {5.0, 3}}));
    EXPECT_EQ(byCount,
              (std::map<int32_t, int>{{0, 503}, {2, 127}, {6, 10}, {14, 5}, {30, 6}, {0x40000000, 2}}));
    // Bits are added only when some property sets them, so a bit missing from this list must be
    // unused throughout the table.
    EXPECT_EQ(byBit, (std::map<uint32_t, int>{{0x1, 94},
                                              {0x2, 4},
                                              {0x4, 2},
                                              {0x8, 10},
                                              {0x10, 11},
                                              {0x20, 40},
                                              {0x40, 58},
                                              {0x400, 1},
                                              {0x800, 21},
                                              {0x2000, 1},
                                              {0x4000, 5},
                                              {0x100000, 36},
                                              {0x200000, 2},
                                              {0x400000, 27}}));
    EXPECT_EQ(withEmptySet, 31);
    EXPECT_EQ(plain, 500);
    EXPECT_EQ(page, 73);
    EXPECT_EQ(mf, 35);
    EXPECT_EQ(fontFace, 17);
}

// Checks the four fields of chosen properties, among them pairs that differ only by prefix:
// "margin" and "@page.margin" share a name but not their values.
TEST(CssPropertyTable, SpotValues)
{
    struct Case
    {
        const char* name;
        double level;
        uint32_t valueTypes;
        int keywordSet; // -1 none
        int32_t valueCounts;
    };
    // Type masks are sums of bits: 0x61 for "margin" is 0x40 + 0x20 + 0x1. "width" names set 0,
    // the empty set, while "padding" has -1 and so a null pointer.
    const Case cases[] = {
        {"scale", 2.0, 0, -1, 0},
        {"marker-offset", 2.1, 0x400000, -1, 0},
        {"width", 1.0, 0x100061, 0, 2},
        {"mf.width", 3.0, 0x40, -1, 2},
        {"padding", 1.0, 0x100060, -1, 30},
        {"font", 1.0, 0x7B, 0, 0x40000000},
        {"@page.font", 1.0, 0x7B, 0, 0x40000000},
        {"background-image", 1.0, 0, 3, 0},
        {"@page.margin", 3.0, 0, -1, 0},
        {"margin", 1.0, 0x61, 2, 30},
        {"@page.z-index", 3.0, 0x8, -1, 0},
        {"z-index", 2.0, 0x9, 2, 2},
        {"background", 1.0, 0x875, 21, 0},
        {"border", 1.0, 0x100841, 22, 14},
        {"cursor", 2.0, 0x15, 9, 0},
        {"mf.aspect-ratio", 3.0, 0x2000, -1, 6},
        {"handheld.background-clip", 3.0, 0, -1, 0},
        {"@font-face.font-variation-settings", 5.0, 0, -1, 0},
        {"all", 3.0, 0x1, 1, 2},
    };
    for (const Case& c : cases)
    {
        const CssPropertyInfo* info = FindCssEntry(CssPropertyTable, c.name);
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_EQ(info->level, c.level) << c.name;
        EXPECT_EQ(info->valueTypes, c.valueTypes) << c.name;
        // The property must point to the very set object that GetCssKeywordSet returns; an equal
        // copy would fail.
        EXPECT_EQ(info->keywords, c.keywordSet < 0 ? nullptr : GetCssKeywordSet(c.keywordSet)) << c.name;
        EXPECT_EQ(info->valueCounts, c.valueCounts) << c.name;
    }
    EXPECT_EQ(FindCssEntry(CssPropertyTable, "COLOR"), nullptr);
    EXPECT_EQ(FindCssEntry(CssPropertyTable, "margin-trim"), nullptr);
}

// Sixty-four entries with 64 different numbers from 1 to 64 mean that each number is used exactly
// once.
TEST(CssMediaFeatureTable, NumbersOneToSixtyFour)
{
    EXPECT_EQ(CssMediaFeatureTable.size(), 64u);
    std::set<int32_t> numbers;
    for (const auto& [name, number] : CssMediaFeatureTable)
        numbers.insert(number);
    EXPECT_EQ(numbers.size(), 64u);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 64);
    EXPECT_EQ(*FindCssEntry(CssMediaFeatureTable, "-qvx-quirks-mode"), 62);
    EXPECT_EQ(*FindCssEntry(CssMediaFeatureTable, "width"), 1);
    EXPECT_EQ(FindCssEntry(CssMediaFeatureTable, "view-mode"), nullptr);

    // 34 features are also properties under "mf."; "mf.view-mode" is only there.
    int shared = 0;
    // The feature table has bare names, so the prefix is added before looking in the property
    // table. The comparison adds 1 for a hit.
    for (const auto& [name, number] : CssMediaFeatureTable)
        shared += FindCssEntry(CssPropertyTable, "mf." + name) != nullptr;
    // One less than the 35 "mf." names counted in the property table; the one left over is
    // "mf.view-mode".
    EXPECT_EQ(shared, 34);
}

TEST(CssColorTable, CountsAndValues)
{
    EXPECT_EQ(CssColorTable.size(), 188u);
    struct Case
    {
        const char* name;
        // Alpha is in the highest byte, followed by blue, green and red. "rebeccapurple", #663399
        // in CSS, is therefore 0xFF993366.
        uint32_t value;
    };
    // Synonyms such as "aqua" and "cyan" are separate entries with equal values. "transparent" is
    // stored as 0, so a found colour has to be told from a missing one by the pointer and not by
    // the value.
    for (const Case& c : {Case{"red", 0xFF0000FF}, Case{"blue", 0xFFFF0000}, Case{"aqua", 0xFFFFFF00},
                          Case{"cyan", 0xFFFFFF00}, Case{"fuchsia", 0xFFFF00FF}, Case{"magenta", 0xFFFF00FF},
                          Case{"canvas", 0xFFFFFFFF}, Case{"window", 0xFFFFFFFF}, Case{"transparent", 0},
                          Case{"rebeccapurple", 0xFF993366}, Case{"-webkit-focus-ring-color", 0xFFCC5F00},
                          Case{"visitedtext", 0xFF8B1A55}, Case{"menu", 0xFFF0F0F0}})
    {
        const uint32_t* found = FindCssEntry(CssColorTable, c.name);
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(*found, c.value) << c.name;
    }
    EXPECT_EQ(FindCssEntry(CssColorTable, "Red"), nullptr);
}

// The six names and the size of 6 fix the system font table completely. They must be in the
// keyword table as well.
TEST(CssSystemFontAndFunctionTables, Contents)
{
    EXPECT_EQ(CssSystemFontTable.size(), 6u);
    for (const char* name : {"caption", "icon", "menu", "message-box", "small-caption", "status-bar"})
    {
        ASSERT_NE(FindCssEntry(CssSystemFontTable, name), nullptr) << name;
        EXPECT_EQ(*FindCssEntry(CssSystemFontTable, name), 1);
        EXPECT_NE(FindCssEntry(CssKeywordTable, name), nullptr) << name;
    }

    EXPECT_EQ(CssFunctionTable.size(), 105u);
    std::map<int16_t, int> groups;
    for (const auto& [name, group] : CssFunctionTable)
        ++groups[group];
    // The tally is checked for size before groups[10] and groups[11] are read, because indexing a
    // map adds any key it lacks.
    EXPECT_EQ(groups.size(), 21u);
    EXPECT_EQ(groups[10], 21);
    EXPECT_EQ(groups[11], 18);
    EXPECT_EQ(*FindCssEntry(CssFunctionTable, "calc("), 1);
    EXPECT_EQ(*FindCssEntry(CssFunctionTable, "rotatex("), 10);
    // A repeating gradient need not share the group of its plain form: these two are in 14 and 9.
    EXPECT_EQ(*FindCssEntry(CssFunctionTable, "conic-gradient("), 14);
    EXPECT_EQ(*FindCssEntry(CssFunctionTable, "repeating-conic-gradient("), 9);
    // Function names are stored in lower case with the open bracket, so "calc" and "rotateX(" both
    // miss.
    EXPECT_EQ(FindCssEntry(CssFunctionTable, "calc"), nullptr);
    EXPECT_EQ(FindCssEntry(CssFunctionTable, "rotateX("), nullptr);
}

} // namespace
