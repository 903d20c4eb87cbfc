// A checking crawl whose page checks end while the next page is collected
// (the predicates of a page still running on the predicate threads) leaves
// what a crawl that ends each check at once leaves: the copies the page
// check watch sees, in the same order, the pages' issues and the rules'
// counts.
#include "Checking/PendingPageCheck.h"
#include "Checking/PageCheckWatch.h"
#include "Checking/PageIssues.h"
#include "Checking/Validator.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/WebPersistenceTestSupport.h"
#include "Settings/Rule.h"
#include "Settings/RuleSet.h"
#include "Settings/RuleTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// What one crawl left.
struct Outcome
{
    // Each check as the watch saw it, in the order it saw them: the page and
    // its whole copy.
    std::vector<std::string> checks;
    // Each page's issues with their texts and locations.
    std::map<std::string, std::string> issues;
    // Each rule's checks, filtered checks and predicate steps of the crawl.
    std::map<std::string, std::string> counts;
};

class PendingPageCheck : public LoopbackCrawl
{
protected:
    void SetUp() override
    {
        LoopbackCrawl::SetUp();
        m_rules.Load();
        g_thePrefs.m_useJavaScript.m_value = 2;
        m_wasEnabled = CPendingPageCheck::SetEnabled(true);
    }
    void TearDown() override
    {
        CPendingPageCheck::SetEnabled(m_wasEnabled);
        m_rules.Unload();
        LoopbackCrawl::TearDown();
    }

    static std::map<std::string, std::vector<int64_t>> RuleCounts()
    {
        std::map<std::string, std::vector<int64_t>> counts;
        for (const auto& [id, rule] : g_theRuleSet.GetRules())
            counts[id] = {rule->m_checks, rule->m_filteredChecks,
                          static_cast<int64_t>(rule->m_predicateSteps)};
        return counts;
    }

    Outcome CrawlWith(bool later, const std::string& path, int32_t command)
    {
        CPendingPageCheck::SetEnabled(later);
        g_theWeb.Clear();
        Outcome outcome;
        const auto before = RuleCounts();
        {
            const CPageCheckWatch watch(
                [&outcome](const CValidator& validator)
                {
                    utfstring xml;
                    validator.GetDocument().GetXml(xml);
                    // The sizes of a link's target are what the download
                    // threads had fetched by then, in either crawl.
                    static const std::regex sizes(" (content|uncompressed)-length=\"[0-9]+\"");
                    outcome.checks.push_back(validator.GetPage()->Url() + "\n" +
                                             std::regex_replace(xml, sizes, ""));
                });
            Crawl(path, command);
        }
        for (const auto& [id, after] : RuleCounts())
        {
            const auto was = before.find(id);
            std::ostringstream text;
            for (size_t i = 0; i < after.size(); ++i)
                text << after[i] - (was == before.end() ? 0 : was->second[i]) << " ";
            outcome.counts[id] = text.str();
        }
        for (const auto& site : g_theWeb.GetSites())
            for (const CPage* page : site->GetPages())
            {
                if (!page)
                    continue;
                std::ostringstream text;
                for (const CIssue& issue : page->m_issues)
                {
                    const CRule* rule = GetIssueRule(issue);
                    text << (rule ? rule->m_id : utfstring("-"));
                    for (const utfstring& each : issue.m_texts)
                        text << " '" << each << "'";
                    for (const uint64_t location : issue.GetLocations())
                        text << " " << location;
                    text << "\n";
                }
                outcome.issues[page->Url()] = text.str();
            }
        return outcome;
    }

    void ExpectSame(const std::string& path, int32_t command)
    {
        const Outcome atOnce = CrawlWith(false, path, command);
        const Outcome later = CrawlWith(true, path, command);
        ASSERT_FALSE(atOnce.checks.empty());
        ASSERT_EQ(later.checks.size(), atOnce.checks.size());
        for (size_t i = 0; i < atOnce.checks.size(); ++i)
            EXPECT_EQ(later.checks[i], atOnce.checks[i]) << "check " << i;
        EXPECT_EQ(later.issues, atOnce.issues);
        EXPECT_EQ(later.counts, atOnce.counts);
    }

private:
    BuiltRuleSetScope m_rules;
    bool m_wasEnabled = true;
};

TEST_F(PendingPageCheck, FixtureSiteEndsAsWithChecksEndedAtOnce)
{
    ExpectSame("/index.html", CrawlCommand::EntireSite);
}

TEST_F(PendingPageCheck, ManualPagesEndAsWithChecksEndedAtOnce)
{
    if (!std::filesystem::is_directory(kRealManual))
        GTEST_SKIP() << "postgresql-doc-15 is not installed";
    // Enough pages for many links into pages checked before them.
    g_thePrefs.m_maxPageCount.m_value = 120;
    ExpectSame("/pg/index.html", CrawlCommand::Scoped);
}

} // namespace
