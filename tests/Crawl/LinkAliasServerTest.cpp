// Alias resolution against a server on 127.0.0.1 through the browser control.
#include "Crawl/CrawlTestSupport.h"
#include "WebAccess/HttpTestSupport.h"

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
        m_server.Start();
        m_home = MakeSite(m_server.Url("/").c_str());
        g_theWeb.m_traverseMode = TraverseMode::NewCrawl;
    }

    TestHttpServer m_server;
    std::map<std::string, std::string> m_etags;
    std::atomic<int> m_requests{0};
    CPage* m_home = nullptr;
};

TEST_F(LinkAliasServerTest, FolderAndIndexPageAnsweringAlikeAreAliases)
{
    const CLink link(m_home, "a/index.html", CLink::typeLink);
    EXPECT_EQ(link.AliasUrl(), m_server.Url("/a/"));
    EXPECT_EQ(m_requests.load(), 2);
    EXPECT_EQ(m_home->m_site->m_aliasState, 1);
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
    EXPECT_EQ(m_home->m_site->m_aliasState, 2);

    m_home->m_site->m_aliasState = 0;
    const CLink moved(m_home, "moved/index.html", CLink::typeLink);
    EXPECT_EQ(moved.AliasUrl(), "");
}
} // namespace
