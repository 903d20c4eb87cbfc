// Scans started through the host: the scan job on the scan queue, its end,
// pausing, cancelling, failures that escape the crawl, and showing a report.
#include "Crawl/Site.h"
#include "Foundation/Error.h"
#include "Foundation/Text/TextConversion.h"
#include "Host/ScanSummary.h"
#include "ScanTestSupport.h"

#include <filesystem>
#include <new>
#include <stdexcept>

namespace
{

class AppScanTest : public ScanFixture
{
protected:
    // The scan ended the way every scan ends: idle again, the progress
    // display closed once, and the map's temporary document shown as the
    // working document with no saved document.
    void ExpectEndedWithTheMap()
    {
        EXPECT_EQ(CrawlerHostState.load(), kHostIdle);
        EXPECT_EQ(m_host.GetScanEndCount(), 1);
        const CSiteMap* map = CSiteMap::GetCurrentMap();
        ASSERT_NE(map, nullptr);
        const OsString document = m_host.GetWorkingDocument();
        EXPECT_EQ(document, map->GetDocumentPath());
        EXPECT_EQ(OsToUtf8(document).rfind(OsToUtf8(g_thePrefs.m_tmpDir) + "Quorvane/Map", 0), 0u)
            << OsToUtf8(document);
        EXPECT_TRUE(std::filesystem::is_regular_file(OsToUtf8(document)));
        EXPECT_GT(std::filesystem::file_size(OsToUtf8(document)), 0u);
        EXPECT_TRUE(m_host.GetSavedDocument().empty());
    }

    std::string Log() const { return ReadWholeFile(LogPath()); }
};

} // namespace

TEST_F(AppScanTest, AScanEndsIdleWithATemporaryDocumentHoldingTheMap)
{
    g_theLog.Start(kLogAll);
    Scan("/index.html");
    g_theLog.Stop();
    ExpectEndedWithTheMap();
    EXPECT_EQ(TakeRequests(), kFixtureSite);
    ASSERT_NE(g_theWeb.GetStartSite(), nullptr);
    EXPECT_EQ(g_theWeb.GetStartSite()->GetPageCount(), 13);
    // The map's own document holds the crawl: it opens with the same pages.
    const OsString document = m_host.GetWorkingDocument();
    CSiteMap::SetCurrentMap(nullptr);
    g_theWeb.Clear();
    ASSERT_NE(OpenMapOnThread(document), nullptr);
    ASSERT_NE(g_theWeb.GetStartSite(), nullptr);
    EXPECT_EQ(g_theWeb.GetStartSite()->GetPageCount(), 13);
    // Where no system bus answers, the idle-sleep lock is skipped quietly.
    EXPECT_EQ(Log().find("IOPMAssertion returned failure"), std::string::npos);
}

TEST_F(AppScanTest, TheScanTypeTitlePicksTheCrawl)
{
    const std::vector<utfstring> none;
    // Started in a folder: the entire-site scan leaves it, the others do not.
    const std::vector<std::string> folder = {"/docs/one.html", "/docs/two.html", "/robots.txt"};
    struct Case
    {
        const char* title;
        const std::vector<utfstring>* extras;
        bool entireSite;
    };
    const Case cases[] = {
        {"Entire Site", nullptr, true},   {"Entire Site", &none, true},    {"Folder", nullptr, false},
        {"Page and Links", &none, false}, {"entire site", nullptr, false}, {"", nullptr, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string("title \"") + test.title + "\"");
        g_theWeb.Clear();
        m_host.Clear();
        Scan("/docs/one.html", test.title, test.extras);
        const std::vector<std::string> requests = TakeRequests();
        const bool leftTheFolder = std::find(requests.begin(), requests.end(), "/a.html") != requests.end();
        EXPECT_EQ(leftTheFolder, test.entireSite);
        if (!test.entireSite)
        {
            EXPECT_EQ(requests, folder);
        }
        ExpectEndedWithTheMap();
    }
}

TEST_F(AppScanTest, ExtraAddressesJoinTheScan)
{
    // At depth 0 only the start page and the extra address are visited.
    const int64_t savedDepth = g_thePrefs.m_crawlDepth.m_value;
    g_thePrefs.m_crawlDepth.m_value = 0;
    const std::vector<utfstring> extras = {m_server.Url("/deep/d2.html")};
    Scan("/index.html", CHostSink::kEntireSiteTitle, &extras);
    g_thePrefs.m_crawlDepth.m_value = savedDepth;
    EXPECT_EQ(TakeRequests(), (std::vector<std::string>{"/deep/d2.html", "/index.html", "/robots.txt"}));
    ExpectEndedWithTheMap();
}

TEST_F(AppScanTest, ACancelledScanEndsWithTheMapOfWhatWasFound)
{
    // The scan thread alone, so that what was asked for before the cancel
    // does not depend on how far download threads got ahead.
    g_thePrefs.m_downloadThreadCount = 0;
    OnRequest("/a.html", [] { AppCancelScan(); });
    Scan("/index.html");
    EXPECT_EQ(TakeRequests(), (std::vector<std::string>{"/a.html", "/index.html", "/robots.txt"}));
    ExpectEndedWithTheMap();
    ASSERT_NE(g_theWeb.GetStartSite(), nullptr);
    EXPECT_GT(g_theWeb.GetStartSite()->GetPageCount(), 1);
}

TEST_F(AppScanTest, APausedScanWaitsAndResumes)
{
    g_thePrefs.m_downloadThreadCount = 0;
    OnRequest("/a.html", [] { AppPauseScan(); });
    AppStartScan(m_server.Url("/index.html"), CHostSink::kEntireSiteTitle, nullptr);
    WaitForState(kHostPaused);
    // Paused, the scan has not ended.
    EXPECT_EQ(m_host.GetScanEndCount(), 0);
    AppResumeScan();
    AppWaitForScans();
    EXPECT_EQ(TakeRequests(), kFixtureSite);
    ExpectEndedWithTheMap();
}

TEST_F(AppScanTest, CancellingWhilePausedEndsWithTheMapOfWhatWasFound)
{
    g_thePrefs.m_downloadThreadCount = 0;
    OnRequest("/a.html", [] { AppPauseScan(); });
    AppStartScan(m_server.Url("/index.html"), CHostSink::kEntireSiteTitle, nullptr);
    WaitForState(kHostPaused);
    AppCancelScan();
    EXPECT_EQ(CrawlerHostState.load(), kHostCancelRequested);
    AppWaitForScans();
    EXPECT_EQ(TakeRequests(), (std::vector<std::string>{"/a.html", "/index.html", "/robots.txt"}));
    ExpectEndedWithTheMap();
}

TEST_F(AppScanTest, AFailureThatEscapesTheCrawlIsLoggedAndTheScanStillEnds)
{
    struct Case
    {
        std::function<void()> thrower;
        const char* logged;
    };
    const Case cases[] = {
        {[] { throw std::bad_alloc(); }, "AppScan::RunThread: caught std::bad_alloc\n"},
        {[] { throw std::runtime_error("broken"); }, "AppScan::RunThread: caught std::exception\n"},
        {[] { throw new CError(22, __FILE__, __LINE__); }, "AppScan::RunThread: caught CError\n"},
        {[] { throw "a text"; }, "AppScan::RunThread: caught char const* a text\n"},
        {[] { throw 42L; }, "AppScan::RunThread: caught long 42\n"},
        {[] { throw 7; }, "AppScan::RunThread: caught an unknown failure\n"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.logged);
        m_host.Clear();
        m_host.m_titleHook = test.thrower;
        g_theLog.Start(kLogError);
        Scan("/index.html");
        g_theLog.Stop();
        EXPECT_TRUE(LoggedError(test.logged));
        // Nothing was crawled, nothing shown; the scan ended all the same.
        EXPECT_TRUE(TakeRequests().empty());
        EXPECT_TRUE(m_host.GetMessages().empty());
        EXPECT_EQ(CrawlerHostState.load(), kHostIdle);
        EXPECT_EQ(m_host.GetScanEndCount(), 1);
    }
    m_host.m_titleHook = nullptr;
}

TEST_F(AppScanTest, TheEndOfAScanLeavesTerminatingAndPausedAlone)
{
    const std::pair<int32_t, int32_t> cases[] = {
        {kHostIdle, kHostIdle},
        {kHostMapping, kHostIdle},
        {kHostCancelRequested, kHostIdle},
        {kHostBusy, kHostIdle},
        {kHostTerminating, kHostTerminating},
        {kHostPaused, kHostPaused},
        {kHostUninitialised, kHostUninitialised},
    };
    for (const auto& [before, after] : cases)
    {
        SCOPED_TRACE(before);
        m_host.Clear();
        CrawlerHostState.store(before);
        AppScanEnded();
        EXPECT_EQ(CrawlerHostState.load(), after);
        // The main view is told in every state.
        EXPECT_EQ(m_host.GetScanEndCount(), 1);
    }
}

TEST_F(AppScanTest, NavigatingShowsTheReportAndOnlyLogsAFailure)
{
    AppNavigate("http://127.0.0.1/page.html");
    EXPECT_EQ(m_host.GetShownReports(), std::vector<utfstring>{"http://127.0.0.1/page.html"});

    m_host.m_showHook = [] { throw std::runtime_error("no view"); };
    g_theLog.Start(kLogError);
    AppNavigate("http://127.0.0.1/other.html");
    g_theLog.Stop();
    m_host.m_showHook = nullptr;
    EXPECT_EQ(m_host.GetShownReports().size(), 1u);
    EXPECT_TRUE(LoggedError("AppNavigate: caught std::exception\n"));
}

TEST_F(AppScanTest, TheSummaryCountsPagesBrokenLinksAndIssuesByClass)
{
    Scan("/index.html");
    const ScanSummary summary = SummarizeScan();
    // The site's twelve pages and its image; its robots.txt is none of them.
    EXPECT_EQ(summary.pages, 12);
    EXPECT_EQ(summary.sitePages, 12);
    EXPECT_EQ(summary.resources, 1);
    // "missing.html" is not found; the home page links to it, both as "/"
    // and as "/index.html".
    EXPECT_EQ(summary.brokenPages, 1);
    EXPECT_EQ(summary.brokenLinks, 2);
    // No rules are loaded here: the issues are the program's test's.
    for (const auto& [code, count] : summary.issuesByClass)
        EXPECT_EQ(code.size(), 3u) << code;

    ScanSummary made;
    made.pages = 5;
    made.sitePages = 4;
    made.brokenPages = 1;
    made.brokenLinks = 3;
    made.resources = 2;
    EXPECT_EQ(FormatScanSummary(made, 125400), "Pages:          5 (4 on the site)\n"
                                               "Resources:      2 (images, style sheets, scripts, objects)\n"
                                               "Broken links:   3 (to 1 page)\n"
                                               "Issues:         none\n"
                                               "Time:           2 min 5 s\n");
    made.issuesByClass = {{"SEO", 2}, {"ACC", 7}};
    EXPECT_EQ(FormatScanSummary(made, 400).substr(123), "Issues:         ACC 7 SEO 2\nTime:           0 s\n");
}
