// libFuzzer target for the stored records of a site-map document: the web,
// its sites, their pages and links, and each page's response headers, read
// from arbitrary bytes the way a document is opened. Whatever the bytes, the
// reader must end with a thrown number or a web, never a crash, a hang, a
// sanitizer report or a large allocation; the web is cleared afterwards.
//
// The seeds in fuzz/corpus/WebDocumentFuzz/ are saved crawls of the tests'
// fixture site, written by this target: run from the top folder of the
// source tree with QUORV_FUZZ_SEED_DIR set, it
// reads the fixture's pages into the web as a crawl does, saves the web as a
// document into that folder and exits:
//
//     QUORV_FUZZ_SEED_DIR=fuzz/corpus/WebDocumentFuzz build-fuzz/fuzz/WebDocumentFuzz
#include "Crawl/HtmlPageRecord.h"
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Archive/ArchiveFile.h"
#include "Foundation/Archive/ArchiveHeader.h"
#include "Foundation/Archive/ObjIStream.h"
#include "FrontEnds/HtmlCompiler.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Reads every page of the fixture folder into the web, from its index page,
// with the statuses and headers a crawl records.
void CrawlFolder(const fs::path& folder, int pageLimit)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".html")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    // A neutral address, the same wherever the source tree lies.
    const utfstring base = "http://127.0.0.1/";
    // The start site's start link belongs to the web, which deletes it.
    CLink* start = g_theWeb.AdoptStartLink(
        std::make_unique<CLink>(nullptr, (base + "index.html").c_str(), CLink::typeLink));
    CSite* site = g_theWeb.AddSite(*start);
    CPage* home = site->AddPage(*start);
    const CHtmlCompilerSettings settings;
    int count = 0;
    for (const fs::path& file : files)
    {
        if (++count > pageLimit)
            break;
        const utfstring address = base + fs::relative(file, folder).string();
        CPage* page = home;
        if (address != base + "index.html")
        {
            page = home->AddLinkOut(std::make_unique<CLink>(home, address.c_str(), CLink::typeLink)).target;
        }
        if (!page || page->TestFlag(PageFlag::Visited))
            continue;
        page->SetFlags(PageFlag::Visited, true);
        CPageHeaders headers;
        headers.SetStatus(count % 5 == 0 ? 404 : 200);
        headers.SetContentType("text/html; charset=utf-8", kContentTypeFromHttp);
        headers.AddHeader("Server", "fuzz-seed");
        headers.AddCookie("session=abc;");
        page->SetHeaders(headers);
        ParseHtmlPage(*page, file.wstring(), nullptr, settings, 0);
    }
}

void WriteSeeds(const fs::path& folder, const fs::path& site)
{
    for (const int pages : {1, 3, 100})
    {
        CrawlFolder(site, pages);
        SaveArchive((folder / ("seed-crawl-" + std::to_string(pages) + ".site")).wstring(),
                    kSiteDocumentCodes, &g_theWeb);
        g_theWeb.Clear();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    // Run from the top folder of the source tree, as the usage line says.
    const fs::path site = fs::absolute("tests/Crawl/data/site");
    WriteSeedsWhenAsked("web fuzz", [&](const fs::path& folder) { WriteSeeds(folder, site); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path path = WriteFuzzInput("web", data, size);
    try
    {
        CObjIStream in;
        in.SetExpectedCodes(kSiteDocumentCodes);
        in.Open(path.wstring());
        in.ReadObject(&g_theWeb);
        in.Close();
    }
    catch (long)
    {
    }
    g_theWeb.Clear();
    return 0;
}
