// Building the page tree of a large crawl: a site of 20,000 pages in
// folders of 50, each page linking to its folder page, to ten pages of its
// own folder and to the next folder page, with every fifth link a menu link.
// Reports the time of a new tree and of an update after a re-check.
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/PageTree.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kPages = 20000;
constexpr int kFolderSize = 50;
constexpr int kLinksPerPage = 10;

std::string Address(int folder, int page)
{
    return "http://bench.example/f" + std::to_string(folder) + "/" +
           (page < 0 ? "" : "p" + std::to_string(page) + ".html");
}

// Builds the site once; the web keeps it until the process ends.
void MakeSite()
{
    static std::unique_ptr<CLink> start;
    if (start)
        return;
    g_theWeb.Clear();
    start = std::make_unique<CLink>(nullptr, "http://bench.example/", CLink::typeLink);
    CSite* site = g_theWeb.AddSite(*start);
    CPage* home = site->AddPage(*start);
    const int folders = kPages / kFolderSize;
    auto link = [&](CPage* from, const std::string& to, bool menu)
    {
        auto* out = new CLink(from, to.c_str(), CLink::typeLink);
        out->SetFlag(CLink::flagMenu, menu);
        from->m_linksOut.push_back(std::unique_ptr<CLink>(out));
        return site->AddPage(*out);
    };
    std::vector<CPage*> folderPages;
    for (int f = 0; f < folders; ++f)
        folderPages.push_back(link(home, Address(f, -1), true));
    for (int f = 0; f < folders; ++f)
    {
        for (int p = 0; p < kFolderSize; ++p)
        {
            CPage* page = link(folderPages[f], Address(f, p), false);
            (void)page;
        }
        for (int p = 0; p < kFolderSize; ++p)
        {
            CPage* page = g_theWeb.FindPage(CLink(nullptr, Address(f, p).c_str(), CLink::typeLink));
            if (!page)
                continue;
            link(page, Address(f, -1), false);
            for (int i = 1; i <= kLinksPerPage; ++i)
                link(page, Address(f, (p + i * 7) % kFolderSize), i % 5 == 0);
            link(page, Address((f + 1) % folders, -1), false);
        }
    }
}

void BM_NewTree(benchmark::State& state)
{
    MakeSite();
    for (auto _ : state)
    {
        CTreeWebStruct tree;
        BuildPageTree(tree, false);
    }
    state.counters["pages"] = static_cast<double>(g_theWeb.GetStartSite()->GetPageCount());
}
BENCHMARK(BM_NewTree)->Unit(benchmark::kMillisecond);

void BM_UpdateTree(benchmark::State& state)
{
    MakeSite();
    CTreeWebStruct tree;
    BuildPageTree(tree, false);
    for (auto _ : state)
        BuildPageTree(tree, true);
}
BENCHMARK(BM_UpdateTree)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
