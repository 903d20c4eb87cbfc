// Every drawn map style on a real site: Debian's PostgreSQL manual served
// on 127.0.0.1, crawled, drawn and saved with its map page, drawing and
// sub-maps. Each drawing must be well-formed and render; the renderings
// are left in "map-screenshots" of the working folder (the build's tests
// folder) for a person to look at.
#include "../Crawl/WebPersistenceTestSupport.h"
#include "../Drawing/DrawingTestSupport.h"
#include "Crawl/Site.h"
#include "Maps/MapStyle.h"

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace
{
class DrawnMapCrawl : public LoopbackCrawl
{
protected:
    void SetUp() override
    {
        LoopbackCrawl::SetUp();
        m_savedExtension = g_thePrefs.m_documentExtension;
        g_thePrefs.m_documentExtension = L".site";
    }
    void TearDown() override
    {
        g_thePrefs.m_documentExtension = m_savedExtension;
        LoopbackCrawl::TearDown();
    }

    OsString m_savedExtension;
};

std::string FileText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

TEST_F(DrawnMapCrawl, EveryDrawnStyleDrawsARealManual)
{
    if (!fs::is_directory(kRealManual))
        GTEST_SKIP() << "postgresql-doc-15 is not installed";
    g_thePrefs.m_maxPageCount.m_value = 400;
    Crawl("/pg/index.html", CrawlCommand::Scoped);
    ASSERT_NE(g_theWeb.GetStartSite(), nullptr);
    ASSERT_GE(g_theWeb.GetStartSite()->GetPageCount(), 300);

    const fs::path shots = fs::current_path() / "map-screenshots";
    fs::create_directories(shots);
    struct Style
    {
        int number;
        const char* key;
        // The manual's contents page links to nearly every page, so few
        // first-level pages have grandchildren: the grid and skyscraper
        // maps, which need those for a sub-map, may have none.
        bool subMapsCertain;
    };
    for (const Style& style :
         {Style{0, "3dbuttons", false}, Style{1, "brisane", false}, Style{2, "isometric", true},
          Style{4, "pagecloud", true}, Style{6, "skyscraper", false}})
    {
        std::unique_ptr<CSiteMap> map = CSiteMap::NewMap(CMapStyle::NewStyle(style.number, nullptr));
        map->Create();
        const fs::path document = m_home.Root() / "maps" / (std::string(style.key) + ".site");
        fs::create_directories(document.parent_path());
        const OsString path = document.wstring();
        map->Save(&path, MapSave::HtmlPage | MapSave::Graphics | MapSave::MapFolder, 0);

        const fs::path folder = m_home.Root() / "maps" / style.key;
        const fs::path svg = folder / "map.svg";
        ASSERT_TRUE(fs::is_regular_file(svg)) << style.key;
        const std::string drawing = FileText(svg);
        EXPECT_EQ(RunTool("xmllint --noout '" + svg.string() + "'"), 0) << style.key;
        EXPECT_GE(Count(drawing, "<a href=\"http://127.0.0.1"), 20u) << style.key << ": page links";
        EXPECT_NE(drawing.find("PostgreSQL"), std::string::npos) << style.key << ": labels";
        const std::string page = FileText(folder / "map.htm");
        EXPECT_NE(page.find("<svg"), std::string::npos) << style.key << ": the drawing inline";
        std::string files;
        for (const auto& entry : fs::directory_iterator(folder))
            files += entry.path().filename().string() + " ";
        if (style.subMapsCertain)
            EXPECT_TRUE(fs::is_regular_file(folder / "map1.htm")) << style.key << ": " << files;

        fs::copy_file(svg, shots / (std::string(style.key) + ".svg"), fs::copy_options::overwrite_existing);
        const fs::path png = shots / (std::string(style.key) + ".png");
        fs::remove(png);
        ASSERT_EQ(RunTool("rsvg-convert -b white -o '" + png.string() + "' '" + svg.string() + "'"), 0)
            << style.key;
        EXPECT_TRUE(PngHasInk(png)) << style.key;
    }
}
} // namespace
