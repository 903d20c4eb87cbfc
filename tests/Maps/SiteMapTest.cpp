// The site-map document on a hand-made crawl: page labels and addresses,
// page and sub-map links, the current map, sub-maps and map folders.
#include "Maps/SiteMap.h"
#include "../Crawl/CrawlTestSupport.h"
#include "../Drawing/DrawingTestSupport.h"
#include "Foundation/Error.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Text/TextConversion.h"
#include "Maps/MapClasses.h"

#include <gtest/gtest.h>

namespace
{
class SiteMapTest : public CrawlFixture
{
protected:
    void SetUp() override
    {
        CrawlFixture::SetUp();
        m_home = MakeSite("http://user:secret@example.test/index.html");
        m_home->SetTitle("Welcome home");
    }

    void TearDown() override
    {
        CSiteMap::SetCurrentMap(nullptr);
        CrawlFixture::TearDown();
    }

    static std::unique_ptr<CSiteMap> MapOfStyle(int number)
    {
        return CSiteMap::NewMap(CMapStyle::NewStyle(number, nullptr));
    }

    // The link element the map draws for the page.
    static std::string DrawnPageLink(CSiteMap& map, const CPage* page)
    {
        SvgDrawing drawing;
        TestStyle style;
        drawing.Context().Begin(&style, RECT{0, 0, 100, 100});
        map.BeginPageLink(drawing.Context(), page);
        map.EndPageLink(drawing.Context());
        drawing.Context().End();
        return drawing.LastChild();
    }

    CPage* m_home = nullptr;
};

TEST_F(SiteMapTest, TheFactoryMakesTheMapClassOfEachStyleNumber)
{
    const std::vector<std::pair<int, uint32_t>> cases = {
        {0, MakeClassTag("NetM")}, {1, MakeClassTag("GrdM")},  {2, MakeClassTag("IsoM")},
        {3, MakeClassTag("TocM")}, {4, MakeClassTag("CloM")},  {5, MakeClassTag("TreM")},
        {6, MakeClassTag("SimM")}, {100, MakeClassTag("XmlM")}};
    for (const auto& [number, tag] : cases)
    {
        const std::unique_ptr<CSiteMap> map = MapOfStyle(number);
        EXPECT_EQ(map->GetClassTag(), tag) << number;
        EXPECT_EQ(map->GetStyle()->GetStyleNumber(), number);
        EXPECT_EQ(map->GetRootPage(), m_home) << "a top map is rooted at the home page";
        EXPECT_EQ(map->IsImageMap(), number != 3 && number != 5 && number != 100) << number;
    }
    EXPECT_THROW(CSiteMap::NewMap(nullptr), CMemFullError*);
}

TEST_F(SiteMapTest, LabelsFollowTheTitleStyle)
{
    CPage* missing = AddPage(m_home, "http://example.test/gone%20away.html?x=1#part");
    missing->SetTitle("Gone");
    missing->SetStatus(404);
    CPage* userPage = AddPage(m_home, "http://example.test/mine.html");
    userPage->SetTitle("Mine");
    userPage->SetStatus(kStatusUserPage);
    CPage* sameAsAddress = AddPage(m_home, "http://example.test/same");
    sameAsAddress->SetTitle("/same");
    sameAsAddress->SetStatus(200);

    struct Case
    {
        int titleStyle;
        const CPage* page;
        std::string label;
    };
    const std::vector<Case> cases = {
        {0, missing, "Gone /gone away.html?x=1"},
        {0, userPage, "Mine"},
        {1, missing, "Gone /gone away.html?x=1"},
        {2, missing, "/gone away.html?x=1"},
        {3, sameAsAddress, "/same"},
        {3, userPage, "Mine /mine.html"},
        {4, missing, "http://example.test/gone away.html?x=1"},
        {9, sameAsAddress, "/same"},
    };
    const std::unique_ptr<CSiteMap> map = MapOfStyle(3);
    for (const Case& c : cases)
    {
        map->GetStyle()->titleStyle.m_value = c.titleStyle;
        EXPECT_EQ(map->GetPageLabel(c.page), c.label) << c.titleStyle << ' ' << c.page->Url();
    }
    EXPECT_EQ(map->GetPageLabel(nullptr), "");
}

TEST_F(SiteMapTest, AUserNameAndPasswordNeverReachALabelOrALink)
{
    const std::unique_ptr<CSiteMap> map = MapOfStyle(2);
    for (int titleStyle = 0; titleStyle <= 4; ++titleStyle)
    {
        map->GetStyle()->titleStyle.m_value = titleStyle;
        EXPECT_EQ(map->GetPageLabel(m_home).find("secret"), std::string::npos) << titleStyle;
    }
    EXPECT_EQ(map->GetPageUrl(m_home).find("secret"), std::string::npos) << map->GetPageUrl(m_home);

    const std::string link = DrawnPageLink(*map, m_home);
    EXPECT_NE(link.find("href=\"http://example.test/index.html\""), std::string::npos) << link;
    EXPECT_NE(link.find("target=\"_top\""), std::string::npos) << link;
    EXPECT_EQ(link.find("secret"), std::string::npos) << link;
}

TEST_F(SiteMapTest, AnAddressWithAnAmpersandIsEscapedOnceInTheDrawing)
{
    CPage* query = AddPage(m_home, "http://example.test/find?a=1&b=2");
    const std::unique_ptr<CSiteMap> map = MapOfStyle(2);
    const std::string link = DrawnPageLink(*map, query);
    EXPECT_NE(link.find("find?a=1&amp;b=2\""), std::string::npos) << link;
}

TEST_F(SiteMapTest, SubMapLinksInAMapWithoutSubMapsLeadToTheAlertButZoomOutStillWorks)
{
    const std::unique_ptr<CSiteMap> map = MapOfStyle(2);
    map->SetMode(CSiteMap::kModeNoSubMaps);
    SvgDrawing drawing;
    TestStyle style;
    drawing.Context().Begin(&style, RECT{0, 0, 200, 200});
    map->DrawSubMapIcon(drawing.Context(), false, 4, RECT{0, 0, 100, 50});
    map->DrawSubMapIcon(drawing.Context(), true, -1, RECT{0, 0, 100, 50});
    drawing.Context().End();
    const std::vector<std::string> children = drawing.Children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_NE(children[0].find("href=\"javascript:alert(&quot;To improve editing performance"),
              std::string::npos)
        << children[0];
    EXPECT_NE(children[0].find("aria-label=\"Link to sub map 4\""), std::string::npos);
    EXPECT_NE(children[1].find("href=\"map.htm\""), std::string::npos) << children[1];
    // The icon sits in the node's top-right corner at its own size.
    EXPECT_NE(children[1].find("<image"), std::string::npos) << children[1];
    EXPECT_NE(children[1].find("x=\"84.5"), std::string::npos) << children[1];
}

TEST_F(SiteMapTest, SubMapPathsAndNumbers)
{
    const std::unique_ptr<CSiteMap> top = MapOfStyle(2);
    top->SetPaths(L"/maps/site.site", true);
    EXPECT_EQ(top->GetHtmlPath(), L"/maps/site/map.htm");
    EXPECT_EQ(top->GetSubMapPath(-1, false), "map.htm");
    EXPECT_EQ(top->GetSubMapPath(12, false), "map12.htm");
    EXPECT_EQ(top->GetSubMapPath(12, true), "/maps/site/map12.htm");

    const std::unique_ptr<CSiteMap> sub = MapOfStyle(2);
    sub->SetParent(top.get());
    EXPECT_EQ(sub->GetSubMapPath(3, true), "/maps/site/map3.htm") << "in the top map's folder";
    EXPECT_EQ(sub->NextSubMapNumber(), 1);
    EXPECT_EQ(top->NextSubMapNumber(), 2) << "the top map keeps the count";
    EXPECT_EQ(sub->GetPageSetup(), top->GetPageSetup()) << "a sub-map shares its top map's page setup";
}

TEST_F(SiteMapTest, ADeletedSubMapLeavesTheTopMapsPageSetupAlive)
{
    const std::unique_ptr<CSiteMap> top = MapOfStyle(2);
    CPageSetup* setup = top->GetPageSetup();
    {
        std::unique_ptr<CSiteMap> sub = MapOfStyle(2);
        sub->SetParent(top.get());
        EXPECT_EQ(sub->GetPageSetup(), setup);
    }
    setup->m_value0 = 7;
    EXPECT_EQ(top->GetPageSetup()->m_value0, 7);
}

TEST_F(SiteMapTest, SettingTheCurrentMapAgainKeepsItAlive)
{
    std::unique_ptr<CSiteMap> map = MapOfStyle(3);
    CSiteMap* raw = map.get();
    CSiteMap::SetCurrentMap(std::move(map));
    EXPECT_EQ(CSiteMap::GetCurrentMap(), raw);
    CSiteMap::SetCurrentMap(std::unique_ptr<CSiteMap>(raw));
    EXPECT_EQ(CSiteMap::GetCurrentMap(), raw);
    EXPECT_EQ(raw->GetStyle()->GetStyleNumber(), 3) << "still alive";
    CSiteMap::SetCurrentMap(MapOfStyle(2));
    EXPECT_NE(CSiteMap::GetCurrentMap(), raw);
}

TEST_F(SiteMapTest, SubMapsStopAtTheDepthLimitAndInAMapWithoutSubMaps)
{
    const std::unique_ptr<CSiteMap> map = MapOfStyle(2);
    EXPECT_FALSE(map->SaveSubMap(1, m_home, MapSave::Document, CSiteMap::kSubMapDepthLimit));
    map->SetMode(CSiteMap::kModeNoSubMaps);
    EXPECT_FALSE(map->SaveSubMap(1, m_home, MapSave::Document, 0));
}

TEST_F(SiteMapTest, ThumbnailReferencesFollowWhereTheThumbnailIs)
{
    const std::unique_ptr<CSiteMap> map = MapOfStyle(2);
    map->SetThumbnailFolder(L"/maps/site/thumbnails/");
    m_home->m_id = 7;
    m_home->SetFlags(PageFlag::ThumbnailTaken, true);
    m_home->SetFlags(PageFlag::ThumbnailInWorkFolder, true);
    EXPECT_EQ(map->GetThumbnailPath(m_home, 0), OsToUtf8(g_thePrefs.m_tmpResourceDir) + "7.png")
        << "absolute while in the working folder, even without the temporary flag";
    m_home->SetFlags(PageFlag::ThumbnailInWorkFolder, false);
    EXPECT_EQ(map->GetThumbnailPath(m_home, MapSave::Temporary), "/maps/site/thumbnails/7.png");
    EXPECT_EQ(map->GetThumbnailPath(m_home, MapSave::Document), "thumbnails/7.png");
}

TEST(MapFolderTest, FolderNamesFromDocumentPaths)
{
    struct Case
    {
        const wchar_t* path;
        bool withName;
        const wchar_t* folder;
    };
    const std::vector<Case> cases = {
        {L"a/b#c%d.site", true, L"a/b_c_d"},
        {L"a/b#c%d.site", false, L"a"},
        {L"/home/u/maps/site.site", true, L"/home/u/maps/site"},
        {L"/home/u/maps/site", true, L"/home/u/maps/site"},
        {L"/home/u/maps/site.site", false, L"/home/u/maps"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetMapFolder(c.path, c.withName), c.folder) << c.path << ' ' << c.withName;
}
} // namespace
