// A site's home page tells the crawl how the server treats the case of
// addresses: an Apache server tells "Page.html" and "page.html" apart, other
// servers are taken to ignore case, so the two links lead to one page.
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/WebPersistenceTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>

namespace
{

class ServerCaseRule : public LoopbackCrawl, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        auto answer = [this](const std::string& body)
        {
            return [this, body](const httplib::Request& request, httplib::Response& response)
            {
                {
                    const std::lock_guard<std::mutex> hold(m_lock);
                    ++m_requests[request.path];
                }
                response.set_header("Server", GetParam());
                response.set_content(body, "text/html");
            };
        };
        m_server.Get().Get(
            "/case/index.html",
            answer("<html><head><title>Home</title></head><body>"
                   "<a href=\"Page.html\">Upper</a> <a href=\"page.html\">Lower</a></body></html>"));
        m_server.Get().Get("/case/Page.html", answer("<html><head><title>Upper</title></head></html>"));
        m_server.Get().Get("/case/page.html", answer("<html><head><title>Lower</title></head></html>"));
        LoopbackCrawl::SetUp();
    }

    std::mutex m_lock;
    std::map<std::string, int> m_requests;
};

TEST_P(ServerCaseRule, HomePageServerDecidesWhetherCaseTellsPagesApart)
{
    const bool apache = std::string(GetParam()).find("Apache") != std::string::npos;
    Crawl("/case/index.html");
    ASSERT_NE(g_theWeb.GetStartSite(), nullptr);
    EXPECT_EQ(g_theWeb.GetStartSite()->m_ignoreCase, !apache);
    EXPECT_EQ(m_requests["/case/Page.html"], 1);
    EXPECT_EQ(m_requests["/case/page.html"], apache ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerCaseRule,
                         ::testing::Values("Apache/2.4.57 (Debian)", "nginx/1.22.1"));

} // namespace
