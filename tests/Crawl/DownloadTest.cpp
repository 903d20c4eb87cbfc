// Page download by the download threads and the scan thread against a
// server on 127.0.0.1 that logs every request with its time: each page once,
// the politeness delay per host, its countdown, pause, resume and cancel,
// header-only addresses and the removal of cache files.
#include "CrawlTestSupport.h"
#include "Engine/Crawler.h"
#include "Foundation/LogTestSupport.h"
#include "Foundation/Text/TextConversion.h"
#include "Host/HeadlessHost.h"
#include "Maps/SiteMap.h"
#include "Platform/AppHost.h"
#include "WebAccess/Http/BrowserControl.h"
#include "WebAccess/HttpTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kGeneratedPages = 30;

// A page of the generated site: links to the next three pages and back to
// the start, so that pages are found faster than the scan visits them.
std::string GeneratedPage(int number)
{
    std::string body = "<html><head><title>Page " + std::to_string(number) + "</title></head><body>";
    for (int next = number + 1; next <= number + 3 && next < kGeneratedPages; ++next)
        body += "<a href=\"p" + std::to_string(next) + ".html\">next</a> ";
    body += "<a href=\"p0.html\">start</a> <a href=\"setup.dmg\">setup</a></body></html>";
    return body;
}

class DownloadServer : public LogFixture
{
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        g_theWeb.Clear();
        CrawlerHostState.store(kHostIdle);
        AppResetProgress();
        m_host.Install();
        m_tmp = m_home.Root() / "tmp";
        std::filesystem::create_directories(m_tmp);
        std::filesystem::permissions(m_tmp, std::filesystem::perms::owner_all);
        m_settings.SetTempFolder(m_tmp);
        m_saved = {g_thePrefs.m_pageDelay.m_value, g_thePrefs.m_useJavaScript.m_value,
                   g_thePrefs.m_crawlDepth.m_value, g_thePrefs.m_maxPageCount.m_value};
        m_savedThreads = g_thePrefs.m_downloadThreadCount;
        g_thePrefs.m_pageDelay.m_value = 0;
        g_thePrefs.m_useJavaScript.m_value = 0;
        g_thePrefs.m_crawlDepth.m_value = 100;
        g_thePrefs.m_downloadThreadCount = 4;

        httplib::Server& server = m_server.Get();
        server.set_mount_point("/site", std::string(QUORV_TEST_SOURCE_DIR) + "/Crawl/data/site");
        server.set_pre_routing_handler(
            [this](const httplib::Request& request, httplib::Response&)
            {
                std::function<void()> hook;
                {
                    std::lock_guard<std::mutex> hold(m_mutex);
                    m_requests.push_back(
                        {request.method == "GET" ? request.path : request.method + " " + request.path,
                         Clock::now()});
                    const auto found = m_hooks.find(request.path);
                    if (found != m_hooks.end())
                        hook = found->second;
                }
                m_requestSeen.notify_all();
                if (hook)
                    hook();
                return httplib::Server::HandlerResponse::Unhandled;
            });
        server.Get(R"(/gen/p(\d+)\.html)",
                   [this](const httplib::Request& request, httplib::Response& response)
                   {
                       std::this_thread::sleep_for(std::chrono::milliseconds(m_serveDelayMs.load()));
                       response.set_content(GeneratedPage(std::stoi(request.matches[1])), "text/html");
                   });
        server.Get("/gen/setup.dmg", [](const httplib::Request&, httplib::Response& response)
                   { response.set_content(std::string(4096, 'x'), "application/octet-stream"); });
        server.Get("/robots.txt",
                   [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
        m_server.Start();
    }

    void TearDown() override
    {
        AppSetStateMapping();
        if (m_crawl.valid())
            m_crawl.wait();
        m_server.Stop();
        // The crawl ended with its site map, the current map.
        CSiteMap::SetCurrentMap(nullptr);
        g_theWeb.Clear();
        g_thePrefs.m_pageDelay.m_value = m_saved[0];
        g_thePrefs.m_useJavaScript.m_value = m_saved[1];
        g_thePrefs.m_crawlDepth.m_value = m_saved[2];
        g_thePrefs.m_maxPageCount.m_value = m_saved[3];
        g_thePrefs.m_downloadThreadCount = m_savedThreads;
        AppResetProgress();
        CrawlerHostState.store(kHostUninitialised);
        LogFixture::TearDown();
    }

    void Crawl(const std::string& path)
    {
        AppSetStateMapping();
        CCrawler(m_server.Url(path)).Crawl(CrawlCommand::EntireSite, false);
    }
    // Runs the crawl on a thread of its own, for tests that act meanwhile.
    void StartCrawl(const std::string& path)
    {
        AppSetStateMapping();
        const std::string address = m_server.Url(path);
        m_crawl = std::async(std::launch::async,
                             [address] { CCrawler(address).Crawl(CrawlCommand::EntireSite, false); });
    }

    struct Request
    {
        std::string path;
        Clock::time_point when;
    };
    std::vector<Request> Requests()
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_requests;
    }
    std::map<std::string, int> RequestCounts()
    {
        std::map<std::string, int> counts;
        for (const Request& request : Requests())
            ++counts[request.path];
        return counts;
    }
    // The files the crawl left in its temporary folder.
    std::vector<std::string> CacheFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_tmp))
            if (entry.path().filename().string().rfind("page-", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    }
    size_t CountLogLines(const std::string& text) const
    {
        const std::string log = ReadWholeFile(LogPath());
        size_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }

    CHeadlessHost m_host;
    ClientSettings m_settings;
    TestHttpServer m_server;
    std::filesystem::path m_tmp;
    std::vector<int64_t> m_saved;
    int32_t m_savedThreads = 0;
    std::mutex m_mutex;
    std::condition_variable m_requestSeen;
    std::vector<Request> m_requests;
    std::map<std::string, std::function<void()>> m_hooks;
    std::future<void> m_crawl;
    std::atomic<int> m_serveDelayMs{0};
};

TEST_F(DownloadServer, FourThreadsRequestEveryPageOnceAndLeaveNoCacheFiles)
{
    // The first page after the start page is answered only once a download
    // thread has asked for another one, however fast the machine: the scan
    // thread cannot have fetched everything before a thread woke.
    m_hooks["/gen/p1.html"] = [this]
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_requestSeen.wait_for(hold, 30s,
                               [this]
                               {
                                   return std::any_of(m_requests.begin(), m_requests.end(),
                                                      [](const Request& request)
                                                      {
                                                          return request.path != "/robots.txt" &&
                                                                 request.path != "/gen/p0.html" &&
                                                                 request.path != "/gen/p1.html";
                                                      });
                               });
    };
    m_serveDelayMs = 5;
    std::vector<std::string> seenCacheFiles;
    m_hooks["/gen/p12.html"] = [&]
    {
        // Cache files of pages fetched ahead lie in the private folder.
        for (const std::string& name : CacheFiles())
        {
            seenCacheFiles.push_back(name);
            struct stat info
            {
            };
            // The scan thread may have collected the page and removed its
            // file since the folder was listed.
            if (stat((m_tmp / name).c_str(), &info) != 0)
            {
                EXPECT_EQ(errno, ENOENT) << name;
                continue;
            }
            EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
        }
    };
    g_theLog.Start(kLogAll);
    Crawl("/gen/p0.html");
    g_theLog.Stop();

    const std::map<std::string, int> counts = RequestCounts();
    for (int i = 0; i < kGeneratedPages; ++i)
        EXPECT_EQ(counts.count("/gen/p" + std::to_string(i) + ".html")
                      ? counts.at("/gen/p" + std::to_string(i) + ".html")
                      : 0,
                  1)
            << i;
    for (const auto& [path, count] : counts)
        EXPECT_EQ(count, 1) << path;
    // The download threads did take pages ahead of the scan thread.
    EXPECT_GT(CountLogLines("CWeb::DownloadPages: downloading"), 0u);
    EXPECT_EQ(CacheFiles(), std::vector<std::string>{});
    // The names follow no pattern that could be told in advance: a random
    // token of the process and a random part of the file's own, nothing of
    // the page's address.
    const std::regex randomName(R"(page-[0-9a-f]{16}-[A-Za-z0-9]{6}\.[a-z]+)");
    for (const std::string& name : seenCacheFiles)
        EXPECT_TRUE(std::regex_match(name, randomName)) << name;
}

TEST_F(DownloadServer, HeaderOnlyAddressesGetHeadOnly)
{
    Crawl("/gen/p28.html");
    const std::map<std::string, int> counts = RequestCounts();
    EXPECT_EQ(counts.count("/gen/setup.dmg"), 0u);
    ASSERT_EQ(counts.count("HEAD /gen/setup.dmg"), 1u);
    EXPECT_EQ(counts.at("HEAD /gen/setup.dmg"), 1);
    for (const CPage* page : g_theWeb.GetStartSite()->GetPages())
        if (page->Url().find("setup.dmg") != std::string::npos)
        {
            EXPECT_EQ(page->GetStatus(), 200);
            EXPECT_TRUE(page->m_localFile.empty());
        }
    EXPECT_TRUE(CacheFiles().empty());
}

TEST_F(DownloadServer, RequestsToOneHostKeepThePageDelay)
{
    constexpr int64_t kDelayMs = 150;
    g_thePrefs.m_pageDelay.m_value = kDelayMs;
    g_thePrefs.m_crawlDepth.m_value = 3;
    Crawl("/gen/p20.html");

    std::vector<Request> pages;
    for (const Request& request : Requests())
        if (request.path != "/robots.txt")
            pages.push_back(request);
    ASSERT_GE(pages.size(), 6u);
    std::sort(pages.begin(), pages.end(), [](const Request& a, const Request& b) { return a.when < b.when; });
    for (size_t i = 1; i < pages.size(); ++i)
    {
        const auto gap =
            std::chrono::duration_cast<std::chrono::milliseconds>(pages[i].when - pages[i - 1].when);
        // The server notes a request a moment after the client sent it.
        EXPECT_GE(gap.count(), kDelayMs - 5) << pages[i - 1].path << " then " << pages[i].path;
    }
    for (const auto& [path, count] : RequestCounts())
        EXPECT_EQ(count, 1) << path;
}

TEST_F(DownloadServer, ALongDelayCountsDownInTheStatusLine)
{
    g_thePrefs.m_pageDelay.m_value = 2600;
    g_thePrefs.m_downloadThreadCount = 0;
    g_thePrefs.m_maxPageCount.m_value = 2;
    Crawl("/gen/p27.html");

    std::vector<std::string> countdown;
    for (const OsString& text : m_host.GetStatusTexts())
    {
        const std::string line = OsToUtf8(text.c_str());
        if (line.find("Server load delay") != std::string::npos)
            countdown.push_back(line);
    }
    ASSERT_FALSE(countdown.empty());
    EXPECT_NE(countdown.front().find("(2 seconds remaining)"), std::string::npos) << countdown.front();
    EXPECT_NE(std::find_if(countdown.begin(), countdown.end(),
                           [](const std::string& line)
                           { return line.find("(1 seconds remaining)") != std::string::npos; }),
              countdown.end());
    // Each number is posted once per wait, and nothing in the last second.
    for (const std::string& line : countdown)
        EXPECT_EQ(line.find("(0 seconds"), std::string::npos);
    EXPECT_EQ(RequestCounts()["/gen/p28.html"], 1);
}

TEST_F(DownloadServer, PauseHoldsEveryThreadWithoutTheLockAndResumeBringsThemBack)
{
    std::promise<void> paused;
    std::once_flag once;
    // The start page's request pauses the scan while no download thread has
    // work yet: all four are idle.
    m_hooks["/gen/p0.html"] = [&]
    {
        std::call_once(once,
                       [&]
                       {
                           AppPauseScan();
                           paused.set_value();
                       });
    };
    // Slow enough that the scan thread alone would not finish before the
    // threads look at the host state again.
    m_serveDelayMs = 100;
    g_theLog.Start(kLogAll);
    StartCrawl("/gen/p0.html");
    paused.get_future().wait();
    std::this_thread::sleep_for(1800ms);

    // While paused nothing else is requested and nobody holds the web lock.
    const size_t during = Requests().size();
    auto locked = std::async(std::launch::async, [] { CCriticalSectionLock hold(g_theWeb.GetLock()); });
    EXPECT_EQ(locked.wait_for(2s), std::future_status::ready);
    std::this_thread::sleep_for(500ms);
    EXPECT_LE(Requests().size(), during + 1);

    AppResumeScan();
    ASSERT_EQ(m_crawl.wait_for(60s), std::future_status::ready);
    g_theLog.Stop();
    for (const auto& [path, count] : RequestCounts())
        EXPECT_EQ(count, 1) << path;
    EXPECT_EQ(RequestCounts().size(), static_cast<size_t>(kGeneratedPages) + 2); // robots, HEAD setup.dmg
    // Threads that were idle when the pause began took pages afterwards.
    EXPECT_GT(CountLogLines("CWeb::DownloadPages: downloading"), 0u);
}

TEST_F(DownloadServer, CancelEndsTheThreadsAfterTheirCurrentPage)
{
    g_thePrefs.m_pageDelay.m_value = 20;
    std::once_flag once;
    m_hooks["/gen/p6.html"] = [&] { std::call_once(once, [] { AppCancelScan(); }); };
    StartCrawl("/gen/p0.html");
    ASSERT_EQ(m_crawl.wait_for(30s), std::future_status::ready);
    const size_t after = Requests().size();
    std::this_thread::sleep_for(300ms);
    // No thread goes on after the crawl has returned.
    EXPECT_EQ(Requests().size(), after);
    EXPECT_LT(after, static_cast<size_t>(kGeneratedPages));
    for (const auto& [path, count] : RequestCounts())
        EXPECT_EQ(count, 1) << path;
    EXPECT_TRUE(CacheFiles().empty());
}

TEST_F(DownloadServer, TheFixtureSiteSpreadsFromItsStartPage)
{
    g_thePrefs.m_downloadThreadCount = 2;
    Crawl("/site/index.html");
    const std::map<std::string, int> counts = RequestCounts();
    for (const char* path : {"/site/index.html", "/site/a.html", "/site/b.html", "/site/docs/one.html",
                             "/site/docs/two.html", "/site/deep/d1.html", "/site/deep/d2.html"})
    {
        ASSERT_EQ(counts.count(path), 1u) << path;
        EXPECT_EQ(counts.at(path), 1) << path;
    }
}

// The page fixture for download state and local file names, without a crawl.
class PageDownloadFixture : public CrawlFixture
{
protected:
    void SetUp() override
    {
        CrawlFixture::SetUp();
        m_home = std::make_unique<TestHome>();
        m_settings.SetTempFolder(m_home->Root());
        m_host.Install();
        AppSetStateMapping();
    }
    void TearDown() override
    {
        AppSetStateIdle();
        CrawlFixture::TearDown();
    }

    std::unique_ptr<TestHome> m_home;
    ClientSettings m_settings;
    CHeadlessHost m_host;
};

TEST_F(PageDownloadFixture, CacheFilesAreNamedByTheAddressExtension)
{
    CPage* home = MakeSite("http://example.com/");
    const struct
    {
        const char* address;
        const char* extension;
    } cases[] = {{"folder/", ".htm"},  {"plain", ".htm"},   {"tool.EXE", ".bin"}, {"x.com", ".bin"},
                 {"app.js", ".qvxjs"}, {"doc.pdf", ".pdf"}, {"a.b/c", ".htm"}};
    std::vector<OsString> names;
    for (const auto& row : cases)
    {
        CPage* page = AddPage(home, row.address);
        ASSERT_NE(page, nullptr) << row.address;
        const OsString name = CBrowserControl::GetLocalFile(page, 1);
        const std::string text = OsToUtf8(name.c_str());
        EXPECT_EQ(text.rfind(OsToUtf8(g_thePrefs.m_tmpDir.c_str()), 0), 0u) << text;
        EXPECT_TRUE(text.size() > strlen(row.extension) &&
                    text.compare(text.size() - strlen(row.extension), std::string::npos, row.extension) == 0)
            << row.address << " " << text;
        // Named once: asking again gives the same file, kind 2 sits beside it.
        EXPECT_EQ(CBrowserControl::GetLocalFile(page, 1), name);
        EXPECT_EQ(CBrowserControl::GetLocalFile(page, 2), name + L".dom");
        names.push_back(name);
        page->DeleteCacheFile();
        EXPECT_FALSE(std::filesystem::exists(text));
        EXPECT_TRUE(page->m_localFile.empty());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
}

TEST_F(PageDownloadFixture, AFilePageIsItsOwnCacheAndIsNeverDeleted)
{
    const std::filesystem::path file = m_home->Root() / "local.html";
    std::ofstream(file) << "<html></html>";
    CPage* home = MakeSite(("file://" + file.string()).c_str());
    EXPECT_EQ(OsToUtf8(CBrowserControl::GetLocalFile(home, 1).c_str()), file.string());
    const std::string dom = OsToUtf8(CBrowserControl::GetLocalFile(home, 2).c_str());
    EXPECT_EQ(dom.rfind(OsToUtf8(g_thePrefs.m_tmpDir.c_str()), 0), 0u) << dom;
    EXPECT_EQ(dom.substr(dom.size() - 4), ".dom");
    home->DeleteCacheFile();
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(PageDownloadFixture, ADownloadInProgressIsNotStartedTwice)
{
    CPage* home = MakeSite("http://127.0.0.1:9/");
    home->SetDownloadState(DownloadState::Running);
    // A download thread leaves the page to the one downloading it.
    home->Download(false);
    EXPECT_EQ(home->GetDownloadState(), DownloadState::Running);
    // The scan thread waits for that download to end.
    auto waiting = std::async(std::launch::async, [home] { home->Download(true); });
    EXPECT_EQ(waiting.wait_for(300ms), std::future_status::timeout);
    home->SetDownloadState(DownloadState::Done);
    EXPECT_EQ(waiting.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(home->GetDownloadState(), DownloadState::Done);
}

TEST_F(PageDownloadFixture, ADownloadThreadLeavesAPageVisitedSinceItWasTaken)
{
    CPage* home = MakeSite("http://127.0.0.1:9/");
    // Taken by a download thread, then visited, fetched and collected by the
    // scan thread, whose dropped copy puts its state back to none.
    home->SetFlags(PageFlag::Visited, true);
    home->Download(false);
    EXPECT_EQ(home->GetDownloadState(), DownloadState::None);
    // The visit's own download still fetches it (here a refused connection).
    home->Download(true);
    EXPECT_EQ(home->GetDownloadState(), DownloadState::Done);
}

} // namespace
