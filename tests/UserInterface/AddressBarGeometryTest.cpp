// The address bar's drawing rules and the widening of the address background.
#include "AddressBar/AddressBarGeometry.h"
#include "AddressBar/AddressBarBackgroundState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Status = AddressBarBackgroundState::FrameStatus;
using Outcome = AddressBarBackgroundState::Outcome;
using Role = AddressBarGeometry::ColourRole;
} // namespace

TEST(AddressBarGeometryTest, RoundButtonColoursFollowHoverPressAndEnabled)
{
    struct Case
    {
        bool hovered, pressed, enabled;
        AddressBarGeometry::RoundButtonColours colours;
    };
    const Case cases[] = {
        {false, false, true, {Role::EnabledGreyLine, Role::WindowBackground}},
        {false, false, false, {Role::DisabledGreyLine, Role::WindowBackground}},
        {true, false, true, {Role::WindowBackground, Role::EnabledGreyLine}},
        {true, true, true, {Role::HighlightedGreyLine, Role::EnabledGreyLine}},
        // Hovering or pressing a disabled button leaves its disabled colours.
        {true, false, false, {Role::DisabledGreyLine, Role::WindowBackground}},
        {true, true, false, {Role::DisabledGreyLine, Role::WindowBackground}},
        {false, true, true, {Role::EnabledGreyLine, Role::WindowBackground}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddressBarGeometry::GetRoundButtonColours(c.hovered, c.pressed, c.enabled), c.colours)
            << c.hovered << c.pressed << c.enabled;
}

TEST(AddressBarGeometryTest, PartsOfTheButtonsAndTheBackground)
{
    EXPECT_EQ(AddressBarGeometry::GetRoundButtonOval(30, 30), (AddressBarRect{3, 3, 24, 24}));
    EXPECT_EQ(AddressBarGeometry::GetRoundButtonIconSquare(30, 30), (AddressBarRect{9, 9, 12, 12}));
    EXPECT_EQ(AddressBarGeometry::GetBackDisc(40, 20), (AddressBarRect{2, 1, 36, 18}));
    EXPECT_FALSE(AddressBarGeometry::FillsBackgroundWhite(28));
    EXPECT_FALSE(AddressBarGeometry::FillsBackgroundWhite(200));
    EXPECT_TRUE(AddressBarGeometry::FillsBackgroundWhite(201));
    EXPECT_EQ(AddressBarGeometry::GetHintPoint(120, 44), (AddressBarPoint{220, 70}));
}

TEST(AddressBarGeometryTest, TheForwardShapeIsHollowedAroundTheBackDiscInsideItsFrame)
{
    for (const double size : {24.0, 32.0, 40.0})
    {
        const AddressBarGeometry::ForwardShape shape =
            AddressBarGeometry::GetForwardShape(size, size, size, size);
        const AddressBarRect disc = AddressBarGeometry::GetBackDisc(size, size);
        // The hollow keeps its gap from the disc: same centre, wider radius.
        EXPECT_DOUBLE_EQ(shape.hollowCentre.y, disc.y + disc.height / 2);
        EXPECT_DOUBLE_EQ(shape.hollowRadius, disc.width / 2 + AddressBarGeometry::kForwardHollowGap);
        // The corners where the hollow meets the top and bottom edges lie in the frame.
        const double dy = shape.hollowCentre.y - shape.top;
        ASSERT_LT(dy, shape.hollowRadius);
        const double cornerX =
            shape.hollowCentre.x + std::sqrt(shape.hollowRadius * shape.hollowRadius - dy * dy);
        EXPECT_GE(cornerX, 0) << size;
        EXPECT_LT(shape.hollowCentre.x + shape.hollowRadius, shape.right) << size;
        EXPECT_GT(shape.top, 0);
        EXPECT_LT(shape.bottom, size);
    }
}

TEST(AddressBarBackgroundStateTest, WidensWhileAPageLoadsAndNarrowsAfter)
{
    AddressBarBackgroundState state;
    EXPECT_EQ(state.GetFrameStatus(), Status::Contracted);
    EXPECT_DOUBLE_EQ(state.LeftEdgeOffset(0), AddressBarBackgroundState::kExpansionAnimationLength);
    // An expansion when no page is loading does nothing.
    EXPECT_EQ(state.AnimateExpansion(false), Outcome::Nothing);
    EXPECT_EQ(state.GetFrameStatus(), Status::Contracted);

    EXPECT_EQ(state.AnimateExpansion(true), Outcome::Started);
    EXPECT_EQ(state.GetFrameStatus(), Status::Expanding);
    EXPECT_DOUBLE_EQ(state.LeftEdgeOffset(0.5), AddressBarBackgroundState::kExpansionAnimationLength / 2.0);
    EXPECT_EQ(state.AnimateExpansion(true), Outcome::Nothing);
    EXPECT_TRUE(state.AnimationCompleted());
    EXPECT_EQ(state.GetFrameStatus(), Status::Expanded);
    EXPECT_DOUBLE_EQ(state.LeftEdgeOffset(0.3), 0);

    // A contraction while a page is still loading does nothing.
    EXPECT_EQ(state.AnimateContraction(true), Outcome::Nothing);
    EXPECT_EQ(state.GetFrameStatus(), Status::Expanded);
    EXPECT_EQ(state.AnimateContraction(false), Outcome::Started);
    EXPECT_EQ(state.GetFrameStatus(), Status::Contracting);
    EXPECT_DOUBLE_EQ(state.LeftEdgeOffset(1.5), AddressBarBackgroundState::kExpansionAnimationLength);
    EXPECT_FALSE(state.AnimationCompleted());
    EXPECT_EQ(state.GetFrameStatus(), Status::Contracted);
}

TEST(AddressBarBackgroundStateTest, RequestsMeetingARunningAnimationWaitAndEndContracted)
{
    AddressBarBackgroundState state;
    // A load that starts and ends within one animation: the narrowing waits
    // for the widening, then runs once the page is no longer loading.
    ASSERT_EQ(state.AnimateExpansion(true), Outcome::Started);
    EXPECT_EQ(state.AnimateContraction(false), Outcome::RetryLater);
    EXPECT_TRUE(state.AnimationCompleted());
    EXPECT_EQ(state.AnimateContraction(false), Outcome::Started);
    EXPECT_FALSE(state.AnimationCompleted());
    EXPECT_EQ(state.GetFrameStatus(), Status::Contracted);

    // And the other way: a widening asked for while narrowing waits too.
    ASSERT_EQ(state.AnimateExpansion(true), Outcome::Started);
    state.AnimationCompleted();
    ASSERT_EQ(state.AnimateContraction(false), Outcome::Started);
    EXPECT_EQ(state.AnimateExpansion(true), Outcome::RetryLater);
    state.AnimationCompleted();
    EXPECT_EQ(state.AnimateExpansion(true), Outcome::Started);

    // No change of 0, nothing while an animation runs.
    AddressBarBackgroundState idle;
    EXPECT_EQ(idle.AnimateExpansionOrContractionWithLengthDifference(0, true), Outcome::Nothing);
    EXPECT_EQ(idle.AnimateExpansionOrContractionWithLengthDifference(-15, false), Outcome::Started);
    EXPECT_EQ(idle.AnimateExpansionOrContractionWithLengthDifference(15, true), Outcome::Nothing);
    // Completing with no animation running changes nothing.
    AddressBarBackgroundState fresh;
    EXPECT_FALSE(fresh.AnimationCompleted());
    EXPECT_EQ(fresh.GetFrameStatus(), Status::Contracted);
}
