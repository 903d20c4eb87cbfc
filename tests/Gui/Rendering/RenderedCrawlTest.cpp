// A scan of a loopback site through the desktop program's browser control:
// every page gets a thumbnail of the exact size, and the scripted page is
// checked again from the document its scripts built. The scan runs on the
// host's scan thread; the main loop serves the renderer meanwhile.
#include "App/MainThread.h"
#include "Checking/PageCheckWatch.h"
#include "Checking/Validator.h"
#include "Crawl/CrawlTestSupport.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Engine/Crawler.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Gui/Rendering/MainLoopCall.h"
#include "Host/AppScan.h"
#include "Host/HeadlessHost.h"
#include "Maps/SiteMap.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"
#include "WebAccess/HttpTestSupport.h"

#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace
{

// These two links are how the scan finds the other pages. With the start page they make the three
// thumbnails that the first test counts.
constexpr const char* kHome =
    "<!DOCTYPE html><html><head><title>Home</title></head><body>"
    "<p><a href=\"/plain.html\">Plain</a> <a href=\"/scripted.html\">Scripted</a></p>"
    "</body></html>";

// Pages of one colour each, for a site whose thumbnails render side by side.
constexpr int kColouredPages = 9;

// Gives page `number` an opaque colour that no other page shares: red rises by 25 a page, green
// falls by 25, blue stays 0x80. Page 3 has red 75 (0x4B) and green 180 (0xB4), so 0xFF4BB480.
// Numbers up to 10 keep both parts within one byte; 11 would spill red into the alpha bits.
uint32_t PageColour(int number)
{
    // Alpha is the top byte, then red, green and blue, as in cairo's 32-bit pixels, so the test
    // can compare a pixel read from the picture with this value directly.
    return 0xFF000000u | static_cast<uint32_t>(number * 25) << 16 |
           static_cast<uint32_t>(255 - number * 25) << 8 | 0x80u;
}

// The whole window is filled with the page's colour, without a margin, so a pixel from the middle
// of the thumbnail tells which page was drawn.
std::string ColouredPage(int number)
{
    // Six hex digits and the closing null need seven bytes.
    char colour[8];
    // The mask drops the alpha byte, which would make eight digits. The padding matters for page
    // 0: it gives "00ff80", where a bare %x would give "ff80", another colour in CSS.
    std::snprintf(colour, sizeof colour, "%06x", PageColour(number) & 0xFFFFFFu);
    return "<!DOCTYPE html><html><head><title>Colour " + std::to_string(number) +
           "</title><style>html, body { margin: 0; height: 100%; background: #" + colour +
           "; }</style></head><body></body></html>";
}
constexpr const char* kPlain =
    "<!DOCTYPE html><html><head><title>Plain</title></head><body><p>Only text.</p></body></html>";
// The id stands in the download only as script text. An element with that id exists only in a
// document whose script has run, which is what the test searches for.
constexpr const char* kScripted =
    "<!DOCTYPE html><html><head><title>Scripted</title></head><body><p>Before</p>"
    "<script>var p = document.createElement('p'); p.id = 'made-by-script';"
    "p.textContent = 'Made'; document.body.appendChild(p);</script></body></html>";

// Gives each test an empty web, a headless host, its own temporary folder and a loopback server.
// The settings changed here are global to the process, so SetUp saves the old values and TearDown
// writes them back.
class RenderedCrawl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_theWeb.Clear();
        CrawlerHostState.store(kHostIdle);
        m_host.Install();
        m_settings.SetTempFolder(m_home.Root() / "tmp");
        m_settings.SetTimeout(60000);
        m_savedResources = g_thePrefs.m_tmpResourceDir;
        // The closing slash is needed: the tests append the page's id and ".png" straight to this
        // text to find a thumbnail.
        g_thePrefs.m_tmpResourceDir = Utf8ToOs((m_home.Root() / "tmp" / "thumbnails").string() + "/");
        fs::create_directories(m_home.Root() / "tmp" / "thumbnails");
        // TearDown restores these by position, so a setting added here needs the same place in its
        // list of indices.
        m_saved = {g_thePrefs.m_pageDelay.m_value,     g_thePrefs.m_useJavaScript.m_value,
                   g_thePrefs.m_runJavaScript.m_value, g_thePrefs.m_thumbWidth.m_value,
                   g_thePrefs.m_thumbHeight.m_value,   g_thePrefs.m_domReadyDelay.m_value};
        g_thePrefs.m_pageDelay.m_value = 0;
        g_thePrefs.m_useJavaScript.m_value = 2;
        g_thePrefs.m_runJavaScript.m_value = 1;
        // The tests compare the picture files with this size, and the colour test reads its pixel
        // at column 80 of row 60, the middle of 160 by 120. Change them together.
        g_thePrefs.m_thumbWidth.m_value = 160;
        g_thePrefs.m_thumbHeight.m_value = 120;
        g_thePrefs.m_domReadyDelay.m_value = 0;
        // The plain page answers "304 Not Modified" to the first request
        // after the test arms it.
        m_server.Get().set_pre_routing_handler(
            [this](const httplib::Request& request, httplib::Response& response)
            {
                // Unhandled passes the request on to the page handlers registered below.
                if (request.path != "/plain.html")
                    return httplib::Server::HandlerResponse::Unhandled;
                // Counted before the choice of answer, so a 304 and a full page both count as one
                // request.
                ++m_plainRequests;
                // Reads and disarms in one atomic step: of two requests arriving together, only
                // one can get the 304.
                if (m_notModifiedLeft.exchange(0) == 0)
                    return httplib::Server::HandlerResponse::Unhandled;
                response.status = 304;
                response.set_header("Content-Type", "text/html");
                return httplib::Server::HandlerResponse::Handled;
            });
        // The lambda copies the pointer, not the map's entry. The temporary map is gone after the
        // loop, but the page texts are constants and stay.
        for (const auto& [path, page] : std::map<std::string, const char*>{
                 {"/", kHome}, {"/plain.html", kPlain}, {"/scripted.html", kScripted}})
            m_server.Get().Get(path, [page](const httplib::Request&, httplib::Response& response)
                               { response.set_content(page, "text/html"); });
        m_server.Get().Get("/colours/",
                           [](const httplib::Request&, httplib::Response& response)
                           {
                               std::string home =
                                   "<!DOCTYPE html><html><head><title>Colours</title></head><body>";
                               for (int i = 0; i < kColouredPages; ++i)
                                   home += "<a href=\"/colours/c" + std::to_string(i) + ".html\">" +
                                           std::to_string(i) + "</a> ";
                               response.set_content(home + "</body></html>", "text/html");
                           });
        // The digits in the path pick the page: "/colours/c4.html" is answered with
        // ColouredPage(4).
        m_server.Get().Get(R"(/colours/c(\d+)\.html)",
                           [](const httplib::Request& request, httplib::Response& response) {
                               response.set_content(ColouredPage(std::stoi(request.matches[1])), "text/html");
                           });
        // Started after the handlers are registered, so no request can arrive before its page
        // exists.
        m_server.Start();
    }
    void TearDown() override
    {
        // Stopped before the rest is taken down, as its handlers run on the server's threads and
        // use this fixture's counters.
        m_server.Stop();
        CSiteMap::SetCurrentMap(nullptr);
        g_theWeb.Clear();
        g_thePrefs.m_pageDelay.m_value = m_saved[0];
        g_thePrefs.m_useJavaScript.m_value = m_saved[1];
        g_thePrefs.m_runJavaScript.m_value = m_saved[2];
        g_thePrefs.m_thumbWidth.m_value = m_saved[3];
        g_thePrefs.m_thumbHeight.m_value = m_saved[4];
        g_thePrefs.m_domReadyDelay.m_value = m_saved[5];
        g_thePrefs.m_tmpResourceDir = m_savedResources;
        CrawlerHostState.store(kHostUninitialised);
    }

    // Runs one scan to its end while the main loop turns.
    void Scan(const std::string& path)
    {
        AppStartScan(m_server.Url(path), CHostSink::kEntireSiteTitle, nullptr);
        // The wait is moved to another thread because the renderer is served by the main loop.
        // Waiting here would stop that loop while the scan still needs pictures from it, and
        // neither could go on.
        CallOffMainThread(
            []
            {
                AppWaitForScans();
                return true;
            });
    }

    // Rescans the current document on a thread of its own.
    void Rescan(const std::string& path)
    {
        CallOffMainThread(
            [this, path]
            {
                // This crawl is called directly instead of through AppStartScan, so the mapping
                // state is set by hand before it begins.
                AppSetStateMapping();
                CCrawler(m_server.Url(path)).Crawl(CrawlCommand::Rescan, false);
                return true;
            });
    }

    // Atomic because the server's threads change them while the test reads and sets them. Declared
    // before the server, so they are destroyed after it.
    std::atomic<int> m_plainRequests{0};
    // Any value but 0 arms one 304 for the plain page; the request that takes it sets this back to
    // 0.
    std::atomic<int> m_notModifiedLeft{0};
    TestHome m_home;
    CHeadlessHost m_host;
    ClientSettings m_settings;
    TestHttpServer m_server;
    std::vector<int64_t> m_saved;
    OsString m_savedResources;
};

// The watch notes the outcome of each page check during the scan; the picture files and the notes
// are examined once the scan has ended.
TEST_F(RenderedCrawl, EveryPageGetsItsThumbnailAndTheScriptedPageItsRenderedDocument)
{
    std::mutex mutex;
    std::map<std::string, bool> reparsed;     // address -> checked again from the rendered document
    std::map<std::string, bool> madeByScript; // address -> the copy holds the script's element
    // Set up before the scan starts, so that no check is missed. The mutex guards both maps, since
    // the checks happen while the scan runs off this thread.
    CPageCheckWatch watch(
        [&](const CValidator& validator)
        {
            CPage* const page = validator.GetPage();
            if (!page)
                return;
            std::lock_guard hold(mutex);
            const std::string address = page->Url();
            // A later check of the same address overwrites the earlier one, so the scripted page
            // ends with the result of its second pass, made from the rendered document.
            reparsed[address] = validator.GetScriptedPassFlag() != 0;
            madeByScript[address] =
                !validator.GetDocument().SelectSingleNode(L"//p[@id='made-by-script']").IsEmpty();
        });
    Scan("/");

    std::map<std::string, fs::path> thumbnails;
    for (const auto& site : g_theWeb.GetSites())
        for (CPage* page : site->GetPages())
            if (page->GetStatus() == 200)
            {
                EXPECT_EQ(page->m_thumbnail, kThumbnailInFile) << page->Url();
                // A thumbnail's file is named after the page's id, so page 7 has "7.png" in the
                // thumbnail folder.
                thumbnails[page->Url()] =
                    OsToUtf8(g_thePrefs.m_tmpResourceDir) + std::to_string(page->m_id) + ".png";
            }
    // Stops here on a wrong count, because the loop below would pass without checking anything if
    // the map were empty.
    ASSERT_EQ(thumbnails.size(), 3u);
    for (const auto& [address, path] : thumbnails)
    {
        // For a file it cannot read, cairo returns an error surface rather than null. The size
        // calls then give 0, and the surface is still released below.
        cairo_surface_t* const image = cairo_image_surface_create_from_png(path.c_str());
        EXPECT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << address;
        EXPECT_EQ(cairo_image_surface_get_width(image), 160) << address;
        EXPECT_EQ(cairo_image_surface_get_height(image), 120) << address;
        cairo_surface_destroy(image);
    }
    std::lock_guard hold(mutex);
    const std::string scripted = m_server.Url("/scripted.html");
    // An address that was never checked reads as false through the map's operator, so a missed
    // scripted page fails here too.
    EXPECT_TRUE(reparsed[scripted]);
    EXPECT_TRUE(madeByScript[scripted]);
    // A page without scripts keeps its downloaded copy.
    EXPECT_FALSE(reparsed[m_server.Url("/plain.html")]);
}

// The thumbnails of a site's pages render side by side while the crawl goes
// on: each page's file has the exact size and that page's own colour.
TEST_F(RenderedCrawl, ThumbnailsRenderedSideBySideEachShowTheirOwnPage)
{
    Scan("/colours/");
    int pictured = 0;
    for (const auto& site : g_theWeb.GetSites())
        for (CPage* page : site->GetPages())
        {
            const std::string address = page->Url();
            // Only the coloured pages match; the page that lists them ends at "/colours/" and is
            // skipped.
            const size_t name = address.find("/colours/c");
            if (name == std::string::npos)
                continue;
            SCOPED_TRACE(address);
            ++pictured;
            EXPECT_EQ(page->GetStatus(), 200);
            EXPECT_EQ(page->m_thumbnail, kThumbnailInFile);
            // "/colours/c" is ten characters long, so the text left for c4.html is "4.html", and
            // stoi stops at the dot with 4.
            const int number = std::stoi(address.substr(name + 10));
            const std::string path =
                OsToUtf8(g_thePrefs.m_tmpResourceDir) + std::to_string(page->m_id) + ".png";
            cairo_surface_t* const image = cairo_image_surface_create_from_png(path.c_str());
            ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
            EXPECT_EQ(cairo_image_surface_get_width(image), 160);
            EXPECT_EQ(cairo_image_surface_get_height(image), 120);
            // cairo asks for a flush before a surface's pixels are read directly.
            cairo_surface_flush(image);
            // The stride is in bytes and may exceed the width of the pixels, so row 60 is found on
            // the byte pointer before the cast to 32-bit pixels.
            const auto* const row = reinterpret_cast<const uint32_t*>(
                cairo_image_surface_get_data(image) + 60 * cairo_image_surface_get_stride(image));
            EXPECT_EQ(row[80], PageColour(number)) << std::hex << row[80];
            cairo_surface_destroy(image);
        }
    // Catches pages that the scan never reached, which the loop above could not notice.
    EXPECT_EQ(pictured, kColouredPages);
}

// The site is scanned once and then rescanned twice, with the plain page's first request answered
// 304 each time. The number of requests shows whether the renderer loaded the page as well.
TEST_F(RenderedCrawl, ARescanAnsweredNotModifiedLoadsThePageAgainOnlyWhenItsThumbnailHasGone)
{
    Scan("/");
    CPage* const plain = FindStartSitePage(m_server.Url("/plain.html"));
    ASSERT_NE(plain, nullptr);
    const fs::path thumbnail = OsToUtf8(g_thePrefs.m_tmpResourceDir) + std::to_string(plain->m_id) + ".png";
    ASSERT_TRUE(fs::is_regular_file(thumbnail));
    // The answer has no body: the renderer is asked only when the page's
    // empty copy may be shown.
    const int64_t sniffing = g_thePrefs.m_useContentSniffing.m_value;
    g_thePrefs.m_useContentSniffing.m_value = 0;
    // The order matters: the first round needs the picture left by the scan, the second deletes
    // it.
    for (const bool fileThere : {true, false})
    {
        SCOPED_TRACE(fileThere ? "thumbnail there" : "thumbnail gone");
        if (!fileThere)
            fs::remove(thumbnail);
        // Clears the count of the earlier scan or round, so only this rescan's requests are
        // compared.
        m_plainRequests = 0;
        m_notModifiedLeft = 1;
        Rescan("/");
        // The rescan must keep the same page object. Its id, and with it the thumbnail's path
        // worked out above, then still holds.
        ASSERT_EQ(FindStartSitePage(m_server.Url("/plain.html")), plain);
        // The 304 is not stored as the page's status: the page keeps the 200 of its download.
        EXPECT_EQ(plain->GetStatus(), 200);
        // Kept, the page is asked for once (304); without its picture the
        // renderer loads it again and draws a new one.
        EXPECT_EQ(m_plainRequests.load(), fileThere ? 1 : 2);
        EXPECT_TRUE(fs::is_regular_file(thumbnail));
    }
    g_thePrefs.m_useContentSniffing.m_value = sniffing;
}

} // namespace
