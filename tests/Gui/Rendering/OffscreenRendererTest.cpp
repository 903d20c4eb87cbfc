// The off-screen renderer against pages of a loopback server, under a
// private display: thumbnails of the exact size with the page's pixels, the
// document a page's scripts build, a page that never finishes loading, and
// addresses that are never loaded. The tests call the renderer from the
// main thread (an unattended rescan) and from another thread (the scan
// thread), whose waits the main loop serves.
#include "App/MainThread.h"
#include "Foundation/Text/TextConversion.h"
#include "Gui/Rendering/MainLoopCall.h"
#include "Rendering/RenderingArea.h"
#include "Rendering/SiteCookies.h"
#include "Rendering/WebKitThumbnail.h"
#include "Settings/Prefs.h"
#include "Support/TestHome.h"
#include "WebAccess/HttpTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// A red page with a blue block in its top left quarter.
constexpr const char* kColouredPage =
    "<!DOCTYPE html><html><head><title>Colours</title><style>"
    "html, body { margin: 0; background: #ff0000; } #b { width: 512px; height: 384px; background: #0000ff; }"
    "</style></head><body><div id=\"b\"></div></body></html>";

// A page whose scripts build its content: at once, on a timer and in a
// shadow root.
constexpr const char* kScriptedPage =
    "<!DOCTYPE html><html><head><title>Scripted</title></head><body>"
    "<div id=\"host\"></div><p id=\"static\">Downloaded</p><script>"
    "var p = document.createElement('p'); p.id = 'made-by-script'; p.textContent = 'Made';"
    "document.body.appendChild(p); document.head.appendChild(document.createElement('audio'));"
    "document.getElementById('host').attachShadow({mode: 'open'}).innerHTML = '<span "
    "id=\"shadowed\">S</span>';"
    "setTimeout(function () { var q = document.createElement('p'); q.id = 'made-later';"
    " document.body.appendChild(q); }, 50);"
    "</script></body></html>";

// The preferences are one global object shared by the tests of this program, so a value set in one
// test would carry over to the next. An object of this class copies five of them when it is made
// and writes them back when it goes, also when a failed ASSERT ends a test early. A test that
// changes another preference has to add it here.
class PrefsScope
{
public:
    PrefsScope()
        : m_timeout(g_thePrefs.m_pageTimeout.m_value), m_width(g_thePrefs.m_thumbWidth.m_value),
          m_height(g_thePrefs.m_thumbHeight.m_value), m_javaScript(g_thePrefs.m_runJavaScript.m_value),
          m_userAgent(g_thePrefs.m_userAgent.m_value)
    {
    }
    ~PrefsScope()
    {
        g_thePrefs.m_pageTimeout.m_value = m_timeout;
        g_thePrefs.m_thumbWidth.m_value = m_width;
        g_thePrefs.m_thumbHeight.m_value = m_height;
        g_thePrefs.m_runJavaScript.m_value = m_javaScript;
        g_thePrefs.m_userAgent.m_value = m_userAgent;
    }

private:
    int64_t m_timeout, m_width, m_height, m_javaScript, m_userAgent;
};

// Each test gets its own server, home folder and renderer. The scripts setting is written before
// Init; a test that changes it afterwards calls UpdateSettings, while thumbnail sizes and the
// time-out are simply assigned before the call that uses them.
class OffscreenRenderer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Ample for a loopback page on a busy machine; the never-ending page
        // sets its own.
        g_thePrefs.m_pageTimeout.m_value = 60000;
        g_thePrefs.m_runJavaScript.m_value = 1;
        g_thePrefs.m_userAgent.m_value = 0;
        m_server.Get().Get("/colours.html", [](const httplib::Request&, httplib::Response& response)
                           { response.set_content(kColouredPage, "text/html"); });
        m_server.Get().Get("/scripted.html", [](const httplib::Request&, httplib::Response& response)
                           { response.set_content(kScriptedPage, "text/html"); });
        // Sends the start of a page, then nothing until the test ends.
        m_server.Get().Get("/never.html",
                           [this](const httplib::Request&, httplib::Response& response)
                           {
                               // The server calls this provider again and again, with offset
                               // counting the bytes sent so far. The first call sends 27 bytes, so
                               // the second arrives with offset 27 and takes the waiting branch.
                               response.set_chunked_content_provider(
                                   "text/html",
                                   [this](size_t offset, httplib::DataSink& sink)
                                   {
                                       if (offset == 0)
                                       {
                                           const std::string start = "<html><body><p>Still coming";
                                           return sink.write(start.data(), start.size());
                                       }
                                       // This blocks a thread of the server, not the test. The
                                       // predicate is checked before sleeping, so a release that
                                       // came earlier is not missed. Returning false then breaks
                                       // the response off instead of ending it properly.
                                       std::unique_lock hold(m_neverMutex);
                                       m_neverSignal.wait(hold, [this] { return m_release; });
                                       return false;
                                   });
                           });
        m_server.Start();
        m_renderer.Init();
    }
    // The order matters: the view goes first so that no page is still being loaded, then the
    // handler waiting in never.html is let go, and the server is stopped last. A handler left
    // waiting would keep its server thread busy while the server tries to stop.
    void TearDown() override
    {
        m_renderer.ReleaseWebView();
        {
            // The flag changes under the mutex the handler holds while it tests it, so the change
            // cannot fall between that test and the sleep. The block ends before the notification,
            // and the woken thread can take the mutex at once.
            std::lock_guard hold(m_neverMutex);
            m_release = true;
        }
        m_neverSignal.notify_all();
        m_server.Stop();
    }

    // Members are destroyed in reverse order, so the first one, the saved preferences, is put back
    // after the renderer and server are gone. The mutex and the condition go before the server
    // does, which is why TearDown has to end the waiting handler.
    PrefsScope m_prefs;
    TestHome m_home;
    TestHttpServer m_server;
    CWebKitThumbnail m_renderer;
    std::mutex m_neverMutex;
    std::condition_variable m_neverSignal;
    // Guarded by m_neverMutex. It is set once, in TearDown, and not reset, as each test has a
    // fixture object of its own.
    bool m_release = false;
};

// A loopback port that nobody listens on.
int ClosedPort()
{
    // The port in the address stays zero, which asks the system to pick a free one at bind;
    // getsockname then reads back which it was. Since listen is not called, the socket takes no
    // connections even while it is open.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    close(socket);
    // The address holds the port in network byte order. Port 8080 is stored as the bytes 1F 90,
    // which a little-endian machine would read as 36895 without this conversion.
    return ntohs(address.sin_port);
}

// A picture file read back into memory. A file that is missing or cannot be decoded leaves the
// size at 0 x 0 and no pixels, so a test sees the failure as a wrong size.
struct PngImage
{
    int width = 0;
    int height = 0;
    // The colour of each pixel, 0xAARRGGBB.
    std::vector<uint32_t> pixels;

    explicit PngImage(const fs::path& path)
    {
        // Cairo returns a surface object even on failure, one that carries an error status. That
        // is why the status is tested rather than the pointer, and why the destroy below runs in
        // both cases.
        cairo_surface_t* const surface = cairo_image_surface_create_from_png(path.c_str());
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
        {
            width = cairo_image_surface_get_width(surface);
            height = cairo_image_surface_get_height(surface);
            // The data belongs to the surface, so the pixels are copied out before the surface is
            // destroyed.
            const unsigned char* const data = cairo_image_surface_get_data(surface);
            // The stride is the length of a row in bytes and may include padding. The loop
            // therefore finds the start of a row in bytes and counts 32-bit pixels only within the
            // row.
            const int stride = cairo_image_surface_get_stride(surface);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    pixels.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x]);
        }
        cairo_surface_destroy(surface);
    }
    // Pixels lie row after row: in a picture 200 wide, the point (25, 18) is entry 18 * 200 + 25 =
    // 3625. The position is not checked, so the size has to be known to be right first.
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

TEST_F(OffscreenRenderer, ThumbnailHasTheExactSizeAndThePagesPixels)
{
    // One size has the 4:3 shape of the page, the other is narrow, tall and odd in both
    // directions, so rounding and a changed aspect ratio are covered too.
    struct Size
    {
        int width;
        int height;
    };
    for (const Size size : {Size{200, 150}, Size{97, 203}})
    {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        g_thePrefs.m_thumbWidth.m_value = size.width;
        g_thePrefs.m_thumbHeight.m_value = size.height;
        // The width is part of the name, so the second pass cannot pass its checks on the picture
        // left by the first.
        const fs::path path = m_home.Root() / ("thumb-" + std::to_string(size.width) + ".png");
        ASSERT_TRUE(m_renderer.SaveThumbnail(m_server.Url("/colours.html"), Utf8ToOs(path.string())));
        const PngImage image(path);
        // ASSERT rather than EXPECT: with a smaller or empty picture, the pixel checks below would
        // read outside the vector.
        ASSERT_EQ(image.width, size.width);
        ASSERT_EQ(image.height, size.height);
        // The blue block fills the top left quarter of the 1024 x 768 page;
        // the rest is red.
        EXPECT_EQ(image.At(size.width / 8, size.height / 8), 0xFF0000FFu);
        // The points sit at one and seven eighths, well away from the edges of the block, where
        // scaling blends the colours. For 97 x 203 this one is (84, 177) and the next (84, 25),
        // while the block ends near x = 48 and y = 101.
        EXPECT_EQ(image.At(size.width * 7 / 8, size.height * 7 / 8), 0xFFFF0000u);
        EXPECT_EQ(image.At(size.width * 7 / 8, size.height / 8), 0xFFFF0000u);
    }
}

TEST_F(OffscreenRenderer, ThumbnailFromTheScanThread)
{
    g_thePrefs.m_thumbWidth.m_value = 120;
    g_thePrefs.m_thumbHeight.m_value = 90;
    const fs::path path = m_home.Root() / "thread.png";
    // The lambda captures by reference, which is fine because CallOffMainThread joins its thread
    // before it returns.
    const bool made = CallOffMainThread(
        [&] { return m_renderer.SaveThumbnail(m_server.Url("/colours.html"), Utf8ToOs(path.string())); });
    ASSERT_TRUE(made);
    const PngImage image(path);
    EXPECT_EQ(image.width, 120);
    EXPECT_EQ(image.height, 90);
}

// Thumbnails started ahead, as the crawl starts them when pages arrive, are
// rendered side by side and taken by the later call for each page: every
// one has the size asked for, and a page is loaded once for it.
TEST_F(OffscreenRenderer, ThumbnailsStartedAheadAreTakenAtTheirExactSize)
{
    // The handler runs on threads of the server while the test reads the counts on the main
    // thread, so both sides take this mutex.
    std::mutex mutex;
    std::map<std::string, int> requests; // path -> times asked
    // One pattern serves all the numbered pages of this test. The count is kept under the path
    // actually asked for, so "/page3.html" and "/page4.html" are counted apart.
    m_server.Get().Get(R"(/page(\d+)\.html)",
                       [&](const httplib::Request& request, httplib::Response& response)
                       {
                           {
                               std::lock_guard hold(mutex);
                               ++requests[request.path];
                           }
                           response.set_content(kColouredPage, "text/html");
                       });
    g_thePrefs.m_thumbWidth.m_value = 150;
    g_thePrefs.m_thumbHeight.m_value = 110;
    constexpr int kPages = 7;
    const bool allMade = CallOffMainThread(
        [&]
        {
            for (int i = 0; i < kPages; ++i)
                m_renderer.StartThumbnail(m_server.Url("/page" + std::to_string(i) + ".html"));
            // In the loop below the call stands to the left of &&, so a page that fails does not
            // keep the remaining ones from being taken; the result is still false if one of them
            // failed.
            bool made = true;
            // Taken in another order than started.
            for (int i = kPages - 1; i >= 0; --i)
                made = m_renderer.SaveThumbnail(
                           m_server.Url("/page" + std::to_string(i) + ".html"),
                           Utf8ToOs((m_home.Root() / ("ahead" + std::to_string(i) + ".png")).string())) &&
                       made;
            return made;
        });
    ASSERT_TRUE(allMade);
    for (int i = 0; i < kPages; ++i)
    {
        SCOPED_TRACE(i);
        const PngImage image(m_home.Root() / ("ahead" + std::to_string(i) + ".png"));
        EXPECT_EQ(image.width, 150);
        EXPECT_EQ(image.height, 110);
        EXPECT_EQ(image.At(150 / 8, 110 / 8), 0xFF0000FFu);
        EXPECT_EQ(image.At(150 * 7 / 8, 110 * 7 / 8), 0xFFFF0000u);
        std::lock_guard hold(mutex);
        // A count of 1 shows that SaveThumbnail took the picture already started. Had it loaded
        // the page afresh, the count would be 2.
        EXPECT_EQ(requests["/page" + std::to_string(i) + ".html"], 1);
    }

    // Started at one size and taken at another: the size taken.
    m_renderer.StartThumbnail(m_server.Url("/page20.html"));
    // The size changes between the start and the taking, from 150 x 110 to 90 x 200, so a picture
    // kept at the size of the start would fail the checks below.
    g_thePrefs.m_thumbWidth.m_value = 90;
    g_thePrefs.m_thumbHeight.m_value = 200;
    const fs::path resized = m_home.Root() / "resized.png";
    ASSERT_TRUE(CallOffMainThread(
        [&] { return m_renderer.SaveThumbnail(m_server.Url("/page20.html"), Utf8ToOs(resized.string())); }));
    EXPECT_EQ(PngImage(resized).width, 90);
    EXPECT_EQ(PngImage(resized).height, 200);

    // Dropped at the end of a crawl, a started thumbnail is rendered again
    // when asked for.
    m_renderer.StartThumbnail(m_server.Url("/page30.html"));
    m_renderer.DropStartedThumbnails();
    const fs::path again = m_home.Root() / "again.png";
    ASSERT_TRUE(m_renderer.SaveThumbnail(m_server.Url("/page30.html"), Utf8ToOs(again.string())));
    // The size is still the one set for the step before.
    EXPECT_EQ(PngImage(again).width, 90);
}

TEST_F(OffscreenRenderer, SnapshotHoldsWhatTheScriptsMade)
{
    utfstring snapshot;
    // The timer's element needs the wait for the page's scripts.
    ASSERT_TRUE(CallOffMainThread(
        [&] { return m_renderer.GetDomSnapshot(m_server.Url("/scripted.html"), 500, snapshot); }));
    // A backward search from position 0 can match only at the very start, so the snapshot has to
    // begin with the html element, with no doctype in front.
    EXPECT_EQ(snapshot.rfind("<html", 0), 0u) << snapshot;
    EXPECT_NE(snapshot.find("id=\"made-by-script\""), utfstring::npos) << snapshot;
    // This element is added by the page's 50 ms timer, so a snapshot taken right after loading may
    // lack it. The call below that waits 0 therefore looks only for the element made at once.
    EXPECT_NE(snapshot.find("id=\"made-later\""), utfstring::npos) << snapshot;
    EXPECT_NE(snapshot.find("id=\"static\""), utfstring::npos) << snapshot;
    // The shadow root's markup in front of its host's own, the head's audio gone.
    EXPECT_NE(snapshot.find("qvx-shadow-host=\"\""), utfstring::npos) << snapshot;
    // The ordinary serialisation of a document leaves shadow roots out. The span can be found here
    // because the renderer writes the root as an element of its own.
    EXPECT_NE(snapshot.find("<qvx-shadow-root><span id=\"shadowed\">S</span></qvx-shadow-root>"),
              utfstring::npos)
        << snapshot;
    // The page's own script added an audio element to the head, so its absence is the renderer's
    // doing.
    EXPECT_EQ(snapshot.find("<audio"), utfstring::npos) << snapshot;

    // From the main thread too.
    snapshot.clear();
    // Here no helper turns the main loop; the call itself has to keep it going while the page
    // loads.
    ASSERT_TRUE(m_renderer.GetDomSnapshot(m_server.Url("/scripted.html"), 0, snapshot));
    EXPECT_NE(snapshot.find("id=\"made-by-script\""), utfstring::npos) << snapshot;

    // With scripts off the page is what was downloaded: no rendered
    // document, though a thumbnail still.
    g_thePrefs.m_runJavaScript.m_value = 0;
    // The renderer was set up with scripts on, so the changed preference has to be handed to it.
    m_renderer.UpdateSettings();
    snapshot.clear();
    EXPECT_FALSE(m_renderer.GetDomSnapshot(m_server.Url("/scripted.html"), 0, snapshot));
    EXPECT_TRUE(snapshot.empty());
    g_thePrefs.m_thumbWidth.m_value = 64;
    g_thePrefs.m_thumbHeight.m_value = 48;
    EXPECT_TRUE(m_renderer.SaveThumbnail(m_server.Url("/scripted.html"),
                                         Utf8ToOs((m_home.Root() / "no-scripts.png").string())));
}

// A page that builds its content in an animation frame: a view off screen
// never runs one, a view in the main window's rendering area does.
TEST_F(OffscreenRenderer, APageWaitedForRunsItsAnimationFramesInTheRenderingArea)
{
    // The two requests are nested, so the paragraph appears in the second frame; a single frame
    // would not be enough.
    m_server.Get().Get("/frames.html",
                       [](const httplib::Request&, httplib::Response& response)
                       {
                           response.set_content(
                               "<!DOCTYPE html><html><head><title>Frames</title></head><body><script>"
                               "requestAnimationFrame(function () { requestAnimationFrame(function () {"
                               " var p = document.createElement('p'); p.id = 'made-in-frame';"
                               " document.body.appendChild(p); }); });"
                               "</script></body></html>",
                               "text/html");
                       });
    GtkWidget* const window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 320, 240);
    GtkWidget* const overlay = gtk_overlay_new();
    // The label is the child that gives the overlay its content, and the area lies on top of it,
    // as it would over a real window's content.
    gtk_overlay_set_child(GTK_OVERLAY(overlay), gtk_label_new("Main window"));
    GtkWidget* const area = MakeRenderingArea();
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), area);
    gtk_window_set_child(GTK_WINDOW(window), overlay);
    gtk_window_present(GTK_WINDOW(window));
    // Presenting a window only asks for it to be shown; mapping happens as the main loop turns.
    // Without this wait the renderer could be given an area that is not on the display yet.
    RunMainLoopUntil([area] { return gtk_widget_get_mapped(area); });
    {
        // The fixture's renderer was made without a rendering area, so this test builds its own
        // and passes a function that returns the area. The inner block ends its life before the
        // window that holds the area is destroyed.
        CWebKitThumbnail renderer(nullptr, [area] { return area; });
        renderer.Init();
        utfstring snapshot;
        ASSERT_TRUE(CallOffMainThread(
            [&] { return renderer.GetDomSnapshot(m_server.Url("/frames.html"), 1000, snapshot); }));
        EXPECT_NE(snapshot.find("id=\"made-in-frame\""), utfstring::npos) << snapshot;
        // The area stays one pixel, whatever it shows.
        EXPECT_EQ(gtk_widget_get_width(area), 1);
        EXPECT_EQ(gtk_widget_get_height(area), 1);
        renderer.ReleaseWebView();
    }
    // GTK keeps its own reference to a top-level window, so it has to be destroyed explicitly.
    gtk_window_destroy(GTK_WINDOW(window));
}

TEST_F(OffscreenRenderer, PageThatNeverFinishesLoadingEndsAtItsDeadline)
{
    g_thePrefs.m_thumbWidth.m_value = 64;
    g_thePrefs.m_thumbHeight.m_value = 48;
    const fs::path path = m_home.Root() / "never.png";
    // In milliseconds: 1000 plus the two seconds gives the 3000 checked below. Only the lower
    // bound is checked, so a slow machine cannot fail the test.
    g_thePrefs.m_pageTimeout.m_value = 1000;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(CallOffMainThread(
        [&] { return m_renderer.SaveThumbnail(m_server.Url("/never.html"), Utf8ToOs(path.string())); }));
    // Not before the page's time-out plus two seconds.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(3000));
    EXPECT_FALSE(fs::exists(path));
    utfstring snapshot;
    // The same page again, now called on the main thread and for a snapshot: it must fail as well
    // and leave the output empty.
    EXPECT_FALSE(m_renderer.GetDomSnapshot(m_server.Url("/never.html"), 0, snapshot));
    EXPECT_TRUE(snapshot.empty());

    // The view goes on with the next page.
    g_thePrefs.m_pageTimeout.m_value = 60000;
    const fs::path next = m_home.Root() / "next.png";
    // The same renderer is used on purpose, to show that an abandoned load does not disturb the
    // next one. The long time-out is back, as one second could be too short on a busy machine.
    ASSERT_TRUE(m_renderer.SaveThumbnail(m_server.Url("/colours.html"), Utf8ToOs(next.string())));
    EXPECT_EQ(PngImage(next).width, 64);
}

TEST_F(OffscreenRenderer, AddressesThatAreNeverLoaded)
{
    g_thePrefs.m_thumbWidth.m_value = 64;
    g_thePrefs.m_thumbHeight.m_value = 48;
    const fs::path folder = m_home.Root() / "pages";
    // The folder really exists, so the refusal of its file address cannot come from a missing
    // path.
    fs::create_directories(folder);
    for (const std::string& address : {"file://" + folder.string() + "/", std::string("javascript:alert(1)"),
                                       std::string("data:text/html,<p>x"), std::string("not an address")})
    {
        SCOPED_TRACE(address);
        const fs::path path = m_home.Root() / "refused.png";
        EXPECT_FALSE(m_renderer.SaveThumbnail(address, Utf8ToOs(path.string())));
        EXPECT_FALSE(fs::exists(path));
        utfstring snapshot;
        EXPECT_FALSE(m_renderer.GetDomSnapshot(address, 0, snapshot));
    }
    // A server that is not there gives no thumbnail; nothing does once the
    // view is released.
    const fs::path path = m_home.Root() / "missing.png";
    EXPECT_FALSE(m_renderer.SaveThumbnail("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/none.html",
                                          Utf8ToOs(path.string())));
    // TearDown releases the view once more, so a second release has to do no harm.
    m_renderer.ReleaseWebView();
    EXPECT_FALSE(m_renderer.CanShowMimeType("text/html"));
    // This address gives a thumbnail in the tests above, so the failure here comes from the
    // released view and not from the page.
    EXPECT_FALSE(m_renderer.SaveThumbnail(m_server.Url("/colours.html"), Utf8ToOs(path.string())));
    EXPECT_FALSE(fs::exists(path));
}

TEST(SiteCookies, TheHostsOwnAndItsParentDomainsWithALeadingPoint)
{
    auto cookie = [](const char* domain) { return CCookieRecord{domain, "/", "n", "v", false, 0}; };
    const std::vector<CCookieRecord> jar = {
        cookie("www.example.com"),  cookie(".example.com"), cookie("example.com"),
        cookie("shop.example.com"), cookie(".com"),         cookie("10.0.0.1"),
        cookie(".0.0.1"),           cookie(".ample.com")};
    auto domains = [](const std::vector<CCookieRecord>& cookies)
    {
        std::vector<std::string> names;
        for (const CCookieRecord& c : cookies)
            names.push_back(c.m_domain);
        return names;
    };
    // The chosen cookies keep the order they have in the jar.
    EXPECT_EQ(domains(SelectSiteCookies("www.example.com", true, jar)),
              (std::vector<std::string>{"www.example.com", ".example.com", ".com"}));
    // An address host takes only its own.
    EXPECT_EQ(domains(SelectSiteCookies("10.0.0.1", false, jar)), (std::vector<std::string>{"10.0.0.1"}));
    EXPECT_TRUE(SelectSiteCookies("other.test", true, jar).empty());
}

TEST(SiteCookies, AStoredCookieReplacesItsNamesakeAndAnExpiredOneRemovesIt)
{
    auto cookie = [](const char* path, const char* name, const char* value, int64_t expires)
    { return CCookieRecord{"example.com", path, name, value, false, expires}; };
    // Two cookies that differ in path and value but share domain and name, to show that the path
    // is part of what identifies a cookie.
    std::vector<CCookieRecord> jar = {cookie("/", "a", "1", 0), cookie("/shop", "a", "2", 0)};
    // The old cookie is taken out and the new one put at the end, so the jar then holds "2" for
    // /shop followed by "3" for /. The checks by index below rely on this order.
    StoreSiteCookie(jar, cookie("/", "a", "3", 2000), false);
    ASSERT_EQ(jar.size(), 2u);
    EXPECT_EQ(jar[0].m_value, "2");
    EXPECT_EQ(jar[1].m_value, "3");
    StoreSiteCookie(jar, cookie("/", "b", "4", 0), false);
    EXPECT_EQ(jar.size(), 3u);
    // The last argument marks the cookie as expired: its namesake is removed and nothing is added.
    // The empty value differs from the stored "3", so the value plays no part in the match.
    StoreSiteCookie(jar, cookie("/", "a", "", 1), true);
    ASSERT_EQ(jar.size(), 2u);
    EXPECT_EQ(jar[0].m_path, "/shop");
    EXPECT_EQ(jar[1].m_name, "b");
}

TEST_F(OffscreenRenderer, AResponsesCookieJoinsTheSharedStorage)
{
    const std::string address = m_server.Url("/set");
    m_renderer.StoreResponseCookies(address, {{"Content-Language", "en"}});
    EXPECT_TRUE(m_renderer.GetCookiesForUrl(address).empty());
    // The header name is in lower case here and in mixed case further down; both have to be
    // recognised.
    m_renderer.StoreResponseCookies(address, {{"set-cookie", "session=abc; Path=/; HttpOnly"}});
    std::vector<CCookieRecord> stored = m_renderer.GetCookiesForUrl(address);
    ASSERT_EQ(stored.size(), 1u);
    // The header names no domain, so the cookie gets the host of the address, without the server's
    // port.
    EXPECT_EQ(stored[0].m_domain, "127.0.0.1");
    EXPECT_EQ(stored[0].m_name, "session");
    EXPECT_EQ(stored[0].m_value, "abc");
    // A cookie the server ends goes from the storage.
    m_renderer.StoreResponseCookies(address, {{"Set-Cookie", "session=; Path=/; Max-Age=0"}});
    EXPECT_TRUE(m_renderer.GetCookiesForUrl(address).empty());
}

// The fixture makes its renderer without arguments, so there is no view to copy from. The call has
// to report this with false and leave the storage empty.
TEST_F(OffscreenRenderer, CookiesNeedAMainView)
{
    EXPECT_FALSE(m_renderer.CopyCookies(m_server.Url("/")));
    EXPECT_TRUE(m_renderer.GetCookiesForUrl(m_server.Url("/")).empty());
}

} // namespace
