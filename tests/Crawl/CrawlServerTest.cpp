// Crawls of a small fixture site served on 127.0.0.1, through the crawl
// driver and the headless host.
#include "Crawl/FixtureSitePaths.h"
#include "Crawl/WebPersistenceTestSupport.h"
#include "CrawlTestSupport.h"
#include "Engine/Crawler.h"
#include "Foundation/LogTestSupport.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Text/TextConversion.h"
#include "Host/HeadlessHost.h"
#include "Maps/SiteMap.h"
#include "Platform/AppHost.h"
#include "WebAccess/Http/BrowserControl.h"
#include "WebAccess/HttpTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

// Debian's PostgreSQL manual (package postgresql-doc-15): a large real site.
constexpr const char* kPostgresDocs = "/usr/share/doc/postgresql-doc-15/html";

// A page of the rich fixture: every page links to a few later ones, so
// that the crawl finds them in one order whatever thread fetches them.
std::string RichPage(int number)
{
    constexpr int kRichPages = 40;
    std::string page;
    if (number % 7 == 3)
        page += "<?xml version=\"1.0\"?>\n";
    if (number % 2 == 0)
        page += "<!DOCTYPE html>\n";
    page += "<html><head>";
    if (number % 5 == 1)
        page += "<meta charset=\"iso-8859-1\">";
    if (number % 9 == 4)
        page += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">";
    if (number % 4 != 2)
        page += "<title>Page " + std::to_string(number) + (number % 5 == 1 ? " caf\xe9" : "") + "</title>";
    else
        page += "<title>  \n </title>";
    page += "<meta name=\"description\" content=\"about " + std::to_string(number) + "\">";
    if (number == 11)
        page += "<base href=\"/rich/sub/\">";
    if (number == 13)
        page += "<link rel=\"canonical\" href=\"p13.html\"><link rel=\"canonical\" href=\"p1.html\">";
    if (number == 17)
        page += "<meta http-equiv=\"refresh\" content=\"0; url=p18.html\">";
    if (number == 19)
        page += "<meta name=\"robots\" content=\"nofollow\">";
    if (number == 23)
        page += "<link rel=\"stylesheet\" href=\"style.css\">";
    page += "</head><body><h1 id=\"top\">P" + std::to_string(number) + "</h1>";
    for (int step : {1, 2, 3, 5, 8})
    {
        const int to = number + step;
        if (to >= kRichPages)
            continue;
        const std::string name = "p" + std::to_string(to) + ".html";
        switch ((number + step) % 6)
        {
        case 0:
            page += "<a href=\"" + name + "\">" + name + "</a>";
            break;
        case 1:
            page += "<a href=\"./" + name + "#part\">x</a>";
            break;
        case 2:
            page += "<a href=\"/rich/" + name + "?utm_source=a&amp;q=1\">y</a>";
            break;
        case 3:
            page += "<a name=\"n" + std::to_string(to) + "\" href=\"../rich/" + name + "\">z</a>";
            break;
        case 4:
            page += "<a href=\"  " + name + " \" rel=\"nomap\">w</a>";
            break;
        default:
            page += "<a href=\"" + name + "?b=2&amp;a=1\">v</a><img src=\"/logo.png\">";
            break;
        }
    }
    page += "<a href=\"missing" + std::to_string(number % 3) + ".html\">gone</a>";
    page += "<a href=\"http://other.invalid/x" + std::to_string(number) + "\">away</a>";
    page += "<a href=\"mailto:someone@example.com\">mail</a><a href=\"#top\">top</a>";
    page += "<a href=\"data:text/plain,hi\">data</a>";
    if (number % 8 == 5)
        page += "<p>unclosed <b><i>tags</p><a href=\"p0.html\">home";
    page += "</body></html>";
    return page;
}

class CrawlServer : public LogFixture
{
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        g_theWeb.Clear();
        CrawlerHostState.store(kHostIdle);
        AppResetProgress();
        m_host.Install();
        m_settings.SetTempFolder(m_home.Root() / "tmp");
        m_saved = {g_thePrefs.m_pageDelay.m_value,  g_thePrefs.m_useJavaScript.m_value,
                   g_thePrefs.m_crawlDepth.m_value, g_thePrefs.m_maxPageCount.m_value,
                   g_thePrefs.m_useREP.m_value,     g_thePrefs.m_visitSubDomains.m_value};
        m_savedBlocked = g_thePrefs.m_blockedURLs.m_value;
        g_thePrefs.m_pageDelay.m_value = 0;
        g_thePrefs.m_useJavaScript.m_value = 0;
        g_thePrefs.m_blockedURLs.m_value.clear();

        httplib::Server& server = m_server.Get();
        server.set_mount_point("/", std::string(QUORV_TEST_SOURCE_DIR) + "/Crawl/data/site");
        if (std::filesystem::is_directory(kPostgresDocs))
            server.set_mount_point("/pg", kPostgresDocs);
        server.set_pre_routing_handler(
            [this](const httplib::Request& request, httplib::Response&)
            {
                std::function<void()> hook;
                {
                    std::lock_guard<std::mutex> hold(m_mutex);
                    m_requests.push_back(
                        {request.method == "GET" ? request.path : request.method + " " + request.path,
                         Clock::now()});
                    m_agents.insert(request.get_header_value("User-Agent"));
                    const auto found = m_hooks.find(request.path);
                    if (found != m_hooks.end())
                        hook = found->second;
                }
                if (hook)
                    hook();
                return httplib::Server::HandlerResponse::Unhandled;
            });
        // Pages whose names hold an escaped space, linked with fragments
        // written every way.
        server.Get("/frag/index.html",
                   [](const httplib::Request&, httplib::Response& response)
                   {
                       response.set_content("<html><body>"
                                            "<a href=\"two%20words.html#part one\">1</a>"
                                            "<a href=\"two%20words.html#part%20one\">2</a>"
                                            "<a href=\"two%20words.html#other\">3</a>"
                                            "<a href=\"two%20words.html\">4</a>"
                                            "<a href=\"two%20words.html#\">5</a>"
                                            "<a href=\"plain.html#a b\">6</a>"
                                            "<a href=\"plain.html#a%20b\">7</a>"
                                            "<a href=\"plain.html\">8</a>"
                                            "</body></html>",
                                            "text/html");
                   });
        server.Get(R"(/frag/(two%20words|two words|plain)\.html)",
                   [](const httplib::Request&, httplib::Response& response) {
                       response.set_content("<html><body><a href=\"index.html#top\">up</a></body></html>",
                                            "text/html");
                   });
        // Pages that hold what the link extractor reads: titles (blank
        // ones too), character sets, document types, names, relative
        // addresses of every kind, ignored query parameters, fragments,
        // images, links to other hosts, and the elements whose parse asks
        // about the web (a base, a canonical link, a refresh, robots meta).
        server.Get(R"(/rich/p(\d+)\.html)", [](const httplib::Request& request, httplib::Response& response)
                   { response.set_content(RichPage(std::stoi(request.matches[1].str())), "text/html"); });
        server.Get("/robots.txt",
                   [this](const httplib::Request&, httplib::Response& response)
                   {
                       if (m_robotsDelayMs > 0)
                           std::this_thread::sleep_for(std::chrono::milliseconds(m_robotsDelayMs));
                       response.status = m_robotsStatus;
                       response.set_content(m_robotsText, "text/plain");
                   });
        server.Get("/links-to-file.html", [this](const httplib::Request&, httplib::Response& response)
                   { response.set_content(m_fileLinkPage, "text/html"); });
        m_server.Start();
    }

    void TearDown() override
    {
        m_server.Stop();
        // The crawl ended with its site map, the current map.
        CSiteMap::SetCurrentMap(nullptr);
        g_theWeb.Clear();
        g_thePrefs.m_pageDelay.m_value = m_saved[0];
        g_thePrefs.m_useJavaScript.m_value = m_saved[1];
        g_thePrefs.m_crawlDepth.m_value = m_saved[2];
        g_thePrefs.m_maxPageCount.m_value = m_saved[3];
        g_thePrefs.m_useREP.m_value = m_saved[4];
        g_thePrefs.m_visitSubDomains.m_value = m_saved[5];
        g_thePrefs.m_blockedURLs.m_value = m_savedBlocked;
        AppResetProgress();
        CrawlerHostState.store(kHostUninitialised);
        LogFixture::TearDown();
    }

    void Crawl(const std::string& path, int32_t command = CrawlCommand::EntireSite)
    {
        AppSetStateMapping();
        CCrawler(m_server.Url(path)).Crawl(command, false);
    }

    // The paths requested, sorted, each as often as it was requested.
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        std::vector<std::string> paths;
        for (const auto& request : m_requests)
            paths.push_back(request.path);
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    // The status of the crawled page at the path, or -1 when there is none.
    int32_t StatusOf(const std::string& path)
    {
        int32_t status = -1;
        const std::string address = m_server.Url(path);
        for (const auto& site : g_theWeb.GetSites())
            for (const CPage* page : site->GetPages())
                if (page->Url() == address)
                    status = page->GetStatus();
        return status;
    }

    struct Request
    {
        std::string path;
        Clock::time_point when;
    };

    CHeadlessHost m_host;
    ClientSettings m_settings;
    TestHttpServer m_server;
    std::vector<int64_t> m_saved;
    std::vector<utfstring> m_savedBlocked;
    std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::map<std::string, std::function<void()>> m_hooks;
    std::set<std::string> m_agents;
    int m_robotsStatus = 404;
    std::string m_robotsText = "Not here";
    int m_robotsDelayMs = 0;
    std::string m_fileLinkPage;
};

// What a crawl stored, page by page in the order the web holds them (the
// visit order): each page's address, status, title, document type, flags,
// headers, meta data, issues and links out.
std::vector<std::string> DescribeWeb()
{
    std::vector<std::string> lines;
    lines.push_back("pages " + std::to_string(g_theWeb.GetPageCount()) + " links " +
                    std::to_string(g_theWeb.GetLinkCount()));
    for (const auto& site : g_theWeb.GetSites())
        for (const CPage* page : site->GetPages())
        {
            std::string line =
                page->Url() + " status " + std::to_string(page->GetStatus()) + " title [" + page->Title() +
                "] short [" + page->ShortTitle() + "] doctype [" + *page->m_docType + "] flags " +
                std::to_string(page->GetFlags()) + " charset " + page->m_headers.m_charset + " mime " +
                page->m_headers.m_mimeType + " issues " + std::to_string(page->m_issues.size());
            for (const auto& [name, value] : page->m_meta)
                line += " meta " + *name + "=" + *value;
            if (page->m_baseLink)
                line += " base " + page->m_baseLink->Url();
            lines.push_back(line);
            for (const CLink* link : page->GetLinksOut())
                lines.push_back("  " + link->Url() + " raw [" + link->RawUrl() + "] type " +
                                std::to_string(link->m_type) + " dest " + std::to_string(link->m_dest) +
                                " scheme " + std::to_string(link->m_scheme) + " flags " +
                                std::to_string(link->m_flags) + " at " + std::to_string(link->m_position) +
                                " depth " + std::to_string(link->m_depth) + " to " +
                                (link->m_target ? link->m_target->Url() : std::string("-")));
        }
    return lines;
}

// Every page address of the web, sorted.
std::vector<std::string> PageAddresses()
{
    std::vector<std::string> addresses;
    for (const auto& site : g_theWeb.GetSites())
        for (const CPage* page : site->GetPages())
            addresses.push_back(page->Url());
    std::sort(addresses.begin(), addresses.end());
    return addresses;
}

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST_F(CrawlServer, VisitsEveryReachablePageOnce)
{
    g_theLog.Start(kLogAll);
    Crawl("/index.html");
    g_theLog.Stop();

    EXPECT_EQ(Requests(), kFixtureSite);
    EXPECT_EQ(StatusOf("/index.html"), 200);
    EXPECT_EQ(StatusOf("/deep/d2.html"), 200);
    EXPECT_EQ(StatusOf("/missing.html"), 404);
    EXPECT_EQ(StatusOf("/archive.zip"), kStatusBlocked); // a built-in block pattern
    EXPECT_EQ(StatusOf("/logo.png"), 200);               // images are requested too
    ASSERT_NE(g_theWeb.GetStartSite(), nullptr);
    // The other host has a site, but no page in this scope.
    ASSERT_EQ(g_theWeb.GetSites().size(), 2u);
    EXPECT_EQ(g_theWeb.GetSites()[1]->GetPageCount(), 0);
    EXPECT_EQ(g_theWeb.GetStartSite()->GetRobotsTxtPage()->GetStatus(), 404);
    EXPECT_EQ(CrawlerHostState.load(), kHostIdle);

    const std::vector<double> progress = m_host.GetProgress();
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_LE(progress.back(), 98.0);
    EXPECT_FALSE(m_host.GetCounts().empty());
    EXPECT_TRUE(m_host.GetMessages().empty());

    const std::string log = ReadWholeFile(LogPath());
    for (const char* line :
         {"***** Start of Crawl *****", "Performance Timings\n", "Pages:\t13 onsite\t13 total\n",
          "Traverse:\t", "Image Validator:\t", "Download:\t", "RuleId\tMillisecs\n", "Rules: 0 millisecs\n",
          "***** End of Crawl ("})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(CrawlServer, DepthAndPageLimits)
{
    g_thePrefs.m_crawlDepth.m_value = 1;
    Crawl("/index.html");
    EXPECT_EQ(Requests(),
              (std::vector<std::string>{"/a.html", "/b.html", "/docs/one.html", "/index.html", "/logo.png",
                                        "/missing.html", "/private/secret.html", "/robots.txt"}));
    EXPECT_EQ(StatusOf("/deep/d1.html"), -1);

    g_theWeb.Clear();
    m_requests.clear();
    g_thePrefs.m_crawlDepth.m_value = 2147483646;
    g_thePrefs.m_maxPageCount.m_value = 3;
    Crawl("/index.html");
    EXPECT_EQ(Requests(), (std::vector<std::string>{"/a.html", "/b.html", "/index.html", "/robots.txt"}));
    EXPECT_EQ(g_theWeb.CountPagesAtDepth(-1), 3);
}

TEST_F(CrawlServer, BlockAndRobotsPatterns)
{
    g_thePrefs.m_blockedURLs.m_value = {m_server.Url("/private/*")};
    m_robotsStatus = 200;
    m_robotsText = "User-agent: *\nDisallow: /deep/\nAllow: /deep/d2.html\n";
    Crawl("/index.html");
    const std::vector<std::string> requests = Requests();
    for (const char* path :
         {"/private/secret.html", "/private/hidden.html", "/deep/d1.html", "/deep/d2.html"})
        EXPECT_EQ(std::count(requests.begin(), requests.end(), path), 0) << path;
    EXPECT_EQ(StatusOf("/private/secret.html"), kStatusBlocked);
    EXPECT_EQ(StatusOf("/deep/d1.html"), kStatusBlocked);
    const CSite* site = g_theWeb.GetStartSite();
    ASSERT_NE(site, nullptr);
    ASSERT_EQ(site->GetRobotsRules().size(), 2u);
    EXPECT_EQ(site->GetRobotsRules()[0]->Url(), m_server.Url("/deep/*"));
    EXPECT_EQ(site->GetRobotsRules()[0]->m_type, CLink::typeBlock);
    EXPECT_EQ(site->GetRobotsRules()[0]->AliasUrl(), "/deep/"); // the path as written weighs it
    EXPECT_EQ(site->GetRobotsRules()[1]->m_type, CLink::typeAllow);
    EXPECT_EQ(site->GetRobotsTxtPage()->GetStatus(), 200);
    EXPECT_EQ(site->GetRobotsTxtPage()->m_link->m_type, CLink::typeRobotsTxt);
}

TEST_F(CrawlServer, RobotsAnswersThatLeaveTheSiteOpen)
{
    m_robotsText = "User-agent: *\nDisallow: /\n";
    m_settings.SetTimeout(400);
    struct Case
    {
        int status;
        int delayMs;
        int32_t pageStatus;
    };
    for (const Case c : {Case{404, 0, 404}, Case{500, 0, 500}, Case{200, 1500, 900}})
    {
        g_theWeb.Clear();
        m_requests.clear();
        m_robotsStatus = c.status;
        m_robotsDelayMs = c.delayMs;
        Crawl("/index.html");
        EXPECT_EQ(StatusOf("/deep/d2.html"), 200) << c.status;
        ASSERT_NE(g_theWeb.GetStartSite(), nullptr);
        EXPECT_TRUE(g_theWeb.GetStartSite()->GetRobotsRules().empty());
        EXPECT_EQ(g_theWeb.GetStartSite()->GetRobotsTxtPage()->GetStatus(), c.pageStatus);
    }
    m_robotsDelayMs = 0;

    // Without the robots protocol nothing is asked.
    g_theWeb.Clear();
    m_requests.clear();
    m_robotsStatus = 200;
    g_thePrefs.m_useREP.m_value = 0;
    Crawl("/index.html");
    EXPECT_EQ(Requests().back(), "/private/secret.html");
    EXPECT_EQ(StatusOf("/deep/d2.html"), 200);
    EXPECT_EQ(g_theWeb.GetStartSite()->GetRobotsTxtPage(), nullptr);
}

TEST_F(CrawlServer, ExtraAddressesHangOffTheStartPage)
{
    g_thePrefs.m_crawlDepth.m_value = 0;
    AppSetStateMapping();
    CCrawler(m_server.Url("/index.html"), {m_server.Url("/deep/d2.html")})
        .Crawl(CrawlCommand::EntireSite, false);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"/deep/d2.html", "/index.html", "/robots.txt"}));
    const CPage* home = g_theWeb.GetStartSite()->GetHomePage();
    ASSERT_NE(home, nullptr);
    const CLink* extra = home->m_linksOut.front();
    EXPECT_EQ(extra->m_source, home);
    EXPECT_EQ(extra->m_position, 1u | (1ull << 32));
    EXPECT_EQ(extra->m_target->GetStatus(), 200);
}

TEST_F(CrawlServer, StartOnlyAddsButVisitsNothing)
{
    g_thePrefs.m_useREP.m_value = 0;
    AppSetStateMapping();
    std::vector<std::unique_ptr<CLink>> extras;
    extras.push_back(std::make_unique<CLink>(nullptr, m_server.Url("/a.html").c_str(), CLink::typeLink));
    g_theWeb.Traverse(std::make_unique<CLink>(nullptr, m_server.Url("/index.html").c_str(), CLink::typeLink),
                      std::move(extras), CrawlScope::StartOnly, ScanType::WholeSite, TraverseMode::NewCrawl);
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(g_theWeb.CountPagesAtDepth(-1), 2);
    EXPECT_EQ(g_theWeb.CountPagesWithStatus(kStatusUnvisited), 2);
    EXPECT_EQ(g_theWeb.m_traverseMode, TraverseMode::Idle);
}

TEST_F(CrawlServer, RescanVisitsTheLoadedWebAgain)
{
    Crawl("/index.html");
    const int64_t pages = g_theWeb.CountPagesAtDepth(-1);
    const size_t homeLinks = g_theWeb.GetStartSite()->GetHomePage()->m_linksOut.size();
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_requests.clear();
    }
    Crawl("/index.html", CrawlCommand::Rescan);
    std::vector<std::string> expected = kFixtureSite;
    expected.erase(std::find(expected.begin(), expected.end(), "/robots.txt")); // no new site, no robots.txt
    EXPECT_EQ(Requests(), expected);
    EXPECT_EQ(g_theWeb.CountPagesAtDepth(-1), pages);
    EXPECT_EQ(g_theWeb.GetStartSite()->GetHomePage()->m_linksOut.size(), homeLinks);
}

// The web keeps every start link wherever the crawl files it: a start
// address that redirects to a page known already hands its links in to that
// page, and a re-check started from a page other than the home page files
// its start link there. Clearing the web deletes them all, which the
// sanitized build's leak check holds the test to.
TEST_F(CrawlServer, StartLinksFiledAwayFromTheHomePageGoWithTheWeb)
{
    g_thePrefs.m_useREP.m_value = 0;
    m_server.Get().Get("/moved.html", [this](const httplib::Request&, httplib::Response& response)
                       { response.set_redirect(m_server.Url("/index.html"), 301); });
    const auto pageAt = [this](const std::string& path) -> CPage*
    {
        for (const auto& site : g_theWeb.GetSites())
            for (CPage* page : site->GetPages())
                if (page->Url() == m_server.Url(path))
                    return page;
        return nullptr;
    };
    const auto startLinksIn = [](const CPage* page)
    {
        return std::count_if(page->GetLinksIn().begin(), page->GetLinksIn().end(),
                             [](const CLink* link) { return link && !link->m_source; });
    };

    // The extra address makes the redirect's target a known page.
    AppSetStateMapping();
    CCrawler(m_server.Url("/moved.html"), {m_server.Url("/index.html")})
        .Crawl(CrawlCommand::EntireSite, false);
    CPage* moved = pageAt("/moved.html");
    CPage* index = pageAt("/index.html");
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(g_theWeb.GetStartSite()->GetHomePage(), moved);
    EXPECT_TRUE(moved->TestFlag(PageFlag::RedirectAlias));
    EXPECT_EQ(startLinksIn(moved), 0);
    EXPECT_EQ(startLinksIn(index), 1);

    Crawl("/a.html", CrawlCommand::Rescan);
    CPage* page = pageAt("/a.html");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(startLinksIn(page), 1);
    EXPECT_EQ(page->GetStatus(), 200);
    g_theWeb.Clear();
}

// The site's running totals (its size estimate and its pages counted by
// kind) equal a walk over every page after each step that grows, visits
// again, reads or empties the web.
TEST_F(CrawlServer, TheRunningTotalsEqualAWalkAfterACrawlARescanAReadAndAClear)
{
    const std::filesystem::path document = m_home.Root() / "totals.site";
    const struct
    {
        const char* when;
        std::function<void()> step;
    } steps[] = {
        {"after a crawl", [this] { Crawl("/index.html"); }},
        {"after a re-scan", [this] { Crawl("/index.html", CrawlCommand::Rescan); }},
        {"after a crawl of a real manual",
         [this]
         {
             if (!std::filesystem::is_directory(kPostgresDocs))
                 return;
             g_thePrefs.m_maxPageCount.m_value = 120;
             Crawl("/pg/index.html", CrawlCommand::Scoped);
         }},
        {"after reading a saved document",
         [&document]
         {
             SaveWeb(document);
             g_theWeb.Clear();
             OpenWeb(document);
         }},
        {"after a clear", [] { g_theWeb.Clear(); }},
    };
    int64_t pagesSeen = 0;
    for (const auto& [when, step] : steps)
    {
        SCOPED_TRACE(when);
        step();
        CCriticalSectionLock hold(g_theWeb.GetLock());
        EXPECT_EQ(g_theWeb.Sizeof(), g_theWeb.MeasureSize());
        for (const auto& site : g_theWeb.GetSites())
            for (int kind = CLink::typeUnknown; kind <= CLink::typeSrcDoc + 1; ++kind)
            {
                EXPECT_EQ(site->CountPagesByLinkKind(kind), site->WalkPagesByLinkKind(kind))
                    << "kind " << kind;
                pagesSeen += site->CountPagesByLinkKind(kind);
            }
    }
    EXPECT_GT(pagesSeen, 5);
}

// Each limit that stops a crawl's growth says so in the status line and in
// the crawl log; a crawl that ran out of pages names none.
TEST_F(CrawlServer, APageLimitIsReportedWhereTheUserSeesIt)
{
    g_theLog.Start(kLogCrawl);
    Crawl("/index.html");
    EXPECT_EQ(g_theWeb.GetLimitHit(), CWeb::Limit::None);

    m_host.Clear();
    g_thePrefs.m_maxPageCount.m_value = 3;
    Crawl("/index.html");
    g_theLog.Stop();
    EXPECT_EQ(g_theWeb.GetLimitHit(), CWeb::Limit::Pages);
    const std::string text = CWeb::DescribeLimit(CWeb::Limit::Pages, 3);
    EXPECT_NE(text.find("page limit of 3 pages"), std::string::npos) << text;
    bool shown = false;
    for (const OsString& status : m_host.GetStatusTexts())
        shown = shown || OsToUtf8(status.c_str()) == text;
    EXPECT_TRUE(shown);
    const std::string log = ReadWholeFile(LogPath());
    EXPECT_EQ(log.find(text), log.rfind(text)) << "said once";
    EXPECT_NE(log.find(text), std::string::npos);
    // A new crawl starts with no limit hit.
    g_theWeb.Clear();
    EXPECT_EQ(g_theWeb.GetLimitHit(), CWeb::Limit::None);
}

TEST_F(CrawlServer, EveryRequestNamesTheProgram)
{
    Crawl("/index.html");
    ASSERT_FALSE(m_agents.empty());
    for (const std::string& agent : m_agents)
        EXPECT_FALSE(agent.empty());
}

TEST_F(CrawlServer, LinksThatDifferOnlyInTheirFragmentAreOnePage)
{
    Crawl("/frag/index.html");
    EXPECT_EQ(Requests(), (std::vector<std::string>{"/frag/index.html", "/frag/plain.html",
                                                    "/frag/two words.html", "/robots.txt"}));
    EXPECT_EQ(g_theWeb.GetStartSite()->GetPageCount(), 3);
}

TEST_F(CrawlServer, AFileLinkOnAWebPageIsNeverRead)
{
    // A local file that, were it read, would lead the crawl back to the
    // server for /from-local.html.
    const auto local = m_home.Root() / "local" / "secret.html";
    WriteText(local, "<html><body><a href=\"" + m_server.Url("/from-local.html") + "\">x</a></body></html>");
    m_fileLinkPage = "<html><body><a href=\"file://" + local.string() +
                     "\">local</a> <a href=\"file:///etc/hostname\">host</a></body></html>";
    for (const CrawlScope scope : {CrawlScope::StartSite, CrawlScope::AllSites})
    {
        SCOPED_TRACE(static_cast<int>(scope));
        g_theWeb.Clear();
        AppSetStateMapping();
        g_theWeb.Traverse(
            std::make_unique<CLink>(nullptr, m_server.Url("/links-to-file.html").c_str(), CLink::typeLink),
            {}, scope, ScanType::WholeSite, TraverseMode::NewCrawl);
        EXPECT_EQ(PageAddresses(), std::vector<std::string>{m_server.Url("/links-to-file.html")});
        const auto requests = Requests();
        EXPECT_EQ(std::count(requests.begin(), requests.end(), "/from-local.html"), 0);
    }
}

TEST_F(CrawlServer, ALocalScanStaysInsideItsStartFolder)
{
    const auto folder = m_home.Root() / "local" / "site";
    WriteText(folder / "index.html", "<html><body><a href=\"inside.html\">in</a> "
                                     "<a href=\"../outside.html\">out</a> "
                                     "<a href=\"file:///etc/hostname\">host</a></body></html>");
    WriteText(folder / "inside.html", "<html><body>inside</body></html>");
    WriteText(m_home.Root() / "local" / "outside.html", "<html><body>outside</body></html>");
    AppSetStateMapping();
    const std::string start = "file://" + (folder / "index.html").string();
    g_theWeb.Traverse(std::make_unique<CLink>(nullptr, start.c_str(), CLink::typeLink), {},
                      CrawlScope::AllSites, ScanType::WholeSite, TraverseMode::NewCrawl);
    EXPECT_EQ(PageAddresses(),
              (std::vector<std::string>{start, "file://" + (folder / "inside.html").string()}));
}

TEST_F(CrawlServer, FolderScanStaysInTheFolder)
{
    Crawl("/docs/one.html", CrawlCommand::Scoped);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"/docs/one.html", "/docs/two.html", "/robots.txt"}));
}

// The download threads parse the pages they fetch ahead of the scan thread,
// which files those parses in visit order: the crawl stores exactly what it
// stores when the scan thread parses every page itself, on the fixture
// sites and (when installed) Debian's PostgreSQL manual.
TEST_F(CrawlServer, PagesParsedAheadStoreWhatTheVisitsParseStores)
{
    const int32_t savedThreads = g_thePrefs.m_downloadThreadCount;
    g_thePrefs.m_downloadThreadCount = 4;
    CPreparedPages& prepared = g_theWeb.GetPreparedPages();
    // The first page the scan thread visits after the start page is held
    // until a download thread has parsed a page ahead, so that the crawl
    // files at least one such parse.
    std::atomic<int64_t> keptBefore{0};
    m_hooks["/rich/p1.html"] = [&prepared, &keptBefore]
    {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (prepared.IsEnabled() && prepared.GetKeptCount() == keptBefore.load() &&
               Clock::now() < deadline)
            std::this_thread::yield();
    };
    std::vector<std::string> starts = {"/rich/p0.html", "/index.html"};
    if (std::filesystem::is_directory(kPostgresDocs))
        starts.push_back("/pg/index.html");
    for (const std::string& start : starts)
    {
        SCOPED_TRACE(start);
        std::vector<std::string> described[2];
        for (const bool ahead : {false, true})
        {
            prepared.SetEnabled(ahead);
            const int64_t filed = prepared.GetFiledCount();
            keptBefore = prepared.GetKeptCount();
            Crawl(start);
            described[ahead ? 1 : 0] = DescribeWeb();
            if (ahead && start == "/rich/p0.html")
            {
                EXPECT_GT(prepared.GetFiledCount(), filed);
            }
            else if (!ahead)
            {
                EXPECT_EQ(prepared.GetFiledCount(), filed);
            }
            g_theWeb.Clear();
        }
        prepared.SetEnabled(true);
        ASSERT_GT(described[0].size(), 3u);
        EXPECT_EQ(described[0], described[1]);
    }
    g_thePrefs.m_downloadThreadCount = savedThreads;
}

TEST_F(CrawlServer, CancelStopsTheCrawl)
{
    // The scan thread alone, so that the pages asked for before the cancel
    // do not depend on how far download threads got ahead of it.
    const int32_t savedThreads = g_thePrefs.m_downloadThreadCount;
    g_thePrefs.m_downloadThreadCount = 0;
    m_hooks["/a.html"] = [] { AppCancelScan(); };
    g_theLog.Start(kLogAll);
    Crawl("/index.html");
    g_theLog.Stop();
    g_thePrefs.m_downloadThreadCount = savedThreads;
    const std::vector<std::string> requests = Requests();
    EXPECT_EQ(requests, (std::vector<std::string>{"/a.html", "/index.html", "/robots.txt"}));
    // Results and the tail still come.
    EXPECT_NE(ReadWholeFile(LogPath()).find("Performance Timings\n"), std::string::npos);
    EXPECT_EQ(CrawlerHostState.load(), kHostIdle);
}

TEST_F(CrawlServer, PauseHoldsTheCrawl)
{
    // The scan thread alone: a download thread's request sent before the
    // pause could otherwise arrive after it.
    const int32_t savedThreads = g_thePrefs.m_downloadThreadCount;
    g_thePrefs.m_downloadThreadCount = 0;
    Clock::time_point resumed;
    std::thread resumer;
    m_hooks["/a.html"] = [&]
    {
        AppPauseScan();
        resumer = std::thread(
            [&]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1600));
                resumed = Clock::now();
                AppResumeScan();
            });
    };
    Crawl("/index.html");
    resumer.join();
    g_thePrefs.m_downloadThreadCount = savedThreads;
    EXPECT_EQ(Requests(), kFixtureSite);
    std::lock_guard<std::mutex> hold(m_mutex);
    const auto a = std::find_if(m_requests.begin(), m_requests.end(),
                                [](const Request& r) { return r.path == "/a.html"; });
    ASSERT_NE(a, m_requests.end());
    ASSERT_NE(a + 1, m_requests.end());
    EXPECT_GE((a + 1)->when, resumed);
}

TEST_F(CrawlServer, RealManualPagesAreVisitedOnce)
{
    if (!std::filesystem::is_directory(kPostgresDocs))
        GTEST_SKIP() << "postgresql-doc-15 is not installed";
    g_thePrefs.m_maxPageCount.m_value = 250;
    Crawl("/pg/index.html", CrawlCommand::Scoped);
    const std::vector<std::string> requests = Requests();
    EXPECT_EQ(std::adjacent_find(requests.begin(), requests.end()), requests.end())
        << "a page requested twice";
    const CSite* site = g_theWeb.GetStartSite();
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->GetPageCount(), 250);
    // Every page was requested and answered (alias resolution adds header
    // requests of its own).
    EXPECT_EQ(
        std::count_if(requests.begin(), requests.end(), [](const std::string& r) { return r[0] == '/'; }),
        251); // and robots.txt
    EXPECT_EQ(g_theWeb.CountPagesWithStatus(200), 250);
    int64_t links = 0;
    for (const CPage* page : site->GetPages())
        links += static_cast<int64_t>(page->m_linksOut.size());
    EXPECT_GT(links, 2500);
}

TEST_F(CrawlServer, UnscannableAddressGetsTheMessageAndNoCrawl)
{
    for (const char* address : {"ftp://127.0.0.1/file", "mailto:someone@example.com"})
    {
        g_theLog.Start(kLogAll);
        AppSetStateMapping();
        CCrawler(address).Crawl(CrawlCommand::EntireSite, false);
        g_theLog.Stop();
        const auto messages = m_host.GetMessages();
        ASSERT_FALSE(messages.empty()) << address;
        EXPECT_NE(messages.back().text.find("You can only scan HTTP and HTTPS addresses."),
                  std::string::npos);
        EXPECT_EQ(g_theWeb.GetStartSite(), nullptr);
        EXPECT_NE(ReadWholeFile(LogPath()).find("Performance Timings\n"), std::string::npos);
        m_host.Clear();
    }
    EXPECT_TRUE(Requests().empty());
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// The process's peak resident size starts again from its present size
// (Linux: writing 5 to clear_refs resets VmHWM).
void ResetPeakResidentSize()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A "Vm...:" figure of /proc/self/status, in kilobytes.
long ProcessStatusKilobytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(field.size()));
    return 0;
}

// A site built to attack crawlers: a gzip bomb, an endless body, a drip, a
// redirect without a target, a redirect to an address with a password and a
// page of one 20 MB line of blanks. The crawl ends, records each bound with
// its status, keeps no secret in the log or the web, and leaves no cache
// file behind.
TEST_F(CrawlServer, AHostileSiteEndsWithEveryBoundRecorded)
{
    CBrowserControl* browser = AppGetBrowserControl();
    ASSERT_NE(browser, nullptr);
    const CTransferBounds saved = browser->GetTransferBounds();
    CTransferBounds bounds;
    bounds.m_maxPageBytes = 32 * 1024 * 1024; // above the 20 MB page of blanks
    // Slower than the drip's ten bytes a second for long enough that no
    // other page, held up by a busy machine's disk, comes near it.
    bounds.m_lowSpeedBytesPerSecond = 100;
    bounds.m_lowSpeedSeconds = 15;
    browser->SetTransferBounds(bounds);

    const std::string secret = "http://someone:hunter2@127.0.0.1:" + std::to_string(m_server.Port());
    const std::string bomb = GzipBytes(std::string(64 * 1024 * 1024, ' '));
    const std::string blanks =
        "<html><body>" + std::string(20 * 1024 * 1024, ' ') + "<a href=after.html>after</a>";
    httplib::Server& server = m_server.Get();
    server.Get("/hostile/index.html",
               [&](const httplib::Request&, httplib::Response& response)
               {
                   response.set_content("<html><body><a href=bomb.html>b</a><a href=endless.html>e</a>"
                                        "<a href=drip.html>d</a><a href=nowhere.html>n</a>"
                                        "<a href=away.html>a</a><a href=blanks.html>l</a>"
                                        "<a href=\"" +
                                            secret + "/hostile/linked.html\">s</a></body></html>",
                                        "text/html");
               });
    server.Get("/hostile/bomb.html",
               [&](const httplib::Request&, httplib::Response& response)
               {
                   response.set_header("Content-Encoding", "gzip");
                   response.set_content(bomb, "text/html");
               });
    server.Get("/hostile/endless.html",
               [](const httplib::Request&, httplib::Response& response) { SetEndlessBody(response); });
    server.Get("/hostile/drip.html",
               [](const httplib::Request&, httplib::Response& response) { SetDripBody(response); });
    server.Get("/hostile/nowhere.html",
               [](const httplib::Request&, httplib::Response& response) { response.status = 302; });
    server.Get("/hostile/away.html", [&](const httplib::Request&, httplib::Response& response)
               { response.set_redirect(secret + "/hostile/landing.html", 302); });
    server.Get("/hostile/blanks.html", [&](const httplib::Request&, httplib::Response& response)
               { response.set_content(blanks, "text/html"); });
    server.Get("/hostile/after.html", [](const httplib::Request&, httplib::Response& response)
               { response.set_content("<html><title>after</title></html>", "text/html"); });

    // The peak counts from here, not from earlier tests of the same process.
    ResetPeakResidentSize();
    const long residentBefore = ProcessStatusKilobytes("VmRSS:");
    g_theLog.Start(kLogAll);
    Crawl("/hostile/index.html");
    g_theLog.Stop();
    browser->SetTransferBounds(saved);

    EXPECT_EQ(StatusOf("/hostile/bomb.html"), kStatusPageTooLarge);
    EXPECT_EQ(StatusOf("/hostile/endless.html"), kStatusPageTooLarge);
    EXPECT_EQ(StatusOf("/hostile/drip.html"), kStatusTimedOut);
    EXPECT_EQ(StatusOf("/hostile/nowhere.html"), 302);
    EXPECT_EQ(StatusOf("/hostile/away.html"), 302);
    EXPECT_EQ(StatusOf("/hostile/blanks.html"), 200);
    EXPECT_EQ(StatusOf("/hostile/after.html"), 200);
    const std::vector<std::string> requests = Requests();
    for (const char* never : {"/hostile/landing.html", "/hostile/linked.html"})
        EXPECT_EQ(std::count(requests.begin(), requests.end(), never), 0) << never;
    for (const auto& site : g_theWeb.GetSites())
        for (const CPage* page : site->GetPages())
        {
            EXPECT_FALSE(page->Url().empty());
            EXPECT_EQ(page->Url().find("hunter2"), std::string::npos) << page->Url();
            EXPECT_EQ(page->m_headers.m_location.find("hunter2"), std::string::npos);
        }
    const std::string log = ReadWholeFile(LogPath());
    // The user name alone must not show either (an earlier test's recent
    // scans, dumped with the settings, hold an unrelated mailto:someone@).
    for (const char* secretPart : {"hunter2", "someone:", "someone@127."})
    {
        const size_t found = log.find(secretPart);
        EXPECT_EQ(found, std::string::npos)
            << log.substr(found == std::string::npos ? 0 : found - std::min<size_t>(found, 400), 800);
    }
    for (const auto& entry : std::filesystem::directory_iterator(m_home.Root() / "tmp"))
        EXPECT_NE(entry.path().filename().string().rfind("page-", 0), 0u) << entry.path();
    // No page was ever held whole: the crawl added little to the process
    // (the test's own 20 MB page and bomb included). Counted from the size
    // before it, as earlier tests of the same process keep what they used.
    // AddressSanitizer's shadow memory and its quarantine of freed blocks
    // make resident size meaningless there.
    if (!kAddressSanitizer)
        EXPECT_LT(ProcessStatusKilobytes("VmHWM:") - residentBefore, 300L * 1024) << "kilobytes";
}

} // namespace
