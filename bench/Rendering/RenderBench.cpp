// The off-screen renderer's cost per page: loading a loopback page in a
// hidden view and drawing its thumbnail (with the PNG file), on the main
// thread and from another thread as the scan thread asks, thumbnails
// started ahead as a crawl starts them, and loading a page again for its
// rendered document; then the parts of a thumbnail (load, drawing at full
// and at thumbnail size, scaling, PNG file). Needs a display; run it as
//   tests/Gui/run-gui-test.sh build/bench/RenderBench /tmp/shots bench
#include "App/MainThread.h"
#include "Drawing/BitmapFile.h"
#include "Foundation/Text/TextConversion.h"
#include "Gui/Rendering/MainLoopCall.h"
#include "Rendering/WebKitThumbnail.h"
#include "Settings/Prefs.h"
#include "Support/TestHome.h"
#include "WebAccess/HttpTestSupport.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace
{

// A page of some weight: a styled list of links and a script that adds to it.
std::string BenchPage(int number)
{
    std::string page = "<!DOCTYPE html><html><head><title>Page " + std::to_string(number) +
                       "</title><style>li { color: #333; font: 14px sans-serif; } .n { background: #eef; }"
                       "</style></head><body><h1>Page " +
                       std::to_string(number) + "</h1><ul>";
    for (int i = 0; i < 200; ++i)
        page += "<li class=\"n\"><a href=\"/p" + std::to_string(i) + ".html\">Link " + std::to_string(i) +
                "</a></li>";
    page += "</ul><script>var p = document.createElement('p'); p.textContent = 'Made';"
            "document.body.appendChild(p);</script></body></html>";
    return page;
}

struct RenderFixture
{
    RenderFixture()
    {
        g_thePrefs.m_pageTimeout.m_value = 10000;
        g_thePrefs.m_runJavaScript.m_value = 1;
        g_thePrefs.m_thumbWidth.m_value = 200;
        g_thePrefs.m_thumbHeight.m_value = 150;
        server.Get().Get(R"(/p(\d+)\.html)", [](const httplib::Request& request, httplib::Response& response)
                         { response.set_content(BenchPage(std::stoi(request.matches[1])), "text/html"); });
        server.Start();
        renderer.Init();
        utfstring document;
        renderer.GetDomSnapshot(server.Url("/p0.html"), 0, document);
        parts.CreateView();
        // The web processes start with the first page: not a page's cost.
        // Every view for thumbnails starts with one.
        for (int i = 0; i < static_cast<int>(CThumbnailRenderer::kViews); ++i)
            renderer.StartThumbnail(server.Url("/p" + std::to_string(i) + ".html"));
        for (int i = 0; i < static_cast<int>(CThumbnailRenderer::kViews); ++i)
            renderer.RenderAddress(server.Url("/p" + std::to_string(i) + ".html"), 200, 150);
        parts.LoadURL(server.Url("/p0.html"));
    }
    ~RenderFixture()
    {
        parts.ReleaseView();
        renderer.ReleaseWebView();
    }

    TestHome home;
    TestHttpServer server;
    CWebKitThumbnail renderer;
    // A view of its own for the parts of a thumbnail.
    CCreateHTMLImage parts;
};

RenderFixture& Fixture()
{
    static RenderFixture fixture;
    return fixture;
}

void BM_ThumbnailPerPage(benchmark::State& state)
{
    RenderFixture& fixture = Fixture();
    const OsString path = Utf8ToOs((fixture.home.Root() / "thumb.png").string());
    int page = 0;
    for (auto _ : state)
        if (!fixture.renderer.SaveThumbnail(fixture.server.Url("/p" + std::to_string(page++ % 50) + ".html"),
                                            path))
            state.SkipWithError("no thumbnail");
}
BENCHMARK(BM_ThumbnailPerPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// Thumbnails as a crawl takes them: each started as its page arrives, taken
// later by the scan thread; the views render side by side meanwhile. The
// time per page is what the crawl waits for, with its pages in batches of 8.
void BM_ThumbnailsStartedAhead(benchmark::State& state)
{
    RenderFixture& fixture = Fixture();
    const OsString path = Utf8ToOs((fixture.home.Root() / "ahead.png").string());
    constexpr int kBatch = 8;
    int page = 0;
    for (auto _ : state)
    {
        const bool made = CallOffMainThread(
            [&]
            {
                std::vector<std::string> addresses;
                for (int i = 0; i < kBatch; ++i)
                    addresses.push_back(fixture.server.Url("/p" + std::to_string(page++ % 50) + ".html"));
                for (const std::string& address : addresses)
                    fixture.renderer.StartThumbnail(address);
                bool all = true;
                for (const std::string& address : addresses)
                    all = fixture.renderer.SaveThumbnail(address, path) && all;
                return all;
            });
        if (!made)
            state.SkipWithError("no thumbnail");
    }
    // Seconds per page.
    state.counters["per_page"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kBatch),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ThumbnailsStartedAhead)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same asked from another thread, as the scan thread asks: the work goes
// to the main loop and back.
void BM_ThumbnailFromAnotherThread(benchmark::State& state)
{
    RenderFixture& fixture = Fixture();
    const OsString path = Utf8ToOs((fixture.home.Root() / "thumb.png").string());
    int page = 0;
    for (auto _ : state)
    {
        const std::string address = fixture.server.Url("/p" + std::to_string(page++ % 50) + ".html");
        if (!CallOffMainThread([&] { return fixture.renderer.SaveThumbnail(address, path); }))
            state.SkipWithError("no thumbnail");
    }
}
BENCHMARK(BM_ThumbnailFromAnotherThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderedDocumentPerPage(benchmark::State& state)
{
    RenderFixture& fixture = Fixture();
    int page = 0;
    for (auto _ : state)
    {
        utfstring snapshot;
        if (!fixture.renderer.GetDomSnapshot(fixture.server.Url("/p" + std::to_string(page++ % 50) + ".html"),
                                             0, snapshot))
            state.SkipWithError("no document");
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(BM_RenderedDocumentPerPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts of a thumbnail: the load alone, the drawing of a loaded page
// and the PNG file of the drawing.
void BM_LoadPerPage(benchmark::State& state)
{
    RenderFixture& fixture = Fixture();
    int page = 0;
    for (auto _ : state)
        if (!fixture.parts.LoadURL(fixture.server.Url("/p" + std::to_string(page++ % 50) + ".html")))
            state.SkipWithError("no load");
}
BENCHMARK(BM_LoadPerPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts' view drawn at the size: a thumbnail's, or the page's own.
void DrawPartsAt(RenderFixture& fixture, int width, int height)
{
    fixture.parts.WithView([width, height](OffscreenWebView& view)
                           { view.DrawAtThumbnailSize(width, height); });
}

// The drawing of a loaded page into a 200 x 150 thumbnail: drawn at full
// size and scaled (0), or drawn at the thumbnail's size (1).
void BM_DrawLoadedPage(benchmark::State& state)
{
    RenderFixture& fixture = Fixture();
    DrawPartsAt(fixture, state.range(0) != 0 ? 200 : OffscreenWebView::kPageWidth,
                state.range(0) != 0 ? 150 : OffscreenWebView::kPageHeight);
    if (!fixture.parts.LoadURL(fixture.server.Url("/p0.html")))
        state.SkipWithError("no load");
    for (auto _ : state)
        if (!fixture.parts.RenderThumbnail(200, 150))
            state.SkipWithError("no image");
    DrawPartsAt(fixture, OffscreenWebView::kPageWidth, OffscreenWebView::kPageHeight);
}
BENCHMARK(BM_DrawLoadedPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A thumbnail's load and drawing in one view, as the renderer makes it:
// drawn at full size and scaled (0, as before), or at the thumbnail's size.
void BM_LoadAndDrawPage(benchmark::State& state)
{
    RenderFixture& fixture = Fixture();
    DrawPartsAt(fixture, state.range(0) != 0 ? 200 : OffscreenWebView::kPageWidth,
                state.range(0) != 0 ? 150 : OffscreenWebView::kPageHeight);
    int page = 0;
    for (auto _ : state)
        if (!fixture.parts.LoadURL(fixture.server.Url("/p" + std::to_string(page++ % 50) + ".html")) ||
            !fixture.parts.RenderThumbnail(200, 150))
            state.SkipWithError("no image");
    DrawPartsAt(fixture, OffscreenWebView::kPageWidth, OffscreenWebView::kPageHeight);
}
BENCHMARK(BM_LoadAndDrawPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScaleAPageToTheThumbnail(benchmark::State& state)
{
    OffscreenWebView::Image page(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, OffscreenWebView::kPageWidth,
                                                            OffscreenWebView::kPageHeight),
                                 cairo_surface_destroy);
    // A drawn page: a fresh surface is known to be clear and not scaled.
    cairo_t* const cr = cairo_create(page.get());
    for (int line = 0; line < OffscreenWebView::kPageHeight; line += 3)
    {
        cairo_set_source_rgb(cr, (line % 7) / 7.0, (line % 5) / 5.0, 0.5);
        cairo_rectangle(cr, line % 11, line, OffscreenWebView::kPageWidth - 2 * (line % 11), 2);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    for (auto _ : state)
        benchmark::DoNotOptimize(ScaleImage(page.get(), 200, 150));
}
BENCHMARK(BM_ScaleAPageToTheThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

// A thumbnail of a loaded page; none when there is none.
OffscreenWebView::Image DrawnThumbnail(RenderFixture& fixture)
{
    if (!fixture.parts.LoadURL(fixture.server.Url("/p0.html")))
        return OffscreenWebView::Image(nullptr, cairo_surface_destroy);
    return fixture.parts.RenderThumbnail(200, 150);
}

void BM_PngFileOfADrawing(benchmark::State& state)
{
    RenderFixture& fixture = Fixture();
    const OffscreenWebView::Image image = DrawnThumbnail(fixture);
    if (!image)
        state.SkipWithError("no image");
    const OsString path = Utf8ToOs((fixture.home.Root() / "part.png").string());
    for (auto _ : state)
        if (image)
            CPngFile(image.get()).Save(path);
}
BENCHMARK(BM_PngFileOfADrawing)->Unit(benchmark::kMillisecond)->UseRealTime();

// The thumbnail's own file: the same without waiting for the disk.
void BM_ThumbnailFileOfADrawing(benchmark::State& state)
{
    RenderFixture& fixture = Fixture();
    const OffscreenWebView::Image image = DrawnThumbnail(fixture);
    const OsString path = Utf8ToOs((fixture.home.Root() / "part.png").string());
    for (auto _ : state)
        if (!image || !WriteThumbnailFile(image.get(), path))
            state.SkipWithError("no file");
}
BENCHMARK(BM_ThumbnailFileOfADrawing)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    gtk_init();
    RecordMainThread();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
