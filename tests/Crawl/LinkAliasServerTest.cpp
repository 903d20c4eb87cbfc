// Alias resolution against a server on 127.0.0.1 through the browser control.
#include "Crawl/CrawlTestSupport.h"
#include "WebAccess/HttpTestSupport.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
class LinkAliasServerTest : public CrawlFixture
{
protected:
    void SetUp() override
    {
        CrawlFixture::SetUp();
        auto folder = [this](const httplib::Request& request, httplib::Response& response)
        {
            ++m_requests;
            response.set_header("ETag", m_etags[request.path]);
            response.set_content("<html>folder index</html>", "text/html");
        };
        m_server.Get().Get("/a/", folder);
        m_server.Get().Get("/a/index.html", folder);
        m_server.Get().Get("/b/", folder);
        m_server.Get().Get("/b/index.html", folder);
        m_server.Get().Get("/moved/index.html",
                           [this](const httplib::Request&, httplib::Response& response)
                           {
                               ++m_requests;
                               response.set_redirect("/a/");
                           });
        // The folder of /slow/ answers only once the test lets it.
        auto slow = [this](const httplib::Request&, httplib::Response& response)
        {
            std::unique_lock<std::mutex> hold(m_slowMutex);
            m_slowProbed = true;
            m_slowChanged.notify_all();
            // Bounded, so that a fault fails the test instead of hanging it.
            m_slowChanged.wait_for(hold, std::chrono::seconds(60), [this] { return m_slowReleased; });
            m_slowAnswered = true;
            response.set_content("<html>slow</html>", "text/html");
        };
        m_server.Get().Get("/slow/", slow);
        m_server.Get().Get("/slow/index.html", [](const httplib::Request&, httplib::Response& response)
                           { response.set_content("<html>slow</html>", "text/html"); });
        m_server.Start();
        m_home = MakeSite(m_server.Url("/").c_str());
        g_theWeb.m_traverseMode = TraverseMode::NewCrawl;
    }

    // Lets the held folder answer.
    void ReleaseSlow()
    {
        std::lock_guard<std::mutex> hold(m_slowMutex);
        m_slowReleased = true;
        m_slowChanged.notify_all();
    }

    TestHttpServer m_server;
    std::mutex m_slowMutex;
    std::condition_variable m_slowChanged;
    bool m_slowProbed = false;
    bool m_slowReleased = false;
    bool m_slowAnswered = false;
    std::map<std::string, std::string> m_etags;
    std::atomic<int> m_requests{0};
    CPage* m_home = nullptr;
};

TEST_F(LinkAliasServerTest, FolderAndIndexPageAnsweringAlikeAreAliases)
{
    const CLink link(m_home, "a/index.html", CLink::typeLink);
    EXPECT_EQ(link.AliasUrl(), m_server.Url("/a/"));
    EXPECT_EQ(m_requests.load(), 2);
    EXPECT_EQ(m_home->m_site->m_aliasState.load(), 1);
    const CLink next(m_home, "b/index.html", CLink::typeLink);
    EXPECT_EQ(next.AliasUrl(), m_server.Url("/b/"));
    EXPECT_EQ(m_requests.load(), 2);
}

TEST_F(LinkAliasServerTest, DifferentETagsOrARedirectGiveNoAlias)
{
    m_etags["/a/"] = "\"one\"";
    m_etags["/a/index.html"] = "\"two\"";
    const CLink link(m_home, "a/index.html", CLink::typeLink);
    EXPECT_EQ(link.AliasUrl(), "");
    EXPECT_EQ(m_home->m_site->m_aliasState.load(), 2);

    m_home->m_site->m_aliasState = 0;
    const CLink moved(m_home, "moved/index.html", CLink::typeLink);
    EXPECT_EQ(moved.AliasUrl(), "");
}
TEST_F(LinkAliasServerTest, ASlowAliasProbeOfARedirectHoldsUpOnlyItsOwnThread)
{
    // A download thread learns that its page moved to an index page; the
    // alias probe of the new address waits on a slow server. Meanwhile the
    // scan thread must still get the web lock for its own pages.
    CPage* moved = AddPage(m_home, "old.html");
    std::thread download([&] { moved->SetRedirectURL(m_server.Url("/slow/index.html").c_str(), false); });
    bool probed = false;
    {
        std::unique_lock<std::mutex> hold(m_slowMutex);
        probed = m_slowChanged.wait_for(hold, std::chrono::seconds(60), [this] { return m_slowProbed; });
    }
    bool probeStillWaiting = false;
    {
        CCriticalSectionLock web(g_theWeb.GetLock());
        std::lock_guard<std::mutex> hold(m_slowMutex);
        probeStillWaiting = !m_slowAnswered;
    }
    ReleaseSlow();
    download.join();
    EXPECT_TRUE(probed);
    EXPECT_TRUE(probeStillWaiting) << "the web lock was held across the alias probe";
    // The redirect was recorded once the probe came back.
    EXPECT_EQ(moved->Url(), m_server.Url("/slow/index.html"));
}

TEST_F(LinkAliasServerTest, MissingFolderAndIndexPageAreNoAliases)
{
    // Both answer 404 alike, with no ETag: nothing says they are one page.
    const CLink link(m_home, "gone/index.html", CLink::typeLink);
    EXPECT_EQ(link.AliasUrl(), "");
    EXPECT_EQ(m_home->m_site->m_aliasState.load(), 2);
}
} // namespace
