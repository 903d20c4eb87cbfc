// The page filter: its keys, the indexed value attributes, MayMatch over
// rule keys built by the rule model, and what the copy writers enter.
#include "Checking/PageFilter.h"
#include "ValidatorTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Turns a rule's filter text into keys the way the rule model does. The keys start zeroed because
// a zero key ends the list, so the slots the parser leaves alone must read as 0.
RuleFilterKeys KeysOf(const wchar_t* filterText)
{
    RuleFilterKeys keys{};
    CRule::ParseFilterKeys(filterText, keys);
    return keys;
}

TEST(PageFilter, KeysAreTheTextHashTimesTheMultiplier)
{
    struct Case
    {
        const char* text;
        uint32_t multiplier;
        uint32_t key;
    };
    // The hash starts at 5381 and takes each byte as hash * 33 + byte in 32 bits, so the empty
    // text gives 5381 * 13 = 69953 as an element name. The multiplier keeps the same text apart as
    // element name, attribute name and value. A key must not be 0, which would end a rule's list,
    // hence the case of a hash that wraps to 0.
    const std::vector<Case> cases = {
        {"", kFilterKeyElementName, 69953u},
        {"", kFilterKeyAttributeName, 123763u},
        {"", kFilterKeyValue, 156049u},
        // djb2("a") = 5381 * 33 + 97 = 177670.
        {"a", kFilterKeyElementName, 177670u * 13u},
        // A text whose hash is 0 gives the multiplier itself.
        {"mgenanad", kFilterKeyElementName, 13u},
        {"mgenanad", kFilterKeyAttributeName, 23u},
        {"mgenanad", kFilterKeyValue, 29u},
        // Bytes count as unsigned: "é" is C3 A9.
        {"\xC3\xA9", kFilterKeyValue, ((5381u * 33u + 0xC3u) * 33u + 0xA9u) * 29u},
    };
    for (const Case& test : cases)
        EXPECT_EQ(MakeFilterKey(test.text, test.multiplier), test.key)
            << test.text << " x" << test.multiplier;
}

TEST(PageFilter, EnteringSetsTwoBytes)
{
    CPageFilter filter;
    // The two halves of the key are 0x0ABC and 0x0123, and each picks one byte of the filter.
    const uint32_t key = 0x0ABC0123u;
    EXPECT_FALSE(filter.IsPresent(key));
    filter.Enter(key);
    EXPECT_TRUE(filter.IsPresent(key));
    EXPECT_EQ(filter.GetBytes()[0x123], 255);
    EXPECT_EQ(filter.GetBytes()[0xABC], 255);
    // Counting over the whole table shows that entering touches no byte besides those two.
    size_t set = 0;
    for (const uint8_t byte : filter.GetBytes())
        set += byte != 0;
    EXPECT_EQ(set, 2u);
    // A key sharing only one byte is absent.
    EXPECT_FALSE(filter.IsPresent(0x0ABC0124u));
}

// The values of these attributes are entered as keys of their own; for other attributes only the
// name is.
TEST(PageFilter, IndexedValueAttributes)
{
    for (const char* name :
         {"attribute", "combinator", "http-equiv", "mime-type", "media", "name", "pseudo", "rel", "role",
          "type", "units", "qvx-acc-role", "qvx-expected-mime-type", "qvx-mime-type", "qvx-type"})
        EXPECT_TRUE(CPageFilter::IsIndexedValueAttribute(name)) << name;
    // The match is on the whole name with its case: a longer name, a shorter one, or a qvx- prefix
    // put before a listed name does not count.
    for (const char* name : {"Rel", "rev", "href", "", "qvx-rel", "types", "nam"})
        EXPECT_FALSE(CPageFilter::IsIndexedValueAttribute(name)) << name;
}

// What a page's copy held, and whether each rule filter may match it.
struct MatchCase
{
    const char* page;
    // Each element's name with its attributes as name and value, in the order they are written.
    std::vector<std::pair<OsString, std::vector<std::pair<OsString, OsString>>>> elements;
    // Keys separated by spaces, any one of which is enough: a bare word is an element name, @name
    // an attribute name, and @name=value a value.
    const wchar_t* filter;
    bool mayMatch;
};

TEST(PageFilter, RulesMayMatchOnlyPagesWithOneOfTheirKeys)
{
    // A value key holds no attribute name, so type=stylesheet passes a filter on @rel=stylesheet;
    // such a pass means only that the rule is worth running. With rev the value is not indexed, so
    // the filter fails. A rule keeps eight keys: h is the eighth of its list and matches, i is the
    // ninth and is dropped.
    const std::vector<MatchCase> cases = {
        {"no keys, empty page", {}, L"", true},
        {"iframe", {{L"iframe", {}}}, L"iframe @srcdoc", true},
        {"srcdoc only", {{L"div", {{L"srcdoc", L"x"}}}}, L"iframe @srcdoc", true},
        {"neither", {{L"div", {{L"class", L"x"}}}}, L"iframe @srcdoc", false},
        {"rel=stylesheet", {{L"link", {{L"rel", L"stylesheet"}}}}, L"@rel=stylesheet", true},
        {"type=stylesheet", {{L"x", {{L"type", L"stylesheet"}}}}, L"@rel=stylesheet", true},
        {"rev=stylesheet", {{L"link", {{L"rev", L"stylesheet"}}}}, L"@rel=stylesheet", false},
        {"Rel=stylesheet", {{L"link", {{L"Rel", L"stylesheet"}}}}, L"@rel=stylesheet", false},
        {"Rel is only a name", {{L"link", {{L"Rel", L"stylesheet"}}}}, L"@Rel", true},
        {"element names need their case", {{L"IFRAME", {}}}, L"iframe", false},
        {"eighth key", {{L"h", {}}}, L"a b c d e f g h", true},
        {"ninth key is not kept", {{L"i", {}}}, L"a b c d e f g h i", false},
        {"any ARIA attribute", {{L"div", {{L"aria-label", L"x"}}}}, L"@aria-*", true},
        {"the bare ARIA prefix", {{L"div", {{L"aria-", L"x"}}}}, L"@aria-*", true},
        {"an ARIA name with a colon", {{L"div", {{L"aria-x:y", L"x"}}}}, L"@aria-*", true},
        {"ARIA in upper case", {{L"div", {{L"ARIA-label", L"x"}}}}, L"@aria-*", false},
        {"aria inside a name", {{L"div", {{L"data-aria-label", L"x"}}}}, L"@aria-*", false},
        {"an element named aria-x", {{L"aria-x", {}}}, L"@aria-*", false},
    };
    for (const MatchCase& test : cases)
    {
        SCOPED_TRACE(test.page);
        CValidator page;
        // No page is needed: the elements are written straight into an empty copy.
        ASSERT_TRUE(page.OpenCopy(nullptr, ValidatorPass::None));
        // Each element is closed before the next starts, so those of one case are siblings.
        for (const auto& [name, attributes] : test.elements)
        {
            page.StartElement(name, 1, 1, 0, 0);
            for (const auto& [attribute, value] : attributes)
                page.SetAttribute(attribute, value);
            page.EndElement(1, 2, 0);
        }
        page.CloseCopy();
        EXPECT_EQ(CValidator::MayMatch(page.GetPageFilter(), KeysOf(test.filter)), test.mayMatch);
    }
}

TEST(PageFilter, MayMatchStopsAtTheFirstZeroKey)
{
    CPageFilter filter;
    const uint32_t present = MakeFilterKey("a", kFilterKeyElementName);
    filter.Enter(present);
    EXPECT_TRUE(filter.MayMatch({present}));
    // The first key is absent and the zero ends the list, so the present key after it is not
    // looked at.
    EXPECT_FALSE(filter.MayMatch({MakeFilterKey("b", kFilterKeyElementName), 0, present}));
    // With no arguments the first key is already 0. That means a rule without keys, which may
    // match every page, and not a rule whose keys all failed.
    EXPECT_TRUE(filter.MayMatch({}));
}

TEST(PageFilter, WhatEachWriterEnters)
{
    CValidator page;
    ASSERT_TRUE(page.OpenCopy(nullptr, ValidatorPass::None));
    // A reference to the copy's own filter, so each check below sees what the writers have entered
    // up to then.
    const CPageFilter& filter = *page.GetPageFilter();
    const auto hasName = [&](const char* name)
    { return filter.IsPresent(MakeFilterKey(name, kFilterKeyAttributeName)); };
    const auto hasValue = [&](const char* value)
    { return filter.IsPresent(MakeFilterKey(value, kFilterKeyValue)); };

    // Element names enter as created, prefix and repair included.
    CFakeTypeValidator script(page, L"qvx-");
    // The prefix is put before the name and the colon becomes an underscore, and the key is made
    // from the result, qvx-a_b.
    script.StartElement(L"a:b", 1, 1, 0, 0);
    EXPECT_TRUE(filter.IsPresent(MakeFilterKey("qvx-a_b", kFilterKeyElementName)));
    // Positions do not enter.
    EXPECT_FALSE(hasName("qvx-line"));
    EXPECT_FALSE(hasName("qvx-col"));

    // The attribute type is indexed for text values, yet a number written to it enters only the
    // name.
    page.SetAttributeLong(L"type", 5);
    EXPECT_TRUE(hasName("type"));
    EXPECT_FALSE(hasValue("5"));
    // The flag 0x101 is 257 as a number but is written as 1.
    page.SetAttributeFlag(L"units", 0x101);
    EXPECT_TRUE(hasName("units"));
    EXPECT_EQ(page.GetDocument().SelectSingleNode(L"//@units").GetText(), "1");
    page.SetAttributeUtf8(L"media", "print");
    EXPECT_TRUE(hasValue("print"));
    page.SetAttributeAnsi(L"role", "nav");
    EXPECT_TRUE(hasValue("nav"));

    // Past 500 open elements the current-element writers do nothing; the
    // given-element writers still write.
    const CXmlElement outer = CXmlElement::FromNode(page.GetCurrentXmlNode());
    // Starts from the elements already open and stops at one past the limit. Elements beyond it
    // are still counted, which the next check relies on.
    for (int depth = page.GetOpenElementCount(); depth <= kMaxOpenElements; ++depth)
        page.StartElement(L"e", 2, 1, 0, 0);
    ASSERT_EQ(page.GetOpenElementCount(), kMaxOpenElements + 1);
    // Both name and pseudo are indexed, so a write that got through would have entered the value
    // deep.
    page.SetAttribute(L"name", L"deep");
    page.SetAttributeUtf8(L"pseudo", "deep");
    page.SetAttributeLong(L"deep-number", 1);
    EXPECT_FALSE(hasName("pseudo"));
    EXPECT_FALSE(hasValue("deep"));
    EXPECT_FALSE(hasName("deep-number"));
    // The outer element was taken before the nesting, so writing to it does not depend on how many
    // are open now.
    page.SetElementAttributeW(outer, L"rel", L"given");
    page.SetElementAttributeLong(outer, L"given-number", 7);
    EXPECT_TRUE(hasValue("given"));
    EXPECT_TRUE(hasName("given-number"));
    utfstring value;
    // Reads the value back from the element, since the filter alone would not show that the copy
    // was written.
    EXPECT_TRUE(outer.GetAttribute(L"rel", value));
    EXPECT_EQ(value, "given");
    // An empty element takes nothing.
    page.SetElementAttributeUtf8(CXmlElement(), L"ghost", "x");
    // The name stays out as well, so the filter does not claim an attribute the copy lacks.
    EXPECT_FALSE(hasName("ghost"));
}

} // namespace
