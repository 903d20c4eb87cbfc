// The off-screen renderer's cost per page: loading a loopback page in the
// hidden view and drawing its thumbnail (with the PNG file), and loading it
// again for its rendered document. Needs a display; run it as
//   tests/Gui/run-gui-test.sh build/bench/RenderBench /tmp/shots bench
#include "App/MainThread.h"
#include "Foundation/Text/TextConversion.h"
#include "Rendering/WebKitThumbnail.h"
#include "Settings/Prefs.h"
#include "Support/TestHome.h"
#include "WebAccess/HttpTestSupport.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <string>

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
    }
    ~RenderFixture() { renderer.ReleaseWebView(); }

    TestHome home;
    TestHttpServer server;
    CWebKitThumbnail renderer;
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
