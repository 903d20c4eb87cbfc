// Imports CSV map data into a web of many pages: per row, the address is
// resolved against the home page and looked up, and the page's data XML is
// built, in each of the two passes.
#include "Crawl/CsvImport.h"
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Text/TextConversion.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{

// Each size given to Arg() runs this function separately, so the web and the CSV file are built
// anew for it, outside the timed loop.
void BM_ImportMapData(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    g_theWeb.Clear();
    auto start = std::make_unique<CLink>(nullptr, "http://www.example.com/", CLink::typeLink);
    CSite* site = g_theWeb.AddSite(*start);
    CPage* home = site->AddPage(*start);
    for (int i = 0; i < pages; ++i)
    {
        // home->m_linksOut takes ownership on the next line; the raw pointer stays valid, so
        // AddPage can still use the link.
        auto* link = new CLink(home, ("/page" + std::to_string(i) + ".html").c_str(), CLink::typeLink);
        home->m_linksOut.push_back(std::unique_ptr<CLink>(link));
        site->AddPage(*link);
    }

    std::string path = (std::filesystem::temp_directory_path() / "quorv-csv-bench-XXXXXX.csv").string();
    // The 4 is the length of ".csv", which mkstemps leaves in place while it fills in the six X's
    // before it.
    const int fd = mkstemps(path.data(), 4);
    if (fd < 0)
    {
        state.SkipWithError("no temporary file");
        return;
    }
    close(fd);
    {
        // The block closes the stream, so every row is on disk before the import reads it.
        std::ofstream file(path, std::ios::binary);
        file << "URL,Visits,Score,Short_Title,Note\r\n";
        // For i = 143 the row is /page143.html,1,"43.5",Page 143,"a note, with a comma", since 143
        // * 7 % 1000 is 1; the quotes keep the note's comma inside one field.
        for (int i = 0; i < pages; ++i)
            file << "/page" << i << ".html," << (i * 7 % 1000) << ",\"" << (i % 100) << ".5\",Page " << i
                 << ",\"a note, with a comma\"\r\n";
    }

    const OsString widePath = Utf8ToOs(path);
    int count = 0;
    for (auto _ : state)
    {
        // Overwritten by each pass, so rows_matched is the last import's result and not a sum.
        count = ImportMapData(widePath, kImportMapDataClear, CsvNumberFormat());
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * pages);
    state.counters["rows_matched"] = count;

    std::remove(path.c_str());
    // The web is cleared while the link that its site and home page were made from still exists.
    g_theWeb.Clear();
    start.reset();
}

} // namespace

BENCHMARK(BM_ImportMapData)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
