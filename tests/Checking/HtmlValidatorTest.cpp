// The HTML validator inside a page check: OpenSP's messages on fixture pages
// become issues of the check under the rule set's W3cHtml rules.
#include "Checking/HtmlValidator.h"
#include "Checking/CheckingTestSupport.h"
#include "Checking/PageIssues.h"
#include "Checking/Validator.h"
#include "Crawl/Page.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlNodeList.h"
#include "Settings/Benchmark.h"
#include "Settings/RuleTestSupport.h"

#include <filesystem>
#include <fstream>
#include <set>

namespace
{

namespace fs = std::filesystem;

// Runs pages through a CValidator and compares the issue map that the parse fills, by rule id and
// by line. SetUp loads the rule set, moves the global temporary folder under the test's own home
// and makes the page a successful HTML response. Validate opens the validator's copy for that page
// before it parses a file, and the tests then read the map through HasIssue and IssueLines. The
// last test takes the whole route through CheckPage, where the issues end on the page. The
// preferences outlive a test, so a changed one has to be put back.
class HtmlValidatorTest : public RuleSetFixture
{
protected:
    void SetUp() override
    {
        RuleSetFixture::SetUp();
        LoadBuiltRuleSet();
        // Kept before the next line overwrites it, because g_thePrefs belongs to the process;
        // TearDown writes it back.
        m_savedTmpDir = g_thePrefs.m_tmpDir;
        g_thePrefs.m_tmpDir = Utf8ToOs((m_home.Root() / "tmp").string() + "/");
        // The parse depends on a successful status: AFailedPageIsNotParsed sets 404 and gets no
        // issue from an invalid page.
        m_page.m_headers.SetStatus(200);
        m_page.m_headers.m_mimeType = "text/html";
    }
    void TearDown() override
    {
        g_thePrefs.m_tmpDir = m_savedTmpDir;
        RuleSetFixture::TearDown();
    }

    // Validates the page file in a page validator's copy.
    void Validate(const fs::path& file, const char* mimeType = "text/html")
    {
        m_page.m_headers.m_mimeType = mimeType;
        // A failed assertion leaves only this helper, so the calling test still runs its own
        // expectations.
        ASSERT_TRUE(m_validator.OpenCopy(&m_page, ValidatorPass::None));
        m_validator.ParseMimeType(Utf8ToOs(file.string()), mimeType);
    }

    // The lines of every location of the check's issues.
    std::set<uint32_t> IssueLines()
    {
        std::set<uint32_t> lines;
        // The cast keeps the low 32 bits of a location id, which hold the line. MakeLocationId(7,
        // 42, 0) and MakeLocationId(7, 47, 0) both give 7, and the set keeps it once.
        for (const auto& [id, issue] : m_validator.GetIssueMap())
            for (const uint64_t location : issue.GetLocations())
                lines.insert(static_cast<uint32_t>(location));
        return lines;
    }

    bool HasIssue(const char* ruleId) { return m_validator.GetIssueMap().count(ruleId) != 0; }

    OsString m_savedTmpDir;
    CPage m_page;
    CValidator m_validator;
};

TEST_F(HtmlValidatorTest, RecordsTheMessagesOfAnInvalidHtml401Page)
{
    Validate(CheckingFixture("html401-invalid.html"));
    // Every line onsgmls reports (see the OpenSP run test) has an issue;
    // the message at the end of the body stays with the last empty element
    // before it, on line 11.
    EXPECT_EQ(IssueLines(), (std::set<uint32_t>{7, 9, 10, 11}));
    for (const char* id :
         {"W3cHtml108-FOO", "W3cHtml108-DATA2dID", "W3cHtmlValEntity", "W3cHtml68-B", "W3cHtml76-CENTER",
          "W3cHtml64-DIV", "W3cHtml141-A", "W3cHtml127-ALT", "W3cHtml68-TABLE"})
        EXPECT_TRUE(HasIssue(id)) << id;
    // The entity messages 338, 25 and 325 share their named rule.
    const CIssue& entity = m_validator.GetIssueMap().at("W3cHtmlValEntity");
    EXPECT_EQ(entity.GetLocations(),
              (std::vector<uint64_t>{MakeLocationId(7, 42, 0), MakeLocationId(7, 47, 0)}));
    // Guards the index below, which would be undefined on an empty list.
    ASSERT_FALSE(entity.m_texts.empty());
    EXPECT_EQ(entity.m_texts[0], "The entity reference nbspx is not defined.");
    // A derived rule is filed in the rule set with the message as its text.
    const CRule* derived = g_theRuleSet.FindRule("W3cHtml108-FOO");
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->m_description, "There is no attribute `FOO`.");
    EXPECT_EQ(derived->m_type, kRuleTypeParser);
    EXPECT_NE(derived->FindCategoryRef("W3cHtml"), nullptr);
}

TEST_F(HtmlValidatorTest, StartsTheCopyWithTheWindowElements)
{
    Validate(CheckingFixture("html401-valid.html"));
    EXPECT_TRUE(m_validator.GetIssueMap().empty());
    // The page gave no issue, so the window element is in the copy without any issue having been
    // written.
    EXPECT_FALSE(m_validator.GetDocument().SelectSingleNode(L"/doc/qvx-window/qvx-screen").IsEmpty());
}

TEST_F(HtmlValidatorTest, ValidatesXhtmlAsXmlWithoutNamespaceAttributes)
{
    m_page.SetFlags(PageFlag::XmlDeclaration, true);
    Validate(CheckingFixture("xhtml10.html"), "application/xhtml+xml");
    // XHTML names keep their case: the id ends in foo, where the HTML 4.01 page gives FOO.
    EXPECT_TRUE(HasIssue("W3cHtml108-foo"));
    EXPECT_TRUE(HasIssue("W3cHtml70-br"));
    // 3a is the ASCII code of the colon, so this id would be a message about xmlns:x.
    EXPECT_FALSE(HasIssue("W3cHtml108-xmlns3ax"));
    EXPECT_EQ(IssueLines(), (std::set<uint32_t>{6, 7, 8}));
}

TEST_F(HtmlValidatorTest, AnHtml5PageStopsRecording)
{
    Validate(CheckingFixture("html5.html"));
    EXPECT_TRUE(m_validator.GetIssueMap().empty());
    // The first run used the setting as it stood. At 0 the same file gives exactly one issue,
    // about its document type. The value goes back to 1 right after the parse, since later tests
    // share it.
    g_thePrefs.m_parseHtml5.m_value = 0;
    Validate(CheckingFixture("html5.html"));
    g_thePrefs.m_parseHtml5.m_value = 1;
    EXPECT_TRUE(HasIssue("W3cHtmlDocTypeHtml5"));
    EXPECT_EQ(m_validator.GetIssueMap().size(), 1u);
}

TEST_F(HtmlValidatorTest, AFailedPageIsNotParsed)
{
    // The same fixture gives many issues under status 200, so the empty map below is due to the
    // status.
    m_page.m_headers.SetStatus(404);
    m_validator.OpenCopy(&m_page, ValidatorPass::None);
    // The page check does not parse a failed page's file at all.
    m_validator.ParseMimeType(Utf8ToOs(CheckingFixture("html401-invalid.html").string()), "text/html");
    EXPECT_TRUE(m_validator.GetIssueMap().empty());
}

TEST_F(HtmlValidatorTest, AHashRunRecordsNothing)
{
    ASSERT_TRUE(m_validator.OpenCopy(&m_page, ValidatorPass::None));
    // The copy is opened as in Validate and the file is the invalid one; only the call differs, so
    // hashing by itself leaves the map empty.
    m_validator.HashMimeType(Utf8ToOs(CheckingFixture("html401-invalid.html").string()), "text/html");
    EXPECT_TRUE(m_validator.GetIssueMap().empty());
}

TEST_F(HtmlValidatorTest, AnUnknownDocumentTypeGivesOneIssue)
{
    const fs::path page = m_home.Root() / "page.html";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Validate reads it.
    std::ofstream(page)
        << "<!DOCTYPE HTML PUBLIC \"-//Nobody//DTD Nothing//EN\" \"http://127.0.0.1:9/x.dtd\">\n"
           "<html><head><title>t</title></head><body><p foo=1>x</p></body></html>\n";
    Validate(page);
    EXPECT_TRUE(HasIssue("W3cHtmlBadDocType"));
}

TEST_F(HtmlValidatorTest, AnExpandingPageGetsAnIssueSayingSo)
{
    const std::string content = BillionLaughsPage(false);
    const fs::path page = m_home.Root() / "laughs.html";
    std::ofstream(page) << content;
    Validate(page);
    // Reaching this line also shows that the parse of the expanding page comes to an end.
    EXPECT_TRUE(HasIssue("W3cHtmlValidationStopped"));
}

TEST_F(HtmlValidatorTest, ACheckLeavesItsIssuesOnThePageAndInTheCopy)
{
    m_page.m_localFile = Utf8ToOs(CheckingFixture("html401-invalid.html").string());
    m_validator.CheckPage(&m_page);
    // CheckPage leaves the validator's own map empty; from here on the issues are read from
    // m_page.m_issues.
    EXPECT_TRUE(m_validator.GetIssueMap().empty());
    std::set<utfstring> onPage;
    for (const CIssue& issue : m_page.m_issues)
        onPage.insert(GetIssueRule(issue)->m_id);
    EXPECT_EQ(onPage.count("W3cHtml108-FOO"), 1u);
    EXPECT_EQ(onPage.count("W3cHtmlValEntity"), 1u);
    CBenchmark* tally = m_page.GetBenchmark(false);
    ASSERT_NE(tally, nullptr);
    int32_t counted = 0;
    // An issue counts its page in one of the totals, so the sum over them equals the number of
    // issues, whichever entries they fall into.
    for (const CBenchmarkCounts& counts : tally->m_totals)
        counted += counts.m_pagesTotal;
    EXPECT_EQ(counted, static_cast<int32_t>(m_page.m_issues.size()));
    EXPECT_EQ(m_validator.GetDocument().SelectNodes(L"/doc/qvx-issue").GetCount(),
              static_cast<int>(m_page.m_issues.size()));
    EXPECT_FALSE(m_validator.GetDocument()
                     .SelectSingleNode(L"/doc/qvx-issue[@ruleid='W3cHtml108-FOO']"
                                       L"[@count='1'][category='W3cHtml']")
                     .IsEmpty());

    // A second check keeps the markup issues once and counts them once.
    const size_t issues = m_page.m_issues.size();
    // A fresh validator carries nothing over, so whatever could double comes from the page and its
    // tally.
    CValidator again;
    again.CheckPage(&m_page);
    EXPECT_EQ(m_page.m_issues.size(), issues);
    counted = 0;
    // Reads through the pointer taken before the second check, which relies on the page keeping
    // its benchmark object.
    for (const CBenchmarkCounts& counts : tally->m_totals)
        counted += counts.m_pagesTotal;
    EXPECT_EQ(counted, static_cast<int32_t>(issues));
    for (const CIssue& issue : m_page.m_issues)
        if (GetIssueRule(issue)->m_id == "W3cHtml108-FOO")
            EXPECT_EQ(issue.GetLocations(), (std::vector<uint64_t>{MakeLocationId(7, 1, 0)}));
}

} // namespace
