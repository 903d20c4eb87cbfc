// Crawls of sites served by nginx on 127.0.0.1: the fixture site and, when
// installed, Debian's whole PostgreSQL manual (package postgresql-doc-15).
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "WebPersistenceTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace
{

// The crawl settings and host of the loopback crawls, with nginx in place
// of the test's own server.
class CrawlNginx : public LoopbackCrawl
{
protected:
    // Serves the folder with nginx and crawls it from the path; false when
    // nginx cannot be started here.
    bool CrawlFolder(const std::filesystem::path& root, const std::string& path, int32_t command)
    {
        if (!m_nginx.Start(root, m_home.Root() / "nginx"))
            return false;
        AppSetStateMapping();
        CCrawler(m_nginx.Url(path)).Crawl(command, false);
        return true;
    }

    // The addresses of the start site's pages and how many pages there are.
    std::pair<std::set<std::string>, size_t> StartSitePages() const
    {
        std::set<std::string> addresses;
        size_t count = 0;
        if (const CSite* site = g_theWeb.GetStartSite())
            for (const CPage* page : site->GetPages())
            {
                addresses.insert(page->Url());
                ++count;
            }
        return {addresses, count};
    }

    NginxServer m_nginx;
};

TEST_F(CrawlNginx, FixtureSiteIsVisitedOnceWithItsStatuses)
{
    if (!CrawlFolder(std::string(QUORV_TEST_SOURCE_DIR) + "/Crawl/data/site", "/index.html",
                     CrawlCommand::EntireSite))
        GTEST_SKIP() << "nginx cannot be started here";
    const auto [addresses, count] = StartSitePages();
    EXPECT_EQ(addresses.size(), count) << "a page was added twice";
    EXPECT_TRUE(addresses.count(m_nginx.Url("/deep/d2.html")));
    EXPECT_TRUE(addresses.count(m_nginx.Url("/missing.html")));
    EXPECT_EQ(g_theWeb.CountPagesWithStatus(404), 1); // missing.html
    EXPECT_EQ(g_theWeb.GetStartSite()->GetRobotsTxtPage()->GetStatus(), 404);
    EXPECT_EQ(CrawlerHostState.load(), kHostIdle);
}

TEST_F(CrawlNginx, WholePostgresManualIsVisitedOnceAndAnswers)
{
    if (!std::filesystem::is_directory(kRealManual))
        GTEST_SKIP() << "postgresql-doc-15 is not installed";
    g_thePrefs.m_maxPageCount.m_value = 5000;
    if (!CrawlFolder(kRealManual, "/index.html", CrawlCommand::Scoped))
        GTEST_SKIP() << "nginx cannot be started here";
    const auto [addresses, count] = StartSitePages();
    EXPECT_EQ(addresses.size(), count) << "a page was added twice";
    // The manual links every one of its pages; none of its links is broken.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kRealManual))
        files += entry.path().extension() == ".html";
    EXPECT_GE(count, files * 9 / 10);
    EXPECT_EQ(g_theWeb.CountPagesWithStatus(200), static_cast<int64_t>(count));
}

} // namespace
