/*
 * Checks who owns a style sheet's parsed rules, lookup buckets and shared data when the sheet is
 * assigned, cleared or destroyed. Sheets are parsed from short CSS text, and the tests then
 * compare pointers, use counts and bucket counts, since an equal-looking deep copy would not prove
 * sharing. The last test leaves sheets aside and checks how a selector built by hand is turned
 * back into text.
 */
#include "Css/CssStyleSheet.h"
#include "Css/CssRule.h"
#include "Css/CssStyleSheetReader.h"
#include "Foundation/Xml/XmlDoc.h"

#include <gtest/gtest.h>

namespace
{

using Sheet = CCssEngine::CssStyleSheet;

Sheet ReadSheet(std::string_view text)
{
    Sheet sheet;
    CCssStyleSheetReader::Read(text, sheet);
    // Read receives only the text and the sheet, so the address that the copy test looks for is
    // set here by hand.
    sheet.address = "http://example.test/a.css";
    return sheet;
}

TEST(CssStyleSheet, AssignSharesRulesAndData)
{
    // An id, a class and a type selector give the three keyed buckets one entry each, so the at()
    // calls below find their keys.
    const Sheet source = ReadSheet("#a{x:1} .b{x:1} p{x:1} *{x:1}");
    Sheet copy;
    copy.Assign(source);
    EXPECT_EQ(copy.sheetData, source.sheetData);
    // Fatal on a wrong size, because the next lines index rules[0].
    ASSERT_EQ(copy.rules.size(), 4u);
    EXPECT_EQ(copy.rules[0], source.rules[0]);
    // One owner is source.rules and the other copy.rules. A bucket that also held a shared pointer
    // to the rule would raise this count.
    EXPECT_EQ(source.rules[0].use_count(), 2);
    EXPECT_EQ(copy.ids.at("a"), source.ids.at("a"));
    EXPECT_EQ(copy.classes.at("b"), source.classes.at("b"));
    EXPECT_EQ(copy.elements.at("p"), source.elements.at("p"));
    EXPECT_EQ(copy.otherRules, source.otherRules);
    EXPECT_EQ(copy.GetAddress(), "http://example.test/a.css");
}

TEST(CssStyleSheet, AssignCopiesTheNodeByValue)
{
    // Declared before the sheets and so destroyed after them, which keeps the document alive while
    // they hold its node.
    CXmlDoc doc;
    doc.LoadXML("<doc><style/></doc>");
    Sheet source = ReadSheet("p{x:1}");
    source.node = doc.SelectSingleNode(L"//style");
    // Two empty nodes could compare equal, and the checks below would then prove nothing.
    ASSERT_FALSE(source.node.IsEmpty());
    Sheet copy;
    copy.Assign(source);
    EXPECT_EQ(copy.node.GetNode(), source.node.GetNode());
    copy.Clear();
    EXPECT_EQ(copy.node.GetNode(), source.node.GetNode()) << "Clear leaves the node alone";
}

TEST(CssStyleSheet, AssignToItselfKeepsEverything)
{
    Sheet sheet = ReadSheet("#a{x:1} .b{x:1}");
    const auto data = sheet.sheetData;
    // An Assign that cleared its target before reading the source would lose both rules here.
    sheet.Assign(sheet);
    EXPECT_EQ(sheet.rules.size(), 2u);
    EXPECT_EQ(sheet.ids.size(), 1u);
    EXPECT_EQ(sheet.classes.size(), 1u);
    EXPECT_EQ(sheet.sheetData, data);
    // The two owners are the sheet and the local variable, so self-assignment neither leaks nor
    // drops a reference.
    EXPECT_EQ(data.use_count(), 2);
}

TEST(CssStyleSheet, ClearKeepsBucketsPageAndData)
{
    Sheet sheet = ReadSheet("#a{x:1} #b{x:1} .c{x:1} *{x:1}");
    const size_t idBuckets = sheet.ids.bucket_count();
    const size_t elementBuckets = sheet.elements.bucket_count();
    const auto data = sheet.sheetData;
    sheet.Clear();
    EXPECT_TRUE(sheet.rules.empty());
    EXPECT_TRUE(sheet.ids.empty());
    EXPECT_TRUE(sheet.classes.empty());
    EXPECT_TRUE(sheet.otherRules.empty());
    // Clear must empty the map but keep its hash table size; swapping in a fresh map would fail
    // here.
    EXPECT_EQ(sheet.ids.bucket_count(), idBuckets);
    EXPECT_EQ(sheet.elements.bucket_count(), elementBuckets);
    EXPECT_EQ(sheet.sheetData, data);
    for (size_t b = 0; b < sheet.ids.bucket_count(); ++b)
        EXPECT_EQ(sheet.ids.bucket_size(b), 0u);
    // Clearing again changes nothing.
    sheet.Clear();
    EXPECT_EQ(sheet.ids.bucket_count(), idBuckets);
}

TEST(CssStyleSheet, RulesOutliveTheSheetWhileACopyHoldsThem)
{
    // A weak pointer watches the rule without adding an owner.
    std::weak_ptr<CCssEngine::CssRule> rule;
    Sheet copy;
    {
        const Sheet source = ReadSheet("p{x:1}");
        rule = source.rules[0];
        copy = source;
    }
    // The source is gone by now, so only the copy can be keeping the rule alive.
    EXPECT_FALSE(rule.expired());
    copy.Clear();
    // Clear keeps the shared data, so expiry here also shows that the data holds no owning pointer
    // to the rule.
    EXPECT_TRUE(rule.expired());
}

TEST(CssSelectorText, CombinatorsAndEdges)
{
    using Compound = CCssEngine::CssCompoundSelector;
    using Simple = CCssEngine::CssSimpleSelector;
    // Builds a compound whose parts all have kind Type, even ".b" and ":hover", so the expected
    // text depends on the strings given and not on the kind.
    auto compound = [](std::initializer_list<const char*> parts, int32_t combinator)
    {
        Compound c;
        for (const char* p : parts)
            c.parts.push_back(std::make_shared<Simple>(Simple::Kind::Type, p, p));
        c.combinator = combinator;
        return c;
    };
    CCssEngine::CssSelector selector;
    EXPECT_EQ(CCssEngine::GetSelectorText(selector), "");

    // A combinator is stored on the compound to its left: 1 gives a blank after "ul", 2 gives " >
    // " after "li", and 0 after "a" adds nothing.
    selector.compounds = {compound({"ul"}, 1), compound({"li"}, 2), compound({"a"}, 0)};
    EXPECT_EQ(CCssEngine::GetSelectorText(selector), "ul li > a");

    selector.compounds = {compound({"a", ".b", ":hover"}, 0)};
    EXPECT_EQ(CCssEngine::GetSelectorText(selector), "a.b:hover");

    // The last compound carries 4 instead of 0, so its " ~ " is still written and the text ends
    // with it.
    selector.compounds = {compound({"h1"}, 3), compound({"p"}, 4), compound({"q"}, 4)};
    EXPECT_EQ(CCssEngine::GetSelectorText(selector), "h1 + p ~ q ~ ");
}

} // namespace
