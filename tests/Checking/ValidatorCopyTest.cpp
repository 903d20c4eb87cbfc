// The annotated copy as a type validator builds it through its page
// validator: golden copies of event streams, the 500-element limit and the
// repair of element names.
#include "Checking/CopyAnnotations.h"
#include "Checking/PageCheckWatch.h"
#include "Checking/PageIssues.h"
#include "Checking/XmlName.h"
#include "FrontEnds/JavaScript.h"
#include "ValidatorTestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The copy the events give, framed as a page check frames it.
std::string CopyOf(const std::vector<CopyEvent>& events, const OsString& prefix = L"")
{
    CValidator page;
    EXPECT_TRUE(page.OpenCopy(nullptr, ValidatorPass::None));
    {
        CFakeTypeValidator typeValidator(page, prefix);
        typeValidator.Play(events);
    }
    page.CloseCopy();
    utfstring xml;
    page.GetDocument().GetXml(xml);
    return xml;
}

struct GoldenCase
{
    const char* name;
    OsString prefix;
    std::vector<CopyEvent> events;
};

TEST(ValidatorCopy, EventStreamsGiveTheirGoldenCopies)
{
    const std::vector<GoldenCase> cases = {
        {"copy-elements",
         L"",
         {
             StartAt(L"html", 2, 1),
             Attr(L"lang", L"en"),
             StartAt(L"head", 3, 1),
             StartAt(L"title", 3, 7),
             TextOf(L"A "),
             TextOf(L"title"),
             EndAt(3, 19),
             EndAt(4, 1),
             StartAt(L"body", 5, 1),
             Attr(L"class", L"first"),
             Attr(L"class", L"second"), // replaces the value
             TextOf(L"tab\there\x01"
                    L"and\xFFFE"),
             {CopyEvent::TextUtf8, L" caf\xE9"},
             {CopyEvent::Comment, L" a comment "},
             StartAt(L"p", 6, 3),
             {CopyEvent::Position, {}, {}, 7, 9}, // restamps the open element
             {CopyEvent::Instruction, L"php", L"echo 1;"},
             {CopyEvent::EndCurrent},
             StartAt(L"br", 8, 3),
             EndAt(0, 0),
             EndAt(9, 1),
             EndAt(10, 1),
         }},
        {"copy-names",
         L"",
         {
             StartAt(L"1st:item", 1, 1),
             EndAt(1, 10),
             StartAt(L"svg:rect", 2, 1),
             EndAt(2, 10),
             StartAt(L"caf\xE9-\x5B57\x6F22", 3, 1),
             EndAt(3, 10),
             StartAt(L"a b\xFFFD.", 4, 1),
             EndAt(4, 10),
             StartAt(L"-x\xB7\x203F", 5, 1),
             EndAt(5, 10),
         }},
        {"copy-prefixed",
         L"qvx-",
         {
             StartAt(L"script", 1, 1),
             StartAt(L"function", 1, 1),
             Attr(L"name", L"go"),
             StartAt(L"id", 2, 5),
             TextOf(L"window"),
             {CopyEvent::EndCurrent},
             {CopyEvent::EndCurrent},
             {CopyEvent::EndCurrent},
         }},
    };
    for (const GoldenCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        ExpectGolden(test.name, CopyOf(test.events, test.prefix));
    }
}

TEST(ValidatorCopy, ElementsPastTheLimitAreCountedNotCreated)
{
    CValidator page;
    ASSERT_TRUE(page.OpenCopy(nullptr, ValidatorPass::None));
    CFakeTypeValidator typeValidator(page);
    // The root and 499 elements fill the copy; six more are only counted.
    constexpr int kDepth = 505;
    for (int depth = 1; depth <= kDepth; ++depth)
    {
        const CXmlElement element = typeValidator.StartElement(L"e", depth, 1, 0, 0);
        EXPECT_EQ(element.IsElement(), depth <= 499) << depth;
        typeValidator.SetAttribute(L"depth", std::to_wstring(depth));
        typeValidator.AppendText(std::to_wstring(depth));
    }
    EXPECT_EQ(page.GetOpenElementCount(), kDepth + 1);
    for (int depth = kDepth; depth >= 1; --depth)
    {
        typeValidator.EndElement(depth, 2, 0);
        EXPECT_EQ(page.GetOpenElementCount(), depth) << depth;
    }
    typeValidator.StartElement(L"after", 600, 1, 0, 0);
    typeValidator.EndElement(600, 9, 0);
    page.CloseCopy();

    const CXmlDoc& copy = page.GetDocument();
    EXPECT_EQ(copy.SelectNodes(L"//*").GetCount(), 501); // doc, 499 e and after
    EXPECT_EQ(copy.SelectSingleNode(L"/doc/*[last()]").GetName(), "after");
    // The deepest elements: the 499th got the attribute and text of the
    // uncreated ones no more than its own.
    ExpectGolden("copy-limit", copy.SelectSingleNode(L"//e[@depth='497']").GetXml());
}

TEST(ValidatorCopy, CopyEdgeCases)
{
    CValidator page;
    ASSERT_TRUE(page.OpenCopy(nullptr, ValidatorPass::None));
    CFakeTypeValidator typeValidator(page);

    // Empty text leaves the pending text and its storage alone.
    const size_t capacity = typeValidator.GetPendingText().capacity();
    typeValidator.AppendText(L"");
    typeValidator.AppendText(static_cast<const wchar_t*>(nullptr));
    typeValidator.AppendTextUtf8("");
    EXPECT_TRUE(typeValidator.GetPendingText().empty());
    EXPECT_EQ(typeValidator.GetPendingText().capacity(), capacity);

    // Pending text is the called validator's own, flushed at its next
    // element boundary into the context's current element.
    typeValidator.AppendText(L"mine");
    EXPECT_TRUE(page.GetPendingText().empty());
    typeValidator.StartElement(L"x", 4, 2, 0, 0);
    EXPECT_TRUE(typeValidator.GetPendingText().empty());
    EXPECT_EQ(page.GetContextLine(), 4);
    EXPECT_EQ(page.GetContextColumn(), 2);
    typeValidator.EndElement(5, 1, 0);
    page.CloseCopy();
    EXPECT_EQ(page.GetDocument().SelectSingleNode(L"/doc/text()").GetText(), "mine");

    // Without a current node a position only moves the next element's.
    page.SetPosition(12, 34);
    EXPECT_EQ(page.GetContextLine(), 12);
    EXPECT_EQ(page.GetContextColumn(), 34);
    EXPECT_TRUE(page.GetCurrentXmlNode().IsEmpty());

    // More closes than opens keep the count at 0.
    page.EndElement(0, 0, 0);
    EXPECT_EQ(page.GetOpenElementCount(), 0);
}

TEST(ValidatorCopy, RootFrameOfAPass)
{
    CValidator page;
    page.ParsePage(nullptr, ValidatorPass::None);
    utfstring xml;
    page.GetDocument().GetXml(xml);
    EXPECT_EQ(xml, "<doc qvx-line=\"1\" qvx-col=\"1\" qvx-endtag-line=\"0\" qvx-endtag-col=\"0\"/>");
    EXPECT_TRUE(page.GetCurrentXmlNode().IsEmpty());
    EXPECT_EQ(page.GetScriptedPassFlag(), 0u);

    // The rendered-document pass flags its positions; qvx-col stays plain.
    ASSERT_TRUE(page.OpenCopy(nullptr, ValidatorPass::RenderedDom));
    EXPECT_EQ(page.GetScriptedPassFlag(), kScriptedPassFlag);
    CFakeTypeValidator typeValidator(page);
    EXPECT_EQ(typeValidator.GetScriptedPassFlag(), kScriptedPassFlag);
    typeValidator.StartElement(L"p", 3, 7, 0, 0);
    EXPECT_EQ(page.GetDocument().SelectSingleNode(L"//p/@qvx-col").GetText(), "7");
}

TEST(ValidatorCopy, CopiesCarryTheAnnotationsOnlyRulesReadWhenAsked)
{
    const std::vector<CopyEvent> events = {
        StartAt(L"html", 2, 1),
        StartAt(L"body", 3, 1),
        StartAt(L"p", 4, 1),
        TextOf(L"A short text."),
        EndAt(4, 20),
        EndAt(5, 1),
        EndAt(6, 1),
    };
    const std::string full = CopyOf(events);
    // Without them, the same copy but for those attributes, which the root
    // keeps.
    static const std::regex kOnlyRulesRead(
        R"( qvx-(line|col|endtag-line|endtag-col|text-type|longest-[a-z]+|text-classification[a-z-]*)="[^"]*")");
    const size_t rootEnd = full.find('>');
    ASSERT_NE(rootEnd, std::string::npos);
    const std::string bare =
        full.substr(0, rootEnd) + std::regex_replace(full.substr(rootEnd), kOnlyRulesRead, "");
    ASSERT_NE(bare, full);
    EXPECT_NE(bare.find("<p>"), std::string::npos) << bare;

    const CCopyAnnotationScope none(0);
    EXPECT_EQ(CopyOf(events), bare);
    {
        // The check finds the elements' positions all the same.
        CValidator page;
        ASSERT_TRUE(page.OpenCopy(nullptr, ValidatorPass::None));
        CFakeTypeValidator typeValidator(page);
        typeValidator.Play(events);
        const CXmlNode paragraph = page.GetDocument().SelectSingleNode(L"//p");
        EXPECT_EQ(page.GetNodePosition(paragraph, false), MakeLocationId(4, 1, 0));
        EXPECT_EQ(page.GetNodePosition(paragraph.GetFirstChild(), false), MakeLocationId(4, 1, 0));
    }
    const CPageCheckWatch watch([](const CValidator&) {});
    EXPECT_EQ(CopyOf(events), full);
}

TEST(ValidatorCopy, MakeXmlNameRepairsEachCharacter)
{
    const std::vector<std::pair<OsString, OsString>> cases = {
        {L"1st:item", L"_st_item"},
        {L"caf\xE9", L"caf\xE9"},
        {L"\x6F22\x5B57", L"\x6F22\x5B57"},
        {L"a\xFFFD", L"a_"},
        {L"\xFFFD", L"_"},
        {L"-a", L"_a"},
        {L"a-b.c9\xB7\x0301\x203F", L"a-b.c9\xB7\x0301\x203F"},
        {L"\x0301x", L"_x"},
        {L"a b", L"a_b"},
        {L"\x10000\xEFFFF\xF0000", L"\x10000\xEFFFF_"},
        {L"", L"_"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(MakeXmlName(name), expected) << OsToUtf8(name);
}

TEST(ValidatorCopy, ScriptFrontEndBuildsItsTreeThroughTheValidator)
{
    CValidator page;
    ASSERT_TRUE(page.OpenCopy(nullptr, ValidatorPass::None));
    page.StartElement(L"script", 3, 9, 0, 0);
    {
        // As the script validator runs it: prefixed names, the script's
        // positions counted from where it begins in the page.
        CFakeTypeValidator script(page, L"qvx-");
        std::istringstream source("var a = 1;\nfunction go() { return a; }\n");
        CJavaScript(nullptr, source, &script).Parse(1);
    }
    page.EndElement(5, 1, 0);
    page.CloseCopy();
    const CXmlDoc& copy = page.GetDocument();
    EXPECT_FALSE(copy.SelectSingleNode(L"/doc/script/qvx-statement/qvx-var").IsEmpty());
    EXPECT_FALSE(copy.SelectSingleNode(L"//qvx-function").IsEmpty());
    EXPECT_TRUE(page.GetPageFilter()->IsPresent(MakeFilterKey("qvx-function", kFilterKeyElementName)));
    utfstring xml;
    copy.GetXml(xml);
    ExpectGolden("copy-script", xml);
}

} // namespace
