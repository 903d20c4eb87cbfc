// A crawl of a loopback site with the built rule set and scripts parsed: the
// markup validator's messages end up as the pages' issues and in their
// tallies, and a re-check keeps them once.
#include "Checking/CheckingTestSupport.h"
#include "Checking/PageCheckWatch.h"
#include "Checking/PageIssues.h"
#include "Checking/Validator.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/WebPersistenceTestSupport.h"
#include "Settings/Benchmark.h"
#include "Settings/PrefsStore.h"
#include "Settings/Rule.h"
#include "Settings/RuleSet.h"
#include "Settings/RuleTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// A valid HTML 4.01 Strict page linking to the invalid fixture page.
constexpr const char* kValidPage =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\n"
    "<html>\n"
    "<head><title>Valid HTML 4.01 Strict</title></head>\n"
    "<body>\n"
    "<p><a href=\"invalid.html\">an invalid page</a></p>\n"
    "</body>\n"
    "</html>\n";

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class MarkupIssueCrawl : public LoopbackCrawl
{
protected:
    void SetUp() override
    {
        m_invalidPage = ReadText(CheckingFixture("html401-invalid.html"));
        httplib::Server& server = m_server.Get();
        server.Get("/markup/index.html", [](const httplib::Request&, httplib::Response& response)
                   { response.set_content(kValidPage, "text/html"); });
        server.Get("/markup/invalid.html", [this](const httplib::Request&, httplib::Response& response)
                   { response.set_content(m_invalidPage, "text/html"); });
        LoopbackCrawl::SetUp();

        m_rules.Load();
        // The default: scripts parsed, and the rendered pass asked for.
        g_thePrefs.m_useJavaScript.m_value = 2;
    }

    void TearDown() override
    {
        LoopbackCrawl::TearDown();
        m_rules.Unload();
    }

    CPage* FindPage(const std::string& path) const
    {
        const std::string url = m_server.Url(path);
        for (CPage* page : g_theWeb.GetStartSite()->GetPages())
            if (page && page->Url() == url)
                return page;
        return nullptr;
    }

    // The page's markup issues by rule id, with their packed locations.
    static std::map<utfstring, std::vector<uint64_t>> MarkupIssues(const CPage& page)
    {
        std::map<utfstring, std::vector<uint64_t>> issues;
        for (const CIssue& issue : page.m_issues)
        {
            const CRule* rule = GetIssueRule(issue);
            if (rule && rule->FindCategoryRef("W3cHtml") != nullptr)
            {
                EXPECT_FALSE(issues.count(rule->m_id)) << rule->m_id << " twice on the page";
                issues[rule->m_id] = issue.GetLocations();
            }
        }
        return issues;
    }

    // Re-checks the page the way the shell does, with the host mapping.
    static void Recheck(CPage* page)
    {
        AppSetStateMapping();
        g_theWeb.RecheckPage(page);
        AppSetStateIdle();
    }

    // The issues the page's tally counts.
    static int32_t Tallied(CPage& page)
    {
        const CBenchmark* tally = page.GetBenchmark(false);
        if (!tally)
            return 0;
        int32_t counted = 0;
        for (const CBenchmarkCounts& counts : tally->m_totals)
            counted += counts.m_pagesTotal;
        return counted;
    }

    std::string m_invalidPage;

private:
    BuiltRuleSetScope m_rules;
};

TEST_F(MarkupIssueCrawl, TheInvalidPageHoldsItsMarkupIssuesAndTheValidPageNone)
{
    Crawl("/markup/index.html");
    ASSERT_NE(g_theWeb.GetStartSite(), nullptr);
    CPage* valid = FindPage("/markup/index.html");
    CPage* invalid = FindPage("/markup/invalid.html");
    ASSERT_NE(valid, nullptr);
    ASSERT_NE(invalid, nullptr);
    ASSERT_EQ(valid->GetStatus(), 200);
    ASSERT_EQ(invalid->GetStatus(), 200);

    EXPECT_TRUE(MarkupIssues(*valid).empty());
    EXPECT_EQ(Tallied(*valid), static_cast<int32_t>(valid->m_issues.size()));

    const auto issues = MarkupIssues(*invalid);
    for (const char* id :
         {"W3cHtml108-FOO", "W3cHtml108-DATA2dID", "W3cHtmlValEntity", "W3cHtml68-B", "W3cHtml76-CENTER",
          "W3cHtml64-DIV", "W3cHtml141-A", "W3cHtml127-ALT", "W3cHtml68-TABLE"})
        EXPECT_TRUE(issues.count(id)) << id;
    // Derived rules are filed in the rule set under the markup category.
    const CRule* derived = g_theRuleSet.FindRule("W3cHtml108-FOO");
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->m_type, kRuleTypeParser);
    // Locations are packed line, column and file; a message about an
    // attribute stands at its element's start tag.
    EXPECT_EQ(issues.at("W3cHtml108-FOO"), (std::vector<uint64_t>{MakeLocationId(7, 1, 0)}));
    EXPECT_EQ(issues.at("W3cHtmlValEntity"),
              (std::vector<uint64_t>{MakeLocationId(7, 42, 0), MakeLocationId(7, 47, 0)}));
    // The tally counts every issue on the page once.
    EXPECT_EQ(Tallied(*invalid), static_cast<int32_t>(invalid->m_issues.size()));
    EXPECT_GE(invalid->m_issues.size(), issues.size());

    // A re-check keeps the markup issues, each once with the same locations,
    // and the tally does not count them again.
    const size_t before = invalid->m_issues.size();
    int checks = 0;
    {
        const CPageCheckWatch watch([&checks](const CValidator&) { ++checks; });
        Recheck(invalid);
    }
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(MarkupIssues(*invalid), issues);
    EXPECT_EQ(invalid->m_issues.size(), before);
    EXPECT_EQ(Tallied(*invalid), static_cast<int32_t>(invalid->m_issues.size()));
}

TEST_F(MarkupIssueCrawl, ARecheckDropsTheIssuesOfARuleSwitchedOff)
{
    Crawl("/markup/index.html");
    ASSERT_NE(g_theWeb.GetStartSite(), nullptr);
    CPage* invalid = FindPage("/markup/invalid.html");
    ASSERT_NE(invalid, nullptr);
    auto expected = MarkupIssues(*invalid);
    ASSERT_TRUE(expected.count("W3cHtml108-FOO"));
    const size_t before = invalid->m_issues.size();

    // An ignored rule's issues go on the re-check and are not raised again;
    // the others stay as they were.
    g_thePrefs.m_ignoredRules.m_value.push_back("W3cHtml108-FOO");
    int checks = 0;
    {
        const CPageCheckWatch watch([&checks](const CValidator&) { ++checks; });
        Recheck(invalid);
    }
    EXPECT_EQ(checks, 1);
    expected.erase("W3cHtml108-FOO");
    EXPECT_EQ(MarkupIssues(*invalid), expected);
    EXPECT_EQ(invalid->m_issues.size(), before - 1);
    EXPECT_EQ(Tallied(*invalid), static_cast<int32_t>(invalid->m_issues.size()));
}

} // namespace
