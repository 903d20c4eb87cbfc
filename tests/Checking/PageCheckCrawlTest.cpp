// Crawls of the loopback fixture site with page checking: one page
// validator per checked page, each copy rooted at "doc", none left after the
// crawl, and a crawl with the default script settings still spreading.
#include "Checking/PageCheckWatch.h"
#include "Checking/Validator.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/WebPersistenceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

namespace
{

class PageCheckCrawl : public LoopbackCrawl
{
protected:
    void SetUp() override
    {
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
    // One page validator at a time, and none left over.
    EXPECT_EQ(seen.mostAlive, before + 1);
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

    g_thePrefs.m_useJavaScript.m_value = 2;
    const int64_t before = CValidator::CountLive();
    const Seen seen = CrawlWatched("/pg/index.html", CrawlCommand::Scoped);
    EXPECT_GE(seen.checks, 200u);
    EXPECT_EQ(seen.rootedAtDoc, seen.checks);
    EXPECT_EQ(seen.mostAlive, before + 1);
    EXPECT_EQ(CValidator::CountLive(), before);
    // With scripts parsed the crawl reaches what the links-only crawl does.
    EXPECT_EQ(SuccessfulPages(), linksOnly);
    EXPECT_EQ(seen.addresses, linksOnly);
}

} // namespace
