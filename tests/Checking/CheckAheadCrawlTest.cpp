// A checking crawl gives the same pages, issues and links whether OpenSP
// runs ahead of the check on its workers or on the scan thread at each
// page's validation.
#include "Checking/CheckingTestSupport.h"
#include "Checking/HtmlSnapshot.h"
#include "Checking/OpenSpRunAhead.h"
#include "Checking/PageCheckWatch.h"
#include "Checking/PageIssues.h"
#include "Checking/PreparedParse.h"
#include "Checking/Validator.h"
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/WebPersistenceTestSupport.h"
#include "Settings/Rule.h"
#include "Settings/RuleTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace
{

std::string ReadFixture(const std::string& name)
{
    std::ifstream in(CheckingFixture(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The start page: HTML 4.01 Transitional with entities and errors, linking
// every other page.
constexpr const char* kStartPage =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
    "\"http://www.w3.org/TR/html4/loose.dtd\">\n"
    "<html lang=\"en\"><head><title>Start &amp; more</title></head>\n<body>\n"
    "<p>&copy; &eacute;&#233; &bogus; <a href=\"invalid.html\">invalid</a> <a href=\"xhtml.html\">xhtml</a>\n"
    "<a href=\"latin.html\">latin</a> <a href=\"meta.html\">meta</a> <a "
    "href=\"served-xhtml.html\">served</a>\n"
    "<a href=\"html5.html\">html5</a> <a href=\"none.html\">no doctype</a>\n"
    "<a href=\"handler.html\">handler</a> <a href=\"large.html\">large</a><br>\n"
    "<img src=\"missing.png\"><font color=red>old</font></p>\n<table><tr><td>cell</table>\n"
    "</body></html>\n";

// A page that names its charset in a META only.
constexpr const char* kMetaCharsetPage =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">"
    "<title>Caf\xE9</title></head>\n<body><p>na\xEFve &auml; <b>bold</p></body></html>\n";

// XHTML served as such, without an XML declaration.
constexpr const char* kServedXhtml =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Served</title></head>\n"
    "<body><p>one<br/>two<img src=\"x.png\"/></p><p><a href=\"index.html\" name=\"n\">home</a></p>"
    "</body></html>\n";

// A click handler without a script element.
constexpr const char* kHandlerPage =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
    "<html><head><title>Handler</title></head>\n<body><p onclick=\"void 0\">click</p></body></html>\n";

// A page large enough for its run to be ranked well before its place in
// the check's order: sections of paragraphs with an error each, anchors and
// links back into them.
std::string LargePage()
{
    std::string page = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
                       "<html lang=\"en\"><head><title>Large</title></head>\n<body>\n";
    for (int section = 0; section < 400; ++section)
    {
        const std::string id = std::to_string(section);
        page += "<h2><a name=\"s" + id + "\">Section " + id + "</a></h2>\n<p>The " + id +
                "th section of a long page, with <b>bold <i>and misnested</b> text</i> and a "
                "<a href=\"#s" +
                std::to_string(section / 2) + "\">link back</a>.</p>\n";
    }
    return page + "<p><a href=\"index.html\">home</a></p></body></html>\n";
}

class CheckAheadCrawl : public LoopbackCrawl
{
protected:
    void SetUp() override
    {
        m_pages = {
            {"/ahead/index.html", {kStartPage, "text/html"}},
            {"/ahead/invalid.html", {ReadFixture("html401-invalid.html"), "text/html"}},
            {"/ahead/xhtml.html", {ReadFixture("xhtml10.html"), "text/html"}},
            {"/ahead/latin.html", {ReadFixture("windows-1252.html"), "text/html; charset=windows-1252"}},
            {"/ahead/meta.html", {kMetaCharsetPage, "text/html"}},
            {"/ahead/served-xhtml.html", {kServedXhtml, "application/xhtml+xml"}},
            {"/ahead/html5.html", {ReadFixture("html5.html"), "text/html"}},
            {"/ahead/none.html", {ReadFixture("no-doctype.html"), "text/html; charset=utf-8"}},
            {"/ahead/handler.html", {kHandlerPage, "text/html"}},
            {"/ahead/large.html", {LargePage(), "text/html"}},
        };
        for (const auto& [path, page] : m_pages)
        {
            const auto served = page;
            m_server.Get().Get(path, [served](const httplib::Request&, httplib::Response& response)
                               { response.set_content(served.first, served.second); });
        }
        LoopbackCrawl::SetUp();
        m_rules.Load();
        g_thePrefs.m_useJavaScript.m_value = 2;
    }
    void TearDown() override
    {
        COpenSpRunAhead::SetEnabled(true);
        m_rules.Unload();
        LoopbackCrawl::TearDown();
    }

    // Every page of the crawl as text: status, title, document type, issues
    // with their texts and locations, links with their types and places.
    static std::map<std::string, std::string> Pages()
    {
        std::map<std::string, std::string> out;
        for (const CPage* page : g_theWeb.GetStartSite()->GetPages())
        {
            if (!page)
                continue;
            std::ostringstream text;
            text << page->GetStatus() << " '" << page->Title() << "' '" << *page->m_docType << "' "
                 << page->m_headers.m_charset << "\n";
            std::multiset<std::string> issues;
            for (const CIssue& issue : page->m_issues)
            {
                std::ostringstream one;
                const CRule* rule = GetIssueRule(issue);
                one << (rule ? rule->m_id : utfstring("-"));
                for (const utfstring& each : issue.m_texts)
                    one << " '" << each << "'";
                for (const uint64_t location : issue.GetLocations())
                    one << " " << location;
                issues.insert(one.str());
            }
            for (const std::string& issue : issues)
                text << "issue " << issue << "\n";
            for (const CLink* link : page->m_linksOut)
                if (link)
                    text << "link " << link->Url() << " " << link->m_type << " " << link->m_position << "\n";
            out[page->Url()] = text.str();
        }
        return out;
    }

    std::map<std::string, std::pair<std::string, std::string>> m_pages;

private:
    BuiltRuleSetScope m_rules;
};

TEST_F(CheckAheadCrawl, RunningAheadChangesNothingTheCheckFinds)
{
    // The copy every check sees, by page, and the page's text hash.
    std::map<std::string, std::string> copies;
    int scripted = 0;
    const CPageCheckWatch watch(
        [&copies, &scripted](const CValidator& validator)
        {
            // What the parse found ahead of whether the copy has scripts is
            // what a look at the copy finds.
            const bool hasScripts = CHtmlSnapshot::DocumentHasScripts(validator.GetDocument());
            EXPECT_EQ(CHtmlSnapshot::CopyHasScripts(validator), hasScripts);
            scripted += hasScripts ? 1 : 0;
            utfstring xml;
            validator.GetDocument().GetXml(xml);
            // The link records give the linked pages' sizes as far as the
            // download threads have fetched them, at their own pace.
            static const std::regex sizes(R"( (content-length|uncompressed-length)="\d+")");
            xml = std::regex_replace(xml, sizes, "");
            const CPage* page = validator.GetPage();
            for (const uint8_t byte : page->m_textHash)
                xml += std::to_string(byte) + ",";
            copies[page->Url()] = xml;
        });
    COpenSpRunAhead::SetEnabled(false);
    const int64_t adopted = CPreparedParse::CountAdopted();
    Crawl("/ahead/index.html");
    EXPECT_EQ(CPreparedParse::CountAdopted(), adopted);
    const std::map<std::string, std::string> copiedOnTheScanThread = std::move(copies);
    copies.clear();
    ASSERT_NE(g_theWeb.GetStartSite(), nullptr);
    const std::map<std::string, std::string> onTheScanThread = Pages();
    const int64_t pages = g_theWeb.GetPageCount();
    const int64_t links = g_theWeb.GetLinkCount();
    EXPECT_GE(onTheScanThread.size(), m_pages.size());
    EXPECT_FALSE(COpenSpRunAhead::IsActive());

    COpenSpRunAhead::SetEnabled(true);
    Crawl("/ahead/index.html");
    ASSERT_NE(g_theWeb.GetStartSite(), nullptr);
    EXPECT_FALSE(COpenSpRunAhead::IsActive());
    // The workers parsed pages into their validators, which the checks took.
    EXPECT_GT(CPreparedParse::CountAdopted(), adopted);
    RecordProperty("parses_adopted", static_cast<int>(CPreparedParse::CountAdopted() - adopted));
    EXPECT_GT(scripted, 0);
    // The checks saw the same copies.
    EXPECT_EQ(copies.size(), copiedOnTheScanThread.size());
    for (const auto& [url, xml] : copiedOnTheScanThread)
    {
        SCOPED_TRACE(url);
        ASSERT_TRUE(copies.count(url));
        EXPECT_EQ(copies.at(url), xml);
    }
    const std::map<std::string, std::string> ahead = Pages();
    EXPECT_EQ(g_theWeb.GetPageCount(), pages);
    EXPECT_EQ(g_theWeb.GetLinkCount(), links);
    ASSERT_EQ(ahead.size(), onTheScanThread.size());
    for (const auto& [url, text] : onTheScanThread)
    {
        SCOPED_TRACE(url);
        ASSERT_TRUE(ahead.count(url));
        EXPECT_EQ(ahead.at(url), text);
    }
    // Every validation either replayed a run or made one.
    const COpenSpRunAhead::CCounts counts = COpenSpRunAhead::GetCounts();
    EXPECT_GE(counts.m_replayed + counts.m_live, static_cast<int64_t>(m_pages.size()));
    RecordProperty("validations_replayed", static_cast<int>(counts.m_replayed));
}

} // namespace
