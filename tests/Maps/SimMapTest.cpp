// The skyscraper map: tower sizes by depth, the order and sides in which
// a tower's children are placed, leader lines and the sub-map markers.
#include "Maps/SimMap.h"
#include "DrawnMapTestSupport.h"
#include "Maps/SimMapStyle.h"

#include <set>

namespace
{
class SimMapTest : public DrawnMapFixture
{
protected:
    std::unique_ptr<CSimMap> Map(CPage* root)
    {
        return MakeMap<CSimMap>(std::make_unique<CSimMapStyle>(), root);
    }

    // The cell of the page.
    static const CSimCell& CellOf(const CSimMap& map, const CPage* page)
    {
        for (int64_t i = 0; i < map.GetCellCount(); ++i)
            if (map.GetCell(i).page == page)
                return map.GetCell(i);
        throw std::runtime_error("no cell");
    }
};

TEST_F(SimMapTest, EachLevelHalvesTheTower)
{
    Children("", 1);
    Children("c0", 1);
    Children("c0c0", 1);
    Children("c0c0c0", 1);
    BuildTree();
    const auto map = Map(m_home);
    ASSERT_EQ(map->GetCellCount(), 5);
    const std::vector<std::pair<int64_t, int64_t>> sizes = {{64, 128}, {32, 64}, {16, 32}, {8, 16}};
    const char* paths[] = {"", "c0", "c0c0", "c0c0c0"};
    for (size_t depth = 0; depth < sizes.size(); ++depth)
    {
        const CSimCell& cell = CellOf(*map, m_pages.at(paths[depth]));
        EXPECT_EQ(cell.placed, 1) << depth;
        EXPECT_EQ(cell.depth, static_cast<int64_t>(depth));
        EXPECT_EQ(std::make_pair(cell.width, cell.height), sizes[depth]) << depth;
    }
    // A depth-3 tower places no children.
    EXPECT_EQ(CellOf(*map, m_pages.at("c0c0c0c0")).placed, 0);
    EXPECT_FALSE(map->IsTruncated());
}

TEST_F(SimMapTest, FiveChildrenGoFewestDescendantsFirstInPairsOfSides)
{
    // Children with 4, 0, 3, 1 and 2 children of their own.
    Children("", 5);
    Children("c0", 4);
    Children("c2", 3);
    Children("c3", 1);
    Children("c4", 2);
    BuildTree();
    const auto map = Map(m_home);
    struct Expected
    {
        const char* path;
        int64_t x, y;
        uint8_t orientation;
        int64_t rank;
    };
    // Root at (0, 0), size 64, step 32: c1 (0 descendants) to the x side,
    // c3 (1) and c4 (2) to the y side, c2 (3) and c0 (4) to the x side. The
    // first of each side takes the side's first plot; later ones go where
    // the towers placed so far (grandchildren included) left room.
    for (const Expected& e :
         {Expected{"c1", 64, 0, 1, 0}, Expected{"c3", 0, 64, 0, 0}, Expected{"c4", -1, -1, 0, 1},
          Expected{"c2", -1, -1, 1, 1}, Expected{"c0", -1, -1, 1, 2}})
    {
        const CSimCell& cell = CellOf(*map, m_pages.at(e.path));
        if (e.x >= 0)
            EXPECT_EQ(std::make_pair(cell.x, cell.y), std::make_pair(e.x, e.y)) << e.path;
        EXPECT_EQ(cell.orientation, e.orientation) << e.path;
        EXPECT_EQ(cell.labelRank, e.rank) << e.path;
        EXPECT_EQ(cell.placed, 1) << e.path;
    }
    // No two towers share a plot corner.
    std::set<std::pair<int64_t, int64_t>> plots;
    for (int64_t i = 0; i < map->GetCellCount(); ++i)
        if (map->GetCell(i).placed)
            EXPECT_TRUE(plots.insert({map->GetCell(i).x, map->GetCell(i).y}).second) << i;
    // Sub-maps for the children with grandchildren... none have any: only
    // pages with more descendants than children get one.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(CellOf(*map, m_pages.at("c" + std::to_string(i))).subMap, 0);
}

TEST_F(SimMapTest, ASubMapRootOffTheHomePageGetsTheUpMarker)
{
    Children("", 1);
    Children("c0", 2);
    Children("c0c0", 1);
    BuildTree();
    const auto top = Map(m_home);
    const CSimCell& child = CellOf(*top, m_pages.at("c0"));
    EXPECT_EQ(child.subMap, 1) << "three descendants, two children";
    EXPECT_EQ(CellOf(*top, m_home).subMap, 0);

    const auto sub = Map(m_pages.at("c0"));
    EXPECT_EQ(sub->GetCell(0).subMap, -1);
    utfstring svg;
    sub->GetSvgDocument().GetXml(svg);
    EXPECT_NE(svg.find("#ffff00"), utfstring::npos) << "the yellow diamond";
}

TEST_F(SimMapTest, LabelsLineTheSidesWithLeaderLines)
{
    Children("", 3);
    BuildTree();
    const auto map = Map(m_home);
    utfstring svg;
    map->GetSvgDocument().GetXml(svg);
    for (const char* label : {">c0<", ">c1<", ">c2<", ">Home<"})
        EXPECT_NE(svg.find(label), utfstring::npos) << label;
    EXPECT_NE(svg.find("stroke-dasharray"), utfstring::npos) << "dotted leaders";
    // The drawing is as wide as the labels need and starts at x = 0.
    EXPECT_EQ(map->GetDrawingBounds().left, 0);
    EXPECT_GT(map->GetDrawingBounds().right, map->GetCanvasWidth());
}
} // namespace
