// Crawls of the loopback fixture site with page checking: one page
// validator per checked page, each copy rooted at "doc", none left after the
// crawl, and a crawl with the default script settings still spreading.
#include "Checking/CheckFinisher.h"
#include "Checking/OpenSpRunAhead.h"
#include "Checking/PageCheckWatch.h"
#include "Checking/PageIssues.h"
#include "Checking/Validator.h"
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/WebPersistenceTestSupport.h"
#include "Settings/Rule.h"
#include "Settings/RuleSet.h"
#include "Settings/RuleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace
{

class PageCheckCrawl : public LoopbackCrawl
{
protected:
    void SetUp() override
    {
        // Counted before the response goes out, so a finished crawl has
        // every request counted.
        m_server.Get().set_pre_routing_handler(
            [this](const httplib::Request& request, httplib::Response&)
            {
                const std::lock_guard<std::mutex> hold(m_requestsLock);
                ++m_requests[request.method + " " + request.path];
                return httplib::Server::HandlerResponse::Unhandled;
            });
        LoopbackCrawl::SetUp();
        // The default: scripts parsed, and the rendered pass asked for.
        g_thePrefs.m_useJavaScript.m_value = 2;
    }

    // What the watch saw of each checked page.
    struct Seen
    {
        std::set<std::string> addresses;
        size_t checks = 0;
        size_t rootedAtDoc = 0;
        int64_t mostAlive = 0;
    };

    // The most page validators a crawl keeps alive besides those before it.
    static int64_t MostAlive()
    {
        return 2 + static_cast<int64_t>(CCheckFinisher::MostHeld()) +
               2 * static_cast<int64_t>(COpenSpRunAhead::MostWorkAlive());
    }

    Seen CrawlWatched(const std::string& path, int32_t command = CrawlCommand::EntireSite)
    {
        Seen seen;
        const CPageCheckWatch watch(
            [&seen](const CValidator& validator)
            {
                ++seen.checks;
                seen.addresses.insert(validator.GetPage()->Url());
                const CXmlNode root = validator.GetDocument().SelectSingleNode(L"/*");
                seen.rootedAtDoc += root.GetName() == "doc" && validator.IsPageValidator();
                seen.mostAlive = std::max(seen.mostAlive, CValidator::CountLive());
            });
        Crawl(path, command);
        return seen;
    }

    // The start site's pages with a status of 200.
    static std::set<std::string> SuccessfulPages()
    {
        std::set<std::string> addresses;
        for (const CPage* page : g_theWeb.GetStartSite()->GetPages())
            if (page->GetStatus() == 200)
                addresses.insert(page->Url());
        return addresses;
    }

    // The requests the server answered, with how often each was made.
    std::map<std::string, int> TakeRequests()
    {
        const std::lock_guard<std::mutex> hold(m_requestsLock);
        return std::exchange(m_requests, {});
    }

    std::mutex m_requestsLock;
    std::map<std::string, int> m_requests;
};

TEST_F(PageCheckCrawl, EachCheckedPageHasItsOwnValidatorAndCopy)
{
    const int64_t before = CValidator::CountLive();
    const Seen seen = CrawlWatched("/index.html");

    // The crawl spread through the whole site with scripts parsed.
    ASSERT_NE(g_theWeb.GetStartSite(), nullptr);
    for (const char* path : {"/index.html", "/deep/d2.html", "/docs/two.html", "/private/hidden.html"})
        EXPECT_TRUE(seen.addresses.count(m_server.Url(path))) << path;
    // Every successful page was checked once; failed ones were not.
    EXPECT_EQ(seen.addresses, SuccessfulPages());
    EXPECT_EQ(seen.checks, seen.addresses.size());
    EXPECT_EQ(seen.rootedAtDoc, seen.checks);
    EXPECT_FALSE(seen.addresses.count(m_server.Url("/missing.html")));
    // The page validator of the page being checked, at most one whose check
    // ends later (its predicates still running), the few whose copies the
    // check finisher still writes, the few the OpenSP workers parse pages
    // into ahead (a page validator and the HTML validator while one is
    // built), and none left over.
    EXPECT_GE(seen.mostAlive, before + 1);
    EXPECT_LE(seen.mostAlive, before + MostAlive());
    EXPECT_EQ(CValidator::CountLive(), before);
}

TEST_F(PageCheckCrawl, NoScriptParsingMeansNoCheck)
{
    g_thePrefs.m_useJavaScript.m_value = 0;
    const Seen seen = CrawlWatched("/index.html");
    EXPECT_EQ(seen.checks, 0u);
    EXPECT_TRUE(SuccessfulPages().count(m_server.Url("/deep/d2.html")));
}

TEST_F(PageCheckCrawl, ManualPagesAreCheckedWithoutValidatorsPilingUp)
{
    if (!std::filesystem::is_directory(kRealManual))
        GTEST_SKIP() << "postgresql-doc-15 is not installed";
    // The first 250 pages of the manual: enough to show validators do not
    // pile up, and quick enough under the sanitizers.
    g_thePrefs.m_maxPageCount.m_value = 250;

    // The links-only crawl, without page checking.
    g_thePrefs.m_useJavaScript.m_value = 0;
    Crawl("/pg/index.html", CrawlCommand::Scoped);
    const std::set<std::string> linksOnly = SuccessfulPages();
    g_theWeb.Clear();
    TakeRequests();

    g_thePrefs.m_useJavaScript.m_value = 2;
    // The program's own rules find the links in the pages' copies.
    struct RulesLoaded
    {
        RulesLoaded() { rules.Load(); }
        ~RulesLoaded() { rules.Unload(); }
        BuiltRuleSetScope rules;
    } loaded;
    const int64_t before = CValidator::CountLive();
    const Seen seen = CrawlWatched("/pg/index.html", CrawlCommand::Scoped);
    EXPECT_GE(seen.checks, 200u);
    EXPECT_EQ(seen.rootedAtDoc, seen.checks);
    EXPECT_GE(seen.mostAlive, before + 1);
    EXPECT_LE(seen.mostAlive, before + MostAlive());
    EXPECT_EQ(CValidator::CountLive(), before);
    // With scripts parsed the crawl reaches what the links-only crawl does,
    // and the style sheet, images and objects the pages use besides.
    std::set<std::string> pages;
    std::set<std::string> resources;
    for (const CPage* page : g_theWeb.GetStartSite()->GetPages())
        if (page->GetStatus() == 200)
            (page->m_link->IsMapLink() ? pages : resources).insert(page->Url());
    // Under the page limit the resources take their places from pages found
    // last, and from nothing else.
    EXPECT_TRUE(std::includes(linksOnly.begin(), linksOnly.end(), pages.begin(), pages.end()));
    EXPECT_LE(linksOnly.size() - pages.size(), resources.size());
    EXPECT_TRUE(resources.count(m_server.Url("/pg/stylesheet.css")));
    for (const std::string& address : resources)
        EXPECT_TRUE(seen.addresses.count(address)) << address;
    // Every address was asked for once, the style sheet too (every page
    // uses it).
    const std::map<std::string, int> requests = TakeRequests();
    EXPECT_EQ(requests.count("GET /pg/stylesheet.css"), 1u);
    for (const auto& [request, count] : requests)
        EXPECT_EQ(count, 1) << request;
}

// The rules' predicates run on several threads give what one thread gives:
// the same issues at the same places with the same texts on every page, and
// the same counts of checks on every rule.
TEST_F(PageCheckCrawl, PredicatesOnSeveralThreadsFindWhatOneFinds)
{
    if (!std::filesystem::is_directory(kRealManual))
        GTEST_SKIP() << "postgresql-doc-15 is not installed";
    g_thePrefs.m_maxPageCount.m_value = 60;
    struct RulesLoaded
    {
        RulesLoaded() { rules.Load(); }
        ~RulesLoaded() { rules.Unload(); }
        BuiltRuleSetScope rules;
    } loaded;
    struct ThreadsKept
    {
        ~ThreadsKept() { CValidator::SetPredicateThreads(previous); }
        size_t previous = CValidator::SetPredicateThreads(1);
    } kept;

    using Findings = std::map<std::string, std::vector<std::string>>;
    const auto crawl = [this]
    {
        std::map<std::string, std::pair<int64_t, int64_t>> before;
        for (const auto& [id, rule] : g_theRuleSet.GetRules())
            before[id] = {rule->m_checks, rule->m_filteredChecks};
        Crawl("/pg/index.html", CrawlCommand::Scoped);
        Findings findings;
        for (const CPage* page : g_theWeb.GetStartSite()->GetPages())
            for (const CIssue& issue : page->m_issues)
            {
                std::string text = static_cast<const CRule*>(issue.m_rule)->m_id;
                for (const uint64_t location : issue.m_locations)
                    text += " " + std::to_string(location);
                for (const utfstring& message : issue.m_texts)
                    text += " | " + message;
                findings[page->Url()].push_back(text);
            }
        for (auto& [address, texts] : findings)
            std::sort(texts.begin(), texts.end());
        for (const auto& [id, rule] : g_theRuleSet.GetRules())
            findings["checks of " + id].push_back(std::to_string(rule->m_checks - before[id].first) + " " +
                                                  std::to_string(rule->m_filteredChecks - before[id].second));
        g_theWeb.Clear();
        return findings;
    };
    const Findings oneThread = crawl();
    CValidator::SetPredicateThreads(4);
    const Findings fourThreads = crawl();
    size_t issues = 0;
    for (const auto& [address, texts] : oneThread)
        issues += address.starts_with("checks of ") ? 0 : texts.size();
    EXPECT_GT(issues, 60u);
    EXPECT_EQ(oneThread, fourThreads);
}

} // namespace

namespace
{

// The findings of the shipped rules on the whole manual, per rule: pages and
// places. Run by hand (QUORV_RULE_COUNTS=1) to review what the rules report
// on a real site; a crawl of every page is too long for the suite.
TEST_F(PageCheckCrawl, ManualRuleCountsByHand)
{
    if (!std::getenv("QUORV_RULE_COUNTS"))
        GTEST_SKIP() << "set QUORV_RULE_COUNTS to crawl the whole manual";
    if (!std::filesystem::is_directory(kRealManual))
        GTEST_SKIP() << "postgresql-doc-15 is not installed";
    g_thePrefs.m_maxPageCount.m_value = 5000;
    g_thePrefs.m_useJavaScript.m_value = 2;
    BuiltRuleSetScope rules;
    rules.Load();
    Crawl("/pg/index.html", CrawlCommand::Scoped);
    std::map<std::string, std::pair<int, size_t>> counts;
    std::map<std::string, std::string> sample;
    size_t checked = 0;
    for (const CPage* page : g_theWeb.GetStartSite()->GetPages())
    {
        checked += page->GetStatus() == 200;
        for (const CIssue& issue : page->m_issues)
            if (const CRule* rule = GetIssueRule(issue))
            {
                auto& [pages, places] = counts[rule->m_id];
                ++pages;
                places += issue.GetLocations().size();
                if (!sample.count(rule->m_id))
                    sample[rule->m_id] = page->Url();
            }
    }
    std::printf("%zu pages with status 200\n%-32s %7s %8s  %s\n", checked, "rule", "pages", "places",
                "first page");
    for (const auto& [id, count] : counts)
        std::printf("%-32s %7d %8zu  %s\n", id.c_str(), count.first, count.second, sample[id].c_str());
    rules.Unload();
    EXPECT_GT(checked, 1000u);
}

} // namespace
