// The blocked-site map: a crawl whose start page is refused gets the report
// page in place of a map of any style.
#include "Maps/BlockedMap.h"
#include "Crawl/Site.h"
#include "Foundation/PageStatus.h"
#include "Maps/MapClasses.h"
#include "Maps/MapOutputTestSupport.h"
#include "Support/TestHome.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{
// Nothing is fetched in these tests. CSiteMap::NewMap receives just a style, so the choice of the
// blocked map comes from the state of g_theWeb that SetUp prepares.
class BlockedMapTest : public CrawlFixture
{
protected:
    void SetUp() override
    {
        CrawlFixture::SetUp();
        m_savedExtension = g_thePrefs.m_documentExtension;
        m_savedIgnoreCgi = g_thePrefs.m_ignoreCGI.m_value;
        g_thePrefs.m_documentExtension = L".site";
        // Addresses in "/cgi-bin/" are excluded from the crawl.
        g_thePrefs.m_ignoreCGI.m_value = 1;
        // The CGI setting must already be on: the address is judged while the site is made, and
        // the first test finds the page blocked with no crawl in between.
        m_start = MakeSite("http://blocked.test/cgi-bin/start");
    }
    void TearDown() override
    {
        g_thePrefs.m_documentExtension = m_savedExtension;
        g_thePrefs.m_ignoreCGI.m_value = m_savedIgnoreCgi;
        CrawlFixture::TearDown();
    }

    // Saves the document as name.site and returns the folder beside it that takes the loose files:
    // "blocked" gives blocked.site and blocked/map.htm. MapFolder is added to whatever flags the
    // test passes.
    fs::path Save(CSiteMap& map, const std::string& name, uint32_t flags)
    {
        const OsString path = (m_folder.Root() / (name + ".site")).wstring();
        map.Save(&path, flags | MapSave::MapFolder, 0);
        return m_folder.Root() / name;
    }

    CPage* m_start = nullptr;
    OsString m_savedExtension;
    int64_t m_savedIgnoreCgi = 0;
    TestHome m_folder;
};

TEST_F(BlockedMapTest, EveryStyleGivesTheReportMapAndKeepsTheStyle)
{
    ASSERT_NE(m_start, nullptr);
    EXPECT_EQ(m_start->GetStatus(), kStatusBlocked);
    ASSERT_TRUE(g_theWeb.GetStartSite()->m_blocked);
    for (const int number : {0, 2, 3, 5, 100})
    {
        std::unique_ptr<CSiteMap> map = CSiteMap::NewMap(CMapStyle::NewStyle(number, nullptr));
        EXPECT_EQ(map->GetClassTag(), CBlockedMap::kClassTag) << number;
        // Compared with a fresh style's number instead of the loop's, so the check holds whichever
        // style NewStyle settles on for a number such as 100.
        EXPECT_EQ(map->GetStyle()->GetStyleNumber(), CMapStyle::NewStyle(number, nullptr)->GetStyleNumber());
    }
}

TEST_F(BlockedMapTest, TheReportPageExplainsTheBlock)
{
    std::unique_ptr<CSiteMap> map = CSiteMap::NewMap(CMapStyle::NewStyle(2, nullptr));
    map->Create();
    // HtmlPage brings both map.htm and map.xml, and Graphics brings the picture in Report; the
    // next test leaves HtmlPage out and finds neither of the first two.
    const fs::path folder = Save(*map, "blocked", MapSave::HtmlPage | MapSave::Graphics);
    const std::string html = ReadTextFile(folder / "map.htm");
    EXPECT_NE(html.find("The site could not be mapped"), std::string::npos) << html;
    EXPECT_NE(html.find("<td id=\"start-uri\">http://blocked.test/cgi-bin/start</td>"), std::string::npos)
        << html;
    EXPECT_NE(html.find("1004"), std::string::npos);
    EXPECT_NE(html.find("(blocked by the site's robots.txt or the scan settings)"), std::string::npos);
    EXPECT_NE(html.find("Report made " + FormatLongDate(GetCurrentTicks())), std::string::npos) << html;
    EXPECT_TRUE(fs::exists(folder / "map.xml")) << "the site map stays beside the report";
    EXPECT_TRUE(fs::exists(folder / "Report" / "blocked.svg"));
}

TEST_F(BlockedMapTest, WithoutThePageFlagOnlyTheDocumentAndTheImages)
{
    std::unique_ptr<CSiteMap> map = CSiteMap::NewMap(CMapStyle::NewStyle(3, nullptr));
    // Archive accounts for images.site. Create is not called first, so Save alone has to produce
    // the document and the picture.
    const fs::path folder = Save(*map, "images", MapSave::Archive | MapSave::Graphics);
    EXPECT_FALSE(fs::exists(folder / "map.htm"));
    EXPECT_FALSE(fs::exists(folder / "map.xml"));
    EXPECT_TRUE(fs::exists(folder / "Report" / "blocked.svg"));
    EXPECT_TRUE(fs::exists(m_folder.Root() / "images.site"));
}

TEST_F(BlockedMapTest, ABlockedMapDocumentOpensAgain)
{
    std::unique_ptr<CSiteMap> map = CSiteMap::NewMap(CMapStyle::NewStyle(5, nullptr));
    const fs::path folder = Save(*map, "again", MapSave::Archive);
    CSiteMap* opened = CSiteMap::Open((m_folder.Root() / "again.site").wstring());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetClassTag(), CBlockedMap::kClassTag);
    // The class says blocked while the style number is still 5, so the chosen style survives in
    // the stored document.
    EXPECT_EQ(opened->GetStyle()->GetStyleNumber(), 5);
    // The test holds the opened map by a plain pointer and does not delete it. Clearing the
    // current map comes last, as the pointer must not be used afterwards.
    CSiteMap::SetCurrentMap(nullptr);
}
} // namespace
