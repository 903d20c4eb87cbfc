// The page-cloud map: ring radii, the angles of the children, box sizes by
// depth and the surface of a lone root.
#include "Maps/CloudMap.h"
#include "DrawnMapTestSupport.h"
#include "Maps/CloudMapStyle.h"
#include "Maps/DrawnMapSupport.h"

#include <cmath>

namespace
{
class CloudMapTest : public DrawnMapFixture
{
protected:
    std::unique_ptr<CCloudMap> Map(CPage* root)
    {
        return MakeMap<CCloudMap>(std::make_unique<CCloudMapStyle>(), root);
    }

    // The centre the layout gave the node: its box's left + W/2 scaled and
    // top + TH/2 scaled, in layout coordinates.
    static std::pair<int64_t, int64_t> Centre(const CCloudMap& map, const CloudMapNode& node)
    {
        const RECT box = Unshifted(node.box, map.GetExtent());
        const int64_t scale = CCloudMap::ScaleOf(node.depth);
        return {box.left + scale * 100 / 200, box.top + scale * 44 / 200};
    }
};

TEST_F(CloudMapTest, ALoneRootIsItsBoxGrownByTwenty)
{
    BuildTree();
    const auto map = Map(m_home);
    ASSERT_EQ(map->GetNodes().size(), 1u);
    // Scale 110: left 55 and top 24 off the centre, a 99-pixel square.
    EXPECT_EQ(Unshifted(map->GetNodes()[0].box, map->GetExtent()), (RECT{-55, -24, 44, 75}));
    EXPECT_EQ(map->GetExtent(), (RECT{-75, -44, 64, 95}));
    EXPECT_EQ(map->GetDrawingBounds(), (RECT{0, 0, 139, 139}));
}

TEST_F(CloudMapTest, ChildrenStandOnTheRingFromTheFirstAngleOn)
{
    Children("", 2);
    BuildTree();
    const auto map = Map(m_home);
    const auto& nodes = map->GetNodes();
    ASSERT_EQ(nodes.size(), 3u);
    // Radius 140 at 0.4487989505 rad from the downward direction, then pi on.
    EXPECT_EQ(Centre(*map, nodes[1]), (std::pair<int64_t, int64_t>{60, 126}));
    EXPECT_EQ(Centre(*map, nodes[2]), (std::pair<int64_t, int64_t>{-60, -126}));
    // Depth 1: a 90-pixel box 50 left of and 22 above the centre, 60 x 44
    // thumbnail.
    EXPECT_EQ(Unshifted(nodes[1].box, map->GetExtent()), (RECT{10, 104, 100, 194}));
    const RECT thumb = map->GetThumbnailRect(nodes[1]);
    EXPECT_EQ(thumb.right - thumb.left, 60);
    EXPECT_EQ(thumb.bottom - thumb.top, 44);
    EXPECT_EQ(nodes[1].parent, 0);
    EXPECT_EQ(nodes[1].depth, 1);
}

TEST_F(CloudMapTest, CrowdedRingsGrowAndInterleave)
{
    struct Case
    {
        int children;
        int64_t radius;
        bool interleaved;
    };
    for (const Case& c :
         {Case{8, 140, false}, Case{12, 160, false}, Case{16, 180, false}, Case{17, 185, true}})
    {
        g_theWeb.Clear();
        m_pages.clear();
        m_home = MakeSite(kSite);
        m_pages[""] = m_home;
        Children("", c.children);
        BuildTree();
        const auto map = Map(m_home);
        std::vector<int64_t> distances;
        for (size_t i = 1; i < map->GetNodes().size(); ++i)
        {
            const auto [x, y] = Centre(*map, map->GetNodes()[i]);
            distances.push_back(static_cast<int64_t>(std::lround(std::hypot(double(x), double(y)))));
        }
        ASSERT_EQ(distances.size(), static_cast<size_t>(c.children));
        for (size_t l = 0; l < distances.size(); ++l)
        {
            const int64_t expected = c.interleaved ? ((l % 2) + 3) * c.radius / 5 : c.radius;
            EXPECT_NEAR(distances[l], expected, 2) << c.children << " children, child " << l;
        }
    }
}

TEST_F(CloudMapTest, AnOnlyChildPassesRadiusZeroToItsChildren)
{
    Children("", 1);
    Children("c0", 2);
    BuildTree();
    const auto map = Map(m_home);
    const auto& nodes = map->GetNodes();
    ASSERT_EQ(nodes.size(), 4u);
    // The grandchildren stand on their parent's centre.
    EXPECT_EQ(Centre(*map, nodes[2]), Centre(*map, nodes[1]));
    EXPECT_EQ(Centre(*map, nodes[3]), Centre(*map, nodes[1]));
    // Depth 2: scale 50, a 45-pixel box.
    EXPECT_EQ(nodes[2].box.right - nodes[2].box.left, 45);
    // The depth-1 page with children heads a sub-map.
    EXPECT_EQ(nodes[1].subMap, 1);
    EXPECT_EQ(nodes[0].subMap, 0);
    EXPECT_EQ(map->GetSaveWeight(), 4);
}

TEST_F(CloudMapTest, PicturesFadeAndDeepNodesAreBoxes)
{
    Children("", 1);
    Children("c0", 1);
    Children("c0c0", 1);
    Children("c0c0c0", 1);
    Children("c0c0c0c0", 1);
    BuildTree();
    const auto map = Map(m_home);
    ASSERT_EQ(map->GetNodes().size(), 6u);
    utfstring svg;
    map->GetSvgDocument().GetXml(svg);
    // Pictures for depths 0 to 2 (the faded one with its opacity) and the
    // zoom-in icon of the depth-1 page.
    size_t images = 0;
    for (size_t at = svg.find("<image"); at != utfstring::npos; at = svg.find("<image", at + 1))
        ++images;
    EXPECT_EQ(images, 4u);
    EXPECT_NE(svg.find("opacity=\"0.498"), utfstring::npos);
    // Labels down to depth 4: five of the six titles.
    EXPECT_NE(svg.find(">c0c0c0c0<"), utfstring::npos);
    EXPECT_EQ(svg.find(">c0c0c0c0c0<"), utfstring::npos);
}
} // namespace

namespace
{
class DeepTreeTest : public DrawnMapFixture
{
};

TEST_F(DeepTreeTest, AChainDeeperThanTheLayoutsGoStopsAtTheirDepth)
{
    std::string parent;
    for (int i = 1; i <= 1200; ++i)
    {
        const std::string path = "p" + std::to_string(i);
        Page(path, parent);
        parent = path;
    }
    BuildTree();
    const auto map = MakeMap<CCloudMap>(std::make_unique<CCloudMapStyle>(), m_home);
    EXPECT_EQ(map->GetNodes().size(), static_cast<size_t>(kMaxDrawnTreeDepth));
    EXPECT_EQ(map->GetNodes().back().depth, kMaxDrawnTreeDepth - 1);
}
} // namespace
