// The isometric map: node slots, floor tiles and connector anchors for the
// default sizes, stacking, the pages above a sub-map's root and the tiles'
// layers.
#include "Maps/IsoMap.h"
#include "DrawnMapTestSupport.h"
#include "Maps/IsoMapStyle.h"

namespace
{
class IsoMapTest : public DrawnMapFixture
{
protected:
    std::unique_ptr<CIsoMap> Map(CPage* root, int64_t shadow = 1, int64_t titleStyle = 0)
    {
        auto style = std::make_unique<CIsoMapStyle>();
        style->shadow.m_value = shadow;
        style->titleStyle.m_value = titleStyle;
        return MakeMap<CIsoMap>(std::move(style), root);
    }

    static DrawPoint Unshifted(DrawPoint point, const RECT& extent)
    {
        return DrawPoint{point.x + extent.left, point.y + extent.top};
    }

    static std::vector<RECT> Slots(const CIsoMap& map)
    {
        std::vector<RECT> slots;
        for (const IsoMapNode& node : map.GetNodes())
            slots.push_back(DrawnMapFixture::Unshifted(node.rect, map.GetExtent()));
        return slots;
    }
};

size_t Count(const utfstring& text, const char* what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != utfstring::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

TEST_F(IsoMapTest, DefaultSlotsTilesAndConnectors)
{
    Children("", 2);
    Children("c0", 2);
    BuildTree();
    const auto map = Map(m_home);
    const auto& nodes = map->GetNodes();
    ASSERT_EQ(nodes.size(), 5u);
    const RECT extent = map->GetExtent();
    // P = 100, R = 120, S = 20, Y0 = 70: the root centred over its two
    // children, the children one row back, the grandchildren stacked
    // behind the first child 20 apart.
    EXPECT_EQ(Slots(*map), (std::vector<RECT>{{-50, 0, 50, 70},
                                              {-16, -84, 84, -14},
                                              {69, -169, 169, -99},
                                              {83, -183, 183, -113},
                                              {84, -84, 184, -14}}));
    const IsoMapNode& root = nodes[0];
    const std::vector<std::pair<int64_t, int64_t>> tile = {{-43, 73}, {37, 73}, {43, 67}, {-37, 67}};
    for (size_t i = 0; i < 4; ++i)
    {
        const DrawPoint point = Unshifted(root.tile[i], extent);
        EXPECT_EQ(std::make_pair(point.x, point.y), tile[i]) << i;
    }
    const DrawPoint start = Unshifted(root.connectorStart, extent);
    const DrawPoint end = Unshifted(root.connectorEnd, extent);
    EXPECT_EQ(std::make_pair(start.x, start.y), (std::pair<int64_t, int64_t>{-5, 70}));
    EXPECT_EQ(std::make_pair(end.x, end.y), (std::pair<int64_t, int64_t>{79, -14}));
    EXPECT_EQ(nodes[2].parent, 1);
    EXPECT_EQ(nodes[4].parent, 0);
    // The thumbnail is centred in the slot and hangs from its top.
    const RECT thumb = map->GetThumbnailRect(nodes[0]);
    EXPECT_EQ(thumb.left - nodes[0].rect.left, 20);
    EXPECT_EQ(thumb.top, nodes[0].rect.top);
    EXPECT_EQ(thumb.bottom - thumb.top, 44);
    // The first child has two descendants: a sub-map.
    EXPECT_EQ(nodes[1].subMap, 1);
    EXPECT_EQ(nodes[4].subMap, 0);
    EXPECT_EQ(map->GetSaveWeight(), 4);
}

TEST_F(IsoMapTest, ARootWithoutChildrenStandsHalfAPitchLeft)
{
    BuildTree();
    const auto map = Map(m_home);
    EXPECT_EQ(Slots(*map), (std::vector<RECT>{{-150, 0, -50, 70}}));
}

TEST_F(IsoMapTest, TitlesOfTwoLinesLowerTheBase)
{
    BuildTree();
    const auto map = Map(m_home, 1, 1);
    EXPECT_EQ(Slots(*map), (std::vector<RECT>{{-150, 0, -50, 77}}));
}

TEST_F(IsoMapTest, PagesAboveASubMapRootStandInFrontOfIt)
{
    Children("", 1);
    Children("c0", 1);
    Children("c0c0", 2);
    Children("c0c0c0", 1);
    BuildTree();
    const auto map = Map(m_pages.at("c0c0"));
    const auto& nodes = map->GetNodes();
    ASSERT_EQ(nodes.size(), 6u);
    // Two ancestors, centred over the root's two children (t = 50): the
    // root's parent in row 1, the home page in row 0, the root in row 2.
    EXPECT_EQ(nodes[0].page, m_pages.at("c0"));
    EXPECT_EQ(nodes[0].level, -1);
    EXPECT_EQ(nodes[0].parent, -1);
    EXPECT_EQ(nodes[1].page, m_home);
    EXPECT_EQ(nodes[1].parent, 0);
    EXPECT_EQ(nodes[2].parent, -1);
    const std::vector<RECT> slots = Slots(*map);
    EXPECT_EQ(slots[1], (RECT{-50, 0, 50, 70}));
    EXPECT_EQ(slots[0], (RECT{34, -84, 134, -14}));
    EXPECT_EQ(slots[2], (RECT{119, -169, 219, -99}));
    // Children at depth (n + 1) R = 360; the grandchild at (n + 2) R + n S.
    EXPECT_EQ(slots[3], (RECT{154, -254, 254, -184}));
    EXPECT_EQ(slots[4], (RECT{267, -367, 367, -297}));
    EXPECT_EQ(nodes[4].level, 2);
    EXPECT_EQ(slots[5], (RECT{254, -254, 354, -184}));
}

TEST_F(IsoMapTest, TheShadowSettingCountsTileLayers)
{
    Children("", 1);
    BuildTree();
    utfstring none;
    Map(m_home, -1)->GetSvgDocument().GetXml(none);
    utfstring one;
    Map(m_home, 0)->GetSvgDocument().GetXml(one);
    utfstring four;
    Map(m_home, 3)->GetSvgDocument().GetXml(four);
    EXPECT_EQ(Count(none, "<polygon"), 0u);
    EXPECT_EQ(Count(none, "<line") + Count(none, "<polyline") + Count(none, "<path"), 0u) << "no connectors";
    EXPECT_EQ(Count(one, "<polygon"), 2u);
    EXPECT_NE(one.find("#eeeeee"), utfstring::npos);
    EXPECT_EQ(Count(four, "<polygon"), 8u);
    EXPECT_NE(four.find("#aaaaaa"), utfstring::npos);
}

TEST_F(IsoMapTest, AHomePageLinkingToOnePageShowsOneLevelMore)
{
    Children("", 1);
    Children("c0", 2);
    Children("c0c0", 2);
    Children("c0c0c0", 1);
    BuildTree();
    ASSERT_TRUE(g_theWeb.GetHomeSite()->HomeLinksToOnePage());
    const auto map = Map(m_home);
    EXPECT_EQ(map->GetDepthLimit(), 4);
    EXPECT_EQ(map->GetRowSwitchLevel(), 3);
    int64_t deepest = 0;
    for (const IsoMapNode& node : map->GetNodes())
        deepest = std::max(deepest, node.level);
    EXPECT_EQ(deepest, 3);
}
} // namespace
