// libFuzzer target for site-map documents: arbitrary bytes opened as a
// document the way the program opens one (CSiteMap::Open: the map record,
// the web read into the global web, the map style and the page setup; then
// the map made current and created). Whatever the bytes, opening must end
// with a CReadError or the current map, never a crash, a hang or a
// sanitizer report; the map and the web are cleared afterwards.
//
// The seeds are documents of every map style over a small hand-made crawl,
// written by this target with QUORV_FUZZ_SEED_DIR set:
//
//     QUORV_FUZZ_SEED_DIR=fuzz/corpus/MapDocumentFuzz build-fuzz/fuzz/MapDocumentFuzz
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Error.h"
#include "FuzzSupport.h"
#include "Maps/SiteMap.h"
#include "Settings/Prefs.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;

void WriteSeeds(const fs::path& folder)
{
    g_thePrefs.m_documentExtension = L".site";
    CLink* start = g_theWeb.AdoptStartLink(
        std::make_unique<CLink>(nullptr, "http://127.0.0.1/index.html", CLink::typeLink));
    CSite* site = g_theWeb.AddSite(*start);
    CPage* home = site->AddPage(*start);
    home->SetTitle("Home & away");
    home->m_dataXml = "<data><cols><col>A</col></cols><row><val max='4'>2</val></row></data>";
    home->AddLinkOut(std::make_unique<CLink>(home, "http://127.0.0.1/a.html", CLink::typeLink));
    for (const int style : {0, 1, 2, 3, 4, 5, 6, 100})
    {
        std::unique_ptr<CSiteMap> map = CSiteMap::NewMap(CMapStyle::NewStyle(style, nullptr));
        const OsString path = (folder / ("seed-style-" + std::to_string(style) + ".site")).wstring();
        map->Save(&path, MapSave::Archive, 0);
    }
    g_theWeb.Clear();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    WriteSeedsWhenAsked("map fuzz", WriteSeeds);
    g_thePrefs.m_documentExtension = L".site";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path path = WriteFuzzInput("map", data, size);
    try
    {
        CSiteMap::Open(path.wstring());
    }
    catch (CError* error)
    {
        CError::Release(error);
    }
    CSiteMap::SetCurrentMap(nullptr);
    g_theWeb.Clear();
    return 0;
}
