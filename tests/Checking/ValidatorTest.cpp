// The page validator: its page check, the type adopted from the MIME type,
// the modes, the issues that survive a second pass and the failures a
// type validator's parse may raise.
#include "CheckedPageFixture.h"
#include "Checking/PageCheckWatch.h"
#include "Crawl/MimeTypeKind.h"
#include "Foundation/Error.h"
#include "Foundation/LogTestSupport.h"
#include "Foundation/Xml/XmlNodeList.h"
#include "Settings/RuleCategoryRef.h"
#include "ValidatorTestSupport.h"

#include <gtest/gtest.h>

#include <libxml/tree.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Runs pages through CValidator and checks the copy it builds, the type it adopts and the issues
// it keeps. CheckPage takes a page from the fixture, builds the XML document and ends with the
// link records; Reparse then runs another pass on the same validator and decides which issues
// stay. Type validators are made on a page validator and share its filter, style context and
// script state. The last tests use CFakeTypeValidator to check that exceptions are logged and that
// live validators are counted.
class ValidatorPage : public CheckedPageFixture
{
protected:
    static utfstring CopyXml(const CValidator& validator)
    {
        utfstring xml;
        validator.GetDocument().GetXml(xml);
        return xml;
    }
};

TEST_F(ValidatorPage, CheckBuildsTheFrameAndAdoptsTheKind)
{
    struct Case
    {
        const char* path;
        int32_t status;
        const char* mimeType;
        const char* expected;
        const char* type;
        bool parsed; // the HTML validator ran and opened its window
    };
    const std::vector<Case> cases = {
        {"/a.html", 200, "text/html", "", "html", true},
        {"/b.html", 200, "text/html", "*/*", "html", true},
        {"/c.txt", 200, "text/plain", "text/*", "ifilter", false},
        // The expected type wins: a style sheet sent as HTML.
        {"/d.css", 200, "text/html", "text/css", "css", false},
        // A failed page gets the frame and no parse.
        {"/missing.html", 404, "text/html", "", "html", false},
    };
    // The copy of a page that was not parsed: the root with its position attributes. The text and
    // style sheet rows end with it too, although they adopt a type.
    const std::string frame =
        "<doc qvx-line=\"1\" qvx-col=\"1\" qvx-endtag-line=\"0\" qvx-endtag-col=\"0\"/>";
    // What the HTML parse adds for these pages: a window element with a screen inside the root.
    const std::string window =
        "<doc qvx-line=\"1\" qvx-col=\"1\" qvx-endtag-line=\"0\" qvx-endtag-col=\"0\">\n"
        "  <qvx-window qvx-line=\"1\" qvx-col=\"1\" qvx-endtag-line=\"0\" qvx-endtag-col=\"0\">\n"
        "    <qvx-screen qvx-line=\"1\" qvx-col=\"1\" qvx-endtag-line=\"0\" qvx-endtag-col=\"0\"/>\n"
        "  </qvx-window>\n"
        "</doc>";
    // A watch makes each check write every link record into the copy.
    const CPageCheckWatch watch([](const CValidator&) {});
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.path);
        CValidator validator;
        validator.CheckPage(Page(test.path, test.status, test.mimeType, test.expected));
        EXPECT_EQ(validator.GetType(), test.type);
        // Every checked page ends with its link records.
        const CXmlNode root = validator.GetDocument().SelectSingleNode(L"/doc");
        // The path matches only a qvx-linksin whose very next sibling element is qvx-linksout, so
        // a count of 1 checks both their presence and their order.
        EXPECT_EQ(root.SelectNodes(L"qvx-linksin/following-sibling::*[1][self::qvx-linksout]").GetCount(), 1);
        // Has to come after the check above, as it takes those records out to leave a copy that
        // can be compared with the fixed strings.
        root.RemoveNodes(L"qvx-linksin | qvx-linksout | qvx-http-headers");
        // The page facts on the root are their own test's.
        for (xmlAttrPtr attribute = root.GetNode()->properties; attribute;)
        {
            // Read before the removal, because xmlRemoveProp frees the attribute and its next
            // pointer with it.
            const xmlAttrPtr next = attribute->next;
            const std::string name = reinterpret_cast<const char*>(attribute->name);
            // These four attributes are part of the expected strings, so they must stay.
            if (name != "qvx-line" && name != "qvx-col" && name != "qvx-endtag-line" &&
                name != "qvx-endtag-col")
                xmlRemoveProp(attribute);
            attribute = next;
        }
        EXPECT_EQ(CopyXml(validator), test.parsed ? window : frame);
        EXPECT_TRUE(validator.GetCurrentXmlNode().IsEmpty());
    }
}

TEST_F(ValidatorPage, NullPageChecksNothing)
{
    CValidator validator;
    validator.CheckPage(nullptr);
    EXPECT_EQ(validator.GetPage(), nullptr);
    // Not even the empty frame is made, so after a null page GetDoc returns null.
    EXPECT_EQ(validator.GetDocument().GetDoc(), nullptr);
}

TEST_F(ValidatorPage, ContentLanguageTagsTheRoot)
{
    CPage* page = Page("/de.html", 200, "text/html");
    page->m_headers.AddHeader("Content-Language", "de-CH , en");
    CValidator validator;
    validator.CheckPage(page);
    // Only the first language of the header is used, without the space after it and in lower case:
    // "de-CH , en" gives de-ch.
    EXPECT_EQ(validator.GetDocument().SelectSingleNode(L"/doc/@lang").GetText(), "de-ch");
    // The language is no key of the page filter.
    EXPECT_FALSE(validator.GetPageFilter()->IsPresent(MakeFilterKey("lang", kFilterKeyAttributeName)));
}

TEST_F(ValidatorPage, TypeValidatorsShareTheirContext)
{
    CValidator page;
    EXPECT_TRUE(page.IsPageValidator());
    EXPECT_NE(page.GetPageFilter(), nullptr);
    EXPECT_NE(page.GetScriptState(), nullptr);
    EXPECT_NE(page.GetStyleContext(), nullptr);
    EXPECT_EQ(page.GetStyleContext()->styleMode, 4);
    EXPECT_EQ(page.GetStyleContext()->styleSheetsEnabled, 0);

    // The second validator is made from this one. Its cast to CValidator& is needed because
    // passing outer itself would select the copy constructor.
    CFakeTypeValidator outer(page);
    // One made while another runs points to the page validator too.
    CFakeTypeValidator inner(static_cast<CValidator&>(outer));
    for (const CValidator* typeValidator :
         {static_cast<const CValidator*>(&outer), static_cast<const CValidator*>(&inner)})
    {
        EXPECT_FALSE(typeValidator->IsPageValidator());
        // Holds for inner as well, so contexts do not chain: it points to the page validator and
        // not to outer.
        EXPECT_EQ(typeValidator->GetContext(), &page);
        EXPECT_EQ(typeValidator->GetPageFilter(), page.GetPageFilter());
        EXPECT_EQ(typeValidator->GetStyleContext(), page.GetStyleContext());
        // Null because page has not checked a page yet.
        EXPECT_EQ(typeValidator->GetPage(), nullptr);
    }
    EXPECT_EQ(inner.GetScriptState(), page.GetScriptState());

    // No type validator for the kinds without one.
    for (const char* type : {"text/css", "application/xml", "image/png", "application/zip"})
        EXPECT_EQ(page.CreateValidator(type), nullptr) << type;
    // A text of such a kind is not parsed.
    page.ParseMimeType(L"p { }", 5, "text/css");
    // The type stays empty here, while CheckPage in the first test adopts css for a style sheet it
    // does not parse.
    EXPECT_TRUE(page.GetTypeString().empty());
}

// A rule for the issue map, with a reference to the category.
std::unique_ptr<CRule> RuleIn(const char* id, const char* category)
{
    auto rule = std::make_unique<CRule>();
    rule->m_id = id;
    auto reference = std::make_unique<CRuleCategoryRef>();
    // Filled in before the move below, which leaves reference empty.
    reference->m_categoryId = category;
    rule->AddCategoryRef(std::move(reference));
    return rule;
}

TEST_F(ValidatorPage, SecondPassKeepsOnlyMarkupValidationIssues)
{
    // The issue map holds plain pointers to these three rules, so they are declared before the
    // validator and outlive it.
    const auto html = RuleIn("W3cHtml1", "W3cHtml");
    const auto html5 = RuleIn("W3cHtml5Rule", "W3cHtml5");
    const auto other = RuleIn("AccOther", "Accessibility");
    CPage* page = Page("/p.html", 200, "text/html");

    CValidator validator;
    validator.CheckPage(page);
    // Puts back all four entries, since each Reparse removes some of them.
    auto fill = [&]
    {
        for (const CRule* rule : {html.get(), html5.get(), other.get()})
            validator.GetIssueMap()[rule->m_id].m_rule = const_cast<CRule*>(rule);
        // Indexing alone creates the entry. It has no rule and so no category, and the second pass
        // drops it along with the Accessibility issue.
        validator.GetIssueMap()["NoRule"];
    };
    fill();
    // The rendered pass keeps the issues whose rule is in W3cHtml or W3cHtml5, as the downloaded
    // pass does not report them again here.
    validator.Reparse(ValidatorPass::RenderedDom);
    std::vector<utfstring> kept;
    for (const auto& [id, issue] : validator.GetIssueMap())
        kept.push_back(id);
    EXPECT_EQ(kept, (std::vector<utfstring>{"W3cHtml1", "W3cHtml5Rule"}));
    EXPECT_EQ(validator.GetScriptedPassFlag(), kScriptedPassFlag);
    EXPECT_FALSE(validator.GetDocument().SelectSingleNode(L"/doc").IsEmpty());

    // Without the refill the next pass would start with only the two markup issues, and the test
    // would not show that it clears the others too.
    fill();
    validator.Reparse(ValidatorPass::Downloaded);
    EXPECT_TRUE(validator.GetIssueMap().empty());
    // The flag follows the latest pass: the rendered one had set it, the downloaded one clears it.
    EXPECT_EQ(validator.GetScriptedPassFlag(), 0u);
}

TEST_F(ValidatorPage, ModeThreeEmptiesTheIssueMap)
{
    CValidator validator;
    // Creates the entry just by naming it, so there is something to lose.
    validator.GetIssueMap()["W3cHtml1"];
    validator.SetMode(ValidatorMode::PageCheck);
    EXPECT_EQ(validator.GetMode(), ValidatorMode::PageCheck);
    // Shows that changing the mode does not in itself empty the map; switching to Feed does.
    EXPECT_EQ(validator.GetIssueMap().size(), 1u);
    validator.SetMode(ValidatorMode::Feed);
    EXPECT_EQ(validator.GetMode(), ValidatorMode::Feed);
    EXPECT_TRUE(validator.GetIssueMap().empty());
}

class ValidatorFailures : public LogFixture
{
};

TEST_F(ValidatorFailures, ParseFailuresAreCaughtAndLogged)
{
    struct Case
    {
        std::function<void()> raise;
        const char* entry;
    };
    // The CError is thrown as a pointer, which only a handler for a pointer type can catch.
    // bad_alloc is itself a std::exception, so its own log text shows that it is told apart from
    // the general case.
    const std::vector<Case> cases = {
        {[] { throw new CError(22, "test", 1); }, "CValidator::ParseMimeType: caught unexpected CError\n"},
        {[] { throw std::bad_alloc(); }, "CValidator::ParseMimeType: caught unexpected std::bad_alloc\n"},
        {[] { throw std::runtime_error("broken"); },
         "CValidator::ParseMimeType: caught unexpected std::exception broken\n"},
        {[] { throw "scanner jammed"; },
         "CValidator::ParseMimeType: caught unexpected text scanner jammed\n"},
    };
    g_theLog.Start(kLogAll);
    // An exception that got out of RunGuarded would end the test before the remaining cases ran.
    for (const Case& test : cases)
        CFakeTypeValidator::RunGuarded("ParseMimeType", test.raise);
    // Logging is stopped before the entries are read.
    g_theLog.Stop();
    const std::vector<std::string> entries = Entries();
    for (const Case& test : cases)
    {
        bool found = false;
        // Looks for the text inside an entry, so other content around it does not matter, nor does
        // the order of the entries.
        for (const std::string& entry : entries)
            found = found || entry.find(test.entry) != std::string::npos;
        EXPECT_TRUE(found) << test.entry;
    }
}

TEST(ValidatorLife, ValidatorsAreCountedWhileTheyLive)
{
    // The tests compare against this starting count and not against 0, so validators alive
    // elsewhere do no harm.
    const int64_t before = CValidator::CountLive();
    {
        CValidator page;
        CFakeTypeValidator typeValidator(page);
        // A type validator counts as well as its page validator, hence 2.
        EXPECT_EQ(CValidator::CountLive(), before + 2);
    }
    EXPECT_EQ(CValidator::CountLive(), before);
}

} // namespace
