// The left menu's drawing places and the colours of its items' states.
#include "Layout/LeftMenuLayout.h"

#include <gtest/gtest.h>

using namespace LeftMenuLayout;

TEST(LeftMenuLayout, PanelSeparatorsAreEngravedAndTheBorderFollowsTheRightEdge)
{
    // The arguments are the panel's width and height. A separator's width is the panel's less one
    // point at each end, 200 - 2 = 198, and the border takes the last column, x = 200 - 1 = 199,
    // over the full height of 700.
    const PanelLines lines = GetPanelLines(200, 700);
    // Each separator is a dark line directly over a light one, inset a point at both ends.
    EXPECT_EQ(lines.firstDark, (Rect{1, 237, 198, 1}));
    EXPECT_EQ(lines.firstLight, (Rect{1, 238, 198, 1}));
    EXPECT_EQ(lines.secondDark, (Rect{1, 442, 198, 1}));
    EXPECT_EQ(lines.secondLight, (Rect{1, 443, 198, 1}));
    EXPECT_EQ(lines.rightBorder, (Rect{199, 0, 1, 700}));
}

TEST(LeftMenuLayout, ItemsStayInTheirGroupsBetweenTheSeparators)
{
    const PanelLines lines = GetPanelLines(kPanelWidth, 700);
    // The bottom is the first y past the rectangle, so two frames touch without overlapping when
    // one's bottom equals the other's y.
    const auto bottom = [](const Rect& r) { return r.y + r.height; };
    // Comparing with y + 1 lets the button touch the first row but not reach a whole point into
    // it.
    EXPECT_LT(bottom(GetCheckButtonFrame()), GetScopeRowFrame(0).y + 1);
    EXPECT_EQ(GetScopeRowFrame(1).y - GetScopeRowFrame(0).y, kScopeRowHeight);
    EXPECT_LE(bottom(GetScopeRowFrame(1)), lines.firstDark.y);
    for (int index = 0; index < kCommandButtonCount; ++index)
    {
        const Rect frame = GetCommandButtonFrame(index);
        SCOPED_TRACE(index);
        EXPECT_LT(frame.x + frame.width, lines.rightBorder.x + 1);
        // Buttons 0 to 2 stand between the two separators and the rest below the second, so a
        // button that changes group needs this bound and the 3 below changed together.
        if (index < 3)
        {
            EXPECT_GT(frame.y, bottom(lines.firstLight));
            EXPECT_LE(bottom(frame), lines.secondDark.y);
        }
        else
            EXPECT_GT(frame.y, bottom(lines.secondLight));
        // Button 0 has none above it and button 3 has a separator between it and button 2. The
        // others must follow the button before them without a gap.
        if (index > 0 && index != 3)
            EXPECT_EQ(frame.y, bottom(GetCommandButtonFrame(index - 1)));
    }
}

TEST(LeftMenuLayout, SelectingARowLightsTheGuideDownToItAndItsBranchOnly)
{
    struct Case
    {
        int row;
        // Entry i of vertical is the piece of the guide leading down to row i, and entry i of
        // horizontal is that row's branch.
        std::array<bool, 4> vertical, horizontal;
    };
    const Case cases[] = {
        {0, {true, false, false, false}, {true, false, false, false}},
        {1, {true, true, false, false}, {false, true, false, false}},
        {3, {true, true, true, true}, {false, false, false, true}},
        {-1, {}, {}},
        {4, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        // Row 1 needs verticals 0 and 1 to be reached but lights branch 1 alone. Rows -1 and 4 lie
        // outside the four entries and must give an unlit guide, not an index out of bounds.
        const IndentationLighting lighting = GetIndentationLighting(c.row);
        EXPECT_EQ(lighting.vertical, c.vertical);
        EXPECT_EQ(lighting.horizontal, c.horizontal);
    }
}

TEST(LeftMenuLayout, TheGuideBranchesReachEachRowsDiscAtItsCentre)
{
    const Rect guide = GetIndentationFrame();
    // The segments alternate, vertical then branch, for each row. A branch starts at x = 1 and
    // lies on the last point of its vertical, 0 + 44 - 1 = 43 and 44 + 44 - 1 = 87, so no point is
    // drawn twice.
    const std::array<Rect, 4> segments = GetIndentationSegments(guide.width, guide.height);
    // The first vertical runs from the top to the first branch; the second continues it.
    EXPECT_EQ(segments[0], (Rect{0, 0, 1, 44}));
    EXPECT_EQ(segments[1], (Rect{1, 43, guide.width - 1, 1}));
    EXPECT_EQ(segments[2], (Rect{0, 44, 1, 44}));
    EXPECT_EQ(segments[3], (Rect{1, 87, guide.width - 1, 1}));
    // The guide starts under the build button.
    EXPECT_EQ(guide.y, GetCheckButtonFrame().y + GetCheckButtonFrame().height);
    const RadioDiscs discs = GetRadioDiscs(kScopeRowHeight);
    for (int row = 0; row < 2; ++row)
    {
        SCOPED_TRACE(row);
        // Row 0 takes segment 1 and row 1 takes segment 3, the branches.
        const Rect branch = segments[1 + 2 * row];
        // Half a point moves from the top of the one-point line to its middle, to compare it with
        // the disc's centre.
        const double branchY = guide.y + branch.y + 0.5;
        const double discCentreY = GetScopeRowFrame(row).y + discs.outer.y + discs.outer.height / 2;
        EXPECT_NEAR(branchY, discCentreY, 0.5);
        EXPECT_EQ(guide.x + branch.x + branch.width, discs.outer.x);
    }
}

TEST(LeftMenuLayout, RadioDiscsAreWholePointsWithTheInnerDiscCentred)
{
    const RadioDiscs discs = GetRadioDiscs(kScopeRowHeight);
    // The inner disc is 8 points smaller, which leaves 4 on each side: 60 + 4 = 64 and 16 + 4 =
    // 20. An odd difference would put it on half points.
    EXPECT_EQ(discs.outer, (Rect{60, 16, 14, 14}));
    EXPECT_EQ(discs.inner, (Rect{64, 20, 6, 6}));
    EXPECT_EQ(GetScopeTitleX(kScopeRowHeight), 80);
}

TEST(LeftMenuLayout, BuildButtonAndCommandGlyphsStandWhereTheCellsPutThem)
{
    EXPECT_EQ(GetCheckButtonBezel(199, 52), (Rect{22, 6, 148, 39}));
    EXPECT_EQ(GetCheckButtonGlyph(200, 52), (Rect{42, 18, 20, 20}));
    EXPECT_EQ(GetCheckButtonTitleCentreX(200), 112);
    // Glyphs of different sizes share the centre x = 40: 32 + 16 / 2 and 34 + 12 / 2. In the
    // 40-point cell the 15-point glyph leaves 25 points over, and its top is at 13, not 12.5.
    EXPECT_EQ(GetCommandGlyphFrame(CommandGlyph::Save, 40), (Rect{32, 12, 16, 16}));
    EXPECT_EQ(GetCommandGlyphFrame(CommandGlyph::MapTree, 40), (Rect{32, 13, 16, 15}));
    EXPECT_EQ(GetCommandGlyphFrame(CommandGlyph::StopRecording, 40), (Rect{34, 14, 12, 12}));
    // The widest glyph ends at 32 + 16 = 48, so a title starting earlier would run into it.
    EXPECT_GE(GetCommandTitleX(), 48);
}

TEST(LeftMenuLayout, ItemsLightAndDarkenByTheirState)
{
    using R = ColourRole;
    struct Case
    {
        const char* what;
        // The values stand for enabled, hovered, pressed and held lit, in that order.
        ItemState state;
        bool dark;
        ItemLook command, check;
    };
    const Case cases[] = {
        {"resting", {}, false, {false, R::GreyText, R::GreyText}, {false, R::GreyText, R::GreyText}},
        {"hovered", {true, true}, false, {true, R::GreyText, R::GreyText}, {true, R::GreyText, R::GreyText}},
        {"pressed",
         {true, true, true},
         false,
         {true, R::BlackLine, R::BlackLine},
         {true, R::BlackLine, R::BlackLine}},
        {"pressed, dark",
         {true, true, true},
         true,
         {true, R::DimmedGreyText, R::BlackLine},
         {true, R::BlackLine, R::BlackLine}},
        {"held lit",
         {true, false, false, true},
         false,
         {true, R::GreyText, R::GreyText},
         {false, R::GreyText, R::GreyText}},
        {"disabled under the pointer",
         {false, true, false, true},
         false,
         {false, R::BlackLine, R::BlackLine},
         {false, R::BlackLine, R::BlackLine}},
    };
    const auto same = [](const ItemLook& a, const ItemLook& b)
    { return a.lit == b.lit && a.title == b.title && a.glyph == b.glyph; };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(same(GetCommandButtonLook(c.state, c.dark), c.command));
        EXPECT_TRUE(same(GetCheckButtonLook(c.state), c.check));
        // A scope row lights for an enabled item under the pointer and for nothing else, so the
        // held-lit case, which lights a command button, leaves the row unlit.
        EXPECT_EQ(GetScopeRowLook(c.state).lit, c.state.enabled && c.state.hovered);
    }
}
