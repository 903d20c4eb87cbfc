// The 3-D button map: the logo's slot, the first row, second-level buttons
// and the deeper list, icon fitting and the column width.
#include "Maps/NetMap.h"
#include "DrawnMapTestSupport.h"
#include "Maps/NetMapStyle.h"

namespace
{
class NetMapTest : public DrawnMapFixture
{
protected:
    // Makes the map of the home page with a style that the map then owns. The logo path is cleared
    // unless asked for, so that the expected positions do not depend on the size of a picture.
    std::unique_ptr<CNetMap> Map(bool withLogo = false)
    {
        auto style = std::make_unique<CNetMapStyle>();
        if (!withLogo)
            style->LogoPath.m_value.clear();
        return MakeMap<CNetMap>(std::move(style), m_home);
    }
};

TEST_F(NetMapTest, ButtonsByLevel)
{
    Children("", 2);
    Children("c0", 2);
    Children("c0c0", 1);
    BuildTree();
    const auto map = Map();
    const auto& nodes = map->GetNodes();
    // Home, two children, two below c0 and one below c0c0 make six. The loop below indexes both
    // lists with the same number, so a different count has to stop the test here.
    ASSERT_EQ(nodes.size(), 6u);
    const RECT extent = map->GetExtent();
    struct Expected
    {
        int32_t kind;
        RECT cell;
        RECT button;
    };
    // Column width 100 (short labels); no logo: a 100 x 90 slot centred
    // over the two columns of the first row.
    const std::vector<Expected> expected = {
        {kNetLogo, {60, 10, 160, 100}, {60, 10, 160, 100}},
        {kNetFirstRow, {10, 100, 110, 170}, {25, 100, 95, 150}},
        {kNetSecondLevel, {10, 170, 110, 200}, {22, 170, 97, 195}},
        {kNetListEntry, {10, 200, 110, 220}, {22, 200, 97, 215}},
        {kNetSecondLevel, {10, 230, 110, 260}, {22, 230, 97, 255}},
        {kNetFirstRow, {110, 100, 210, 170}, {125, 100, 195, 150}},
    };
    // The nodes come in tree order, a page before its children and these before its next sibling:
    // home, c0, c0c0, c0c0c0, c0c1, c1. Downwards, the first row ends at 170, c0c0 takes 30, its
    // list entry 20, and after a gap of 10 c0c1 starts at 230. The two columns span 10 to 210, so
    // the slot of 100 is centred on 110.
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        EXPECT_EQ(nodes[i].kind, expected[i].kind) << i;
        EXPECT_EQ(Unshifted(nodes[i].cell, extent), expected[i].cell) << i;
        EXPECT_EQ(Unshifted(nodes[i].button, extent), expected[i].button) << i;
    }
    // The first row's reservation reaches one column further right.
    EXPECT_EQ(extent, (RECT{10, 10, 310, 260}));
    EXPECT_EQ(map->GetDepthLimit(), 13);
    EXPECT_EQ(map->GetRowSwitchLevel(), 2);
}

TEST_F(NetMapTest, IconsFitWithinEightyByThirtyByAWholeFactor)
{
    // The factor is the larger of width / 80 and height / 30, each cut to a whole number. 160 by
    // 30 gives 2 and 1, so both sides are halved; 400 by 30 gives 5. 100 by 40 gives 1 and 1 and
    // keeps its size, although it is larger than 80 by 30.
    const std::vector<std::pair<std::pair<int64_t, int64_t>, std::pair<int64_t, int64_t>>> cases = {
        {{160, 30}, {80, 15}}, {{100, 40}, {100, 40}}, {{32, 24}, {32, 24}}, {{400, 30}, {80, 6}}};
    for (const auto& [given, fitted] : cases)
    {
        int64_t width = given.first;
        int64_t height = given.second;
        CNetMap::FitIcon(width, height);
        EXPECT_EQ(std::make_pair(width, height), fitted) << given.first << "x" << given.second;
    }
}

TEST_F(NetMapTest, TheColumnWidthFollowsTheLabelsWithinItsLimits)
{
    Children("", 2);
    // 200 wide letters need far more than the limit, so the width must stop at 280.
    m_pages.at("c0")->SetTitle(std::string(200, 'W').c_str());
    BuildTree();
    const auto map = Map();
    EXPECT_EQ(map->GetStyle()->GetStyleNumber(), 0);
    // The width worked out while drawing is written back to the map's style, where it can be read.
    EXPECT_EQ(static_cast<CNetMapStyle*>(map->GetStyle())->ColWidth.m_value, 280);
}

TEST_F(NetMapTest, TheLogoSetsTheRootSlot)
{
    Children("", 2);
    BuildTree();
    const auto map = Map(true);
    CDrawBitmap logo;
    logo.LoadResourceBitmap(L"Logo.png", true);
    ASSERT_FALSE(logo.IsEmpty()) << "the logo ships in the graphics folder";
    int64_t width = 0;
    int64_t height = 0;
    logo.GetSize(width, height);
    const RECT root = Unshifted(map->GetNodes()[0].cell, map->GetExtent());
    // With a logo the slot takes the picture's own size in place of 100 by 90. It still starts at
    // 10 from the top, hence height + 10.
    EXPECT_EQ(root.right - root.left, width);
    EXPECT_EQ(root.bottom, height + 10);
    utfstring svg;
    map->GetSvgDocument().GetXml(svg);
    EXPECT_NE(svg.find("<image"), utfstring::npos);
}
} // namespace
