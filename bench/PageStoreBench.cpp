// Saving and opening a large crawl: a site of 10,000 pages in folders of 50,
// each page with eleven links out, a few issues and meta entries, saved as
// the whole web the way a document holds it and opened back into the web.
// Reports the time per save and per open and the document's size.
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/PageTree.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Archive/ArchiveHeader.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kPages = 10000;
constexpr int kFolderSize = 50;

std::string Address(int folder, int page)
{
    return "http://bench.example/f" + std::to_string(folder) + "/" +
           (page < 0 ? "" : "p" + std::to_string(page) + ".html");
}

// The crawl, made once; an open replaces it with the one read, alike.
void MakeSite()
{
    if (g_theWeb.GetStartSite())
        return;
    g_theWeb.Clear();
    // The start link belongs to the web.
    CLink* start =
        g_theWeb.AdoptStartLink(std::make_unique<CLink>(nullptr, "http://bench.example/", CLink::typeLink));
    CSite* site = g_theWeb.AddSite(*start);
    CPage* home = site->AddPage(*start);
    auto link = [&](CPage* from, const std::string& to)
    {
        auto* out = new CLink(from, to.c_str(), CLink::typeLink);
        from->m_linksOut.push_back(std::unique_ptr<CLink>(out));
        return site->AddPage(*out);
    };
    const int folders = kPages / kFolderSize;
    for (int f = 0; f < folders; ++f)
    {
        CPage* folder = link(home, Address(f, -1));
        for (int p = 0; p < kFolderSize; ++p)
        {
            CPage* page = link(folder, Address(f, p));
            page->SetTitle(("Page " + std::to_string(p) + " of folder " + std::to_string(f)).c_str());
            page->SetMeta("description", "A page of the benchmark site");
            page->m_contentHash = {1, 2, 3, 4, 5, 6, 7, static_cast<uint8_t>(p)};
            for (int i = 0; i < 3; ++i)
            {
                CIssue& issue = page->m_issues.emplace_back();
                issue.AddLocation((uint64_t{7} << 32) | static_cast<uint32_t>(i + p));
            }
        }
        for (int p = 0; p < kFolderSize; ++p)
        {
            CPage* page = g_theWeb.FindPage(CLink(nullptr, Address(f, p).c_str(), CLink::typeLink));
            for (int i = 1; i <= 10 && page; ++i)
                link(page, Address(f, (p + i * 7) % kFolderSize));
        }
    }
    g_theWeb.SetWebStruct(std::make_unique<CTreeWebStruct>(&g_theWeb));
}

std::filesystem::path DocumentPath()
{
    return std::filesystem::temp_directory_path() /
           ("quorv-page-store-bench-" + std::to_string(getpid()) + ".site");
}

void Save(const std::filesystem::path& path)
{
    CObjOStream out;
    out.SetCodes(kSiteDocumentCodes);
    out.Open(path.wstring(), g_theWeb.CountObjects());
    out.WriteObject(&g_theWeb);
    out.WriteObjects();
}

// Opens the document into the web, which owns all that is read.
void Open(const std::filesystem::path& path)
{
    CObjIStream in;
    in.SetExpectedCodes(kSiteDocumentCodes);
    in.Open(path.wstring());
    in.ReadObject(&g_theWeb);
    in.Close();
}

void BM_SavePages(benchmark::State& state)
{
    MakeSite();
    const auto path = DocumentPath();
    for (auto _ : state)
        Save(path);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    state.counters["pages"] = static_cast<double>(g_theWeb.GetStartSite()->GetPageCount());
    std::filesystem::remove(path);
}
BENCHMARK(BM_SavePages)->Unit(benchmark::kMillisecond);

void BM_OpenPages(benchmark::State& state)
{
    MakeSite();
    const auto path = DocumentPath();
    Save(path);
    for (auto _ : state)
        Open(path);
    std::filesystem::remove(path);
}
BENCHMARK(BM_OpenPages)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
