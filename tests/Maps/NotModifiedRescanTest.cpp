// A rescan of a crawled site whose server answers "304 Not Modified" for a
// page: the page stays as the last crawl left it while the picture the map
// shows for it is still there, and is collected again when it has gone.
#include "../Crawl/CrawlTestSupport.h"
#include "../Crawl/WebPersistenceTestSupport.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Engine/Crawler.h"
#include "Foundation/Text/TextConversion.h"
#include "Maps/SiteMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{

class NotModifiedRescan : public LoopbackCrawl
{
protected:
    void SetUp() override
    {
        // Before the server starts: the page answers 304 while armed.
        m_server.Get().set_pre_routing_handler(
            [this](const httplib::Request& request, httplib::Response& response)
            {
                if (request.path != "/a.html")
                    return httplib::Server::HandlerResponse::Unhandled;
                ++m_requests;
                if (!m_notModified)
                    return httplib::Server::HandlerResponse::Unhandled;
                response.status = 304;
                return httplib::Server::HandlerResponse::Handled;
            });
        LoopbackCrawl::SetUp();
    }

    std::atomic<int> m_requests{0};
    std::atomic<bool> m_notModified{false};
};

TEST_F(NotModifiedRescan, ThePageStaysWhileItsThumbnailFileIsThere)
{
    struct Case
    {
        const char* label;
        bool thumbnailFile; // the picture the map names is on disk
        bool kept;
    };
    const Case cases[] = {
        {"with its thumbnail", true, true},
        {"without its thumbnail", false, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.label);
        m_notModified = false;
        g_theWeb.Clear();
        CSiteMap::SetCurrentMap(nullptr);
        Crawl("/");
        ASSERT_NE(CSiteMap::GetCurrentMap(), nullptr);
        CPage* page = FindStartSitePage(m_server.Url("/a.html"));
        ASSERT_NE(page, nullptr);
        const size_t links = page->m_linksOut.size();
        ASSERT_GT(links, 0u);

        // The page's thumbnail, as the crawl leaves it in the working folder.
        page->SetFlags(PageFlag::ThumbnailTaken | PageFlag::ThumbnailInWorkFolder, true);
        page->m_thumbnail = kThumbnailInFile;
        const fs::path file = m_thumbnails / page->GetThumbnailFileName(false);
        fs::remove(file);
        if (test.thumbnailFile)
            std::ofstream(file, std::ios::binary) << "png";
        EXPECT_EQ(page->HasCurrentMapThumbnailFile(), test.thumbnailFile);

        m_notModified = true;
        m_requests = 0;
        Crawl("/", CrawlCommand::Rescan);
        page = FindStartSitePage(m_server.Url("/a.html"));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(m_requests.load(), 1);
        EXPECT_EQ(page->GetStatus(), 200);
        // Kept, the page has the links of the last crawl; collected again,
        // it has what the answer held: nothing.
        EXPECT_EQ(page->m_linksOut.size(), test.kept ? links : 0u);
    }
}

} // namespace
