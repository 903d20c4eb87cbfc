// The grid map: cells for the default sizes, the pages above a sub-map's
// root, connectors and sub-maps.
#include "Maps/GridMap.h"
#include "DrawnMapTestSupport.h"
#include "Maps/GridMapStyle.h"

namespace
{
class GridMapTest : public DrawnMapFixture
{
protected:
    std::unique_ptr<CGridMap> Map(CPage* root)
    {
        return MakeMap<CGridMap>(std::make_unique<CGridMapStyle>(), root);
    }
};

TEST_F(GridMapTest, DefaultCellsStackTheFirstLevelAndSpreadTheSecond)
{
    Children("", 2);
    Children("c0", 2);
    BuildTree();
    const auto map = Map(m_home);
    const auto& nodes = map->GetNodes();
    ASSERT_EQ(nodes.size(), 5u);
    const RECT extent = map->GetExtent();
    // Root, first child, its two children side by side and D = 32 lower,
    // then the second child one row down.
    const std::vector<RECT> expected = {{10, 10, 110, 100},
                                        {110, 10, 210, 100},
                                        {210, 42, 310, 132},
                                        {310, 42, 410, 132},
                                        {110, 100, 210, 190}};
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(Unshifted(nodes[i].box, extent), expected[i]) << i;
    EXPECT_EQ(extent, (RECT{10, 10, 410, 190}));
    EXPECT_EQ(map->GetDrawingBounds(), (RECT{0, 0, 400, 180}));
    EXPECT_EQ(nodes[0].depth, 0);
    EXPECT_EQ(nodes[1].parent, 0);
    EXPECT_EQ(nodes[2].parent, 1);
    EXPECT_EQ(nodes[2].depth, 2);
    // The picture is centred in the cell, at its top.
    EXPECT_EQ(map->GetPictureRect(nodes[0]), (RECT{20, 0, 80, 44}));
    EXPECT_EQ(map->GetIconRect(nodes[0]), (RECT{80, 0, 96, 16}));
}

TEST_F(GridMapTest, OnlyFirstLevelPagesWithGrandchildrenGetSubMaps)
{
    Children("", 3);
    Children("c0", 2); // two children: no grandchildren
    Children("c1", 1); // one child with a child of its own
    Children("c1c0", 1);
    BuildTree();
    const auto map = Map(m_home);
    std::map<std::string, int64_t> subMaps;
    for (const GridMapNode& node : map->GetNodes())
        subMaps[node.page->Title()] = node.subMap;
    EXPECT_EQ(subMaps.at("c0"), 0);
    EXPECT_EQ(subMaps.at("c1"), 1);
    EXPECT_EQ(subMaps.at("c2"), 0);
    EXPECT_EQ(map->GetSaveWeight(), 4);
    // Depth limit 3: the great-grandchild is not laid out.
    EXPECT_EQ(subMaps.count("c1c0c0"), 0u);
    EXPECT_EQ(map->GetDepthLimit(), 3);
    EXPECT_EQ(map->GetRowSwitchLevel(), 2);
}

TEST_F(GridMapTest, PagesAboveTheRootStandToItsLeftWithoutConnectors)
{
    Children("", 1);
    Children("c0", 1);
    Children("c0c0", 1);
    BuildTree();
    const auto map = Map(m_pages.at("c0c0"));
    const auto& nodes = map->GetNodes();
    ASSERT_EQ(nodes.size(), 4u);
    const RECT extent = map->GetExtent();
    // The root's parent in column 1, the home page in column 0, each H wide
    // and P tall; the root in column 2.
    EXPECT_EQ(nodes[0].page, m_pages.at("c0"));
    EXPECT_EQ(Unshifted(nodes[0].box, extent), (RECT{110, 10, 200, 110}));
    EXPECT_EQ(nodes[1].page, m_home);
    EXPECT_EQ(Unshifted(nodes[1].box, extent), (RECT{10, 10, 100, 110}));
    EXPECT_EQ(Unshifted(nodes[2].box, extent), (RECT{210, 10, 310, 100}));
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(nodes[i].parent, -1) << i;
        EXPECT_LE(nodes[i].depth, 0) << i;
    }
    EXPECT_EQ(nodes[3].parent, 2);
}

TEST_F(GridMapTest, ShadowAndSpacingChangeNothingInTheDrawing)
{
    Children("", 2);
    Children("c0", 2);
    BuildTree();
    utfstring plain;
    Map(m_home)->GetSvgDocument().GetXml(plain);
    auto style = std::make_unique<CGridMapStyle>();
    style->shadow.m_value = 0;
    style->ColSpacing.m_value = 40;
    utfstring changed;
    MakeMap<CGridMap>(std::move(style), m_home)->GetSvgDocument().GetXml(changed);
    EXPECT_EQ(plain, changed);
    EXPECT_NE(plain.find("stroke-dasharray"), utfstring::npos) << "dotted connectors";
}
} // namespace
