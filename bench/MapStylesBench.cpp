// Crawls a site (within the start address's folder) and draws it in every
// drawn map style, printing per style the drawing time (layout and SVG
// drawing, the fastest of several runs) and the size of the SVG drawing.
//
//     MapStylesBench <start address> [--pages N] [--runs N] [--user-settings]
//
// bench/map-styles.sh serves Debian's PostgreSQL manual on 127.0.0.1 and
// runs it on that. Not a Google Benchmark: the crawl is one long run, done
// once before the drawings are measured.
#include "BenchCrawlSupport.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Engine/Crawler.h"
#include "Maps/ImageMap.h"
#include "Maps/MapStyle.h"
#include "Maps/SiteMap.h"
#include "Settings/Prefs.h"

#include <algorithm>
#include <chrono>
#include <memory>

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: MapStylesBench <start address> [--pages N] [--runs N] [--user-settings]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string start = argv[1];
    int runs = 3;
    g_thePrefs.m_useJavaScript.m_value = 0;
    g_thePrefs.m_pageDelay.m_value = 0;
    for (int i = 2; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--user-settings")
            continue;
        if (i + 1 >= argc)
            return Usage();
        if (option == "--pages")
            g_thePrefs.m_maxPageCount.m_value = std::atoll(argv[++i]);
        else if (option == "--runs")
            runs = std::max(1, std::atoi(argv[++i]));
        else
            return Usage();
    }

    CBenchHost host;
    AppSetStateMapping();
    CCrawler(start).Crawl(CrawlCommand::Scoped, false);
    CSiteMap::SetCurrentMap(nullptr);
    const long pages = static_cast<long>(g_theWeb.CountPagesAtDepth(-1));
    std::printf("pages\t%ld\n", pages);
    if (pages == 0)
        return 1;
    g_theWeb.LoadStatusImages();

    std::printf("style\tdraw ms\tSVG bytes\twidth x height\n");
    for (const int number : {0, 1, 2, 4, 6})
    {
        double fastest = 0;
        size_t bytes = 0;
        RECT bounds{};
        OsString key;
        for (int run = 0; run < runs; ++run)
        {
            std::unique_ptr<CSiteMap> map = CSiteMap::NewMap(CMapStyle::NewStyle(number, nullptr));
            key = map->GetStyle()->GetStyleKey();
            const auto began = std::chrono::steady_clock::now();
            map->Create();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
            fastest = run == 0 ? ms : std::min(fastest, ms);
            utfstring svg;
            if (const auto* drawn = dynamic_cast<const CImageMap*>(map.get()))
                drawn->GetSvgDocument().GetXml(svg);
            bytes = svg.size();
            bounds = map->GetDrawingBounds();
        }
        std::printf("%ls\t%.1f\t%zu\t%ld x %ld\n", key.c_str(), fastest, bytes,
                    static_cast<long>(bounds.right), static_cast<long>(bounds.bottom));
    }
    std::printf("peak memory\t%ld KB\n", PeakResidentKb());
    g_theWeb.Clear();
    return 0;
}
