// Where attached windows stand beside their point, and where a text cell
// puts its text vertically.
#include "Controls/Geometry/AttachedWindowGeometry.h"
#include "Controls/Geometry/VerticalCentring.h"

#include <gtest/gtest.h>

using AttachedWindowGeometry::DownloadProgressAttachmentPoint;
using AttachedWindowGeometry::Frame;
using AttachedWindowGeometry::WindowFrame;

TEST(AttachedWindowGeometryTest, TheWindowStandsBesideItsPointByArrowPosition)
{
    // A 200 by 60 view attached at (300, 400) with distance 97.
    struct Case
    {
        unsigned arrowPosition;
        Frame expected;
    };
    const Case cases[] = {
        // Arrow on the left edge: 97 right of the point, centred on it, room for the arrow.
        {0, {397, 400 - 31, 202 + 14, 62}},
        // Arrow on the right edge: the same room and distance (its caller places it).
        {1, {397, 400 - 31, 202 + 14, 62}},
        // Arrow on the top edge: moved down by the distance, the arrow's room above the view.
        {2, {300, 400 + 97 - 38, 202, 62 + 14}},
        // No arrow: no room for one, and the distance is ignored.
        {4, {300, 400 - 31, 202, 62}},
        {3, {300, 400 - 31, 202, 62}},
    };
    for (const Case& c : cases)
    {
        const Frame frame = WindowFrame({300, 400}, 200, 60, c.arrowPosition, 97);
        EXPECT_DOUBLE_EQ(frame.x, c.expected.x) << c.arrowPosition;
        EXPECT_DOUBLE_EQ(frame.y, c.expected.y) << c.arrowPosition;
        EXPECT_DOUBLE_EQ(frame.width, c.expected.width) << c.arrowPosition;
        EXPECT_DOUBLE_EQ(frame.height, c.expected.height) << c.arrowPosition;
    }
}

TEST(AttachedWindowGeometryTest, AnOddHeightIsCentredByHalves)
{
    const Frame frame = WindowFrame({10, 100}, 50, 21, 4, 0);
    EXPECT_DOUBLE_EQ(frame.height, 23);
    EXPECT_DOUBLE_EQ(frame.y, 100 - 11.5);
}

TEST(AttachedWindowGeometryTest, TheDownloadBubbleSitsInTheReferenceViewsLowerRightCorner)
{
    // A 1000 by 600 web view and a 260 points wide bubble.
    const auto point = DownloadProgressAttachmentPoint(1000, 600, 260);
    EXPECT_DOUBLE_EQ(point.x, 712);
    EXPECT_DOUBLE_EQ(point.y, 556);
    // Its window: the right edge 26 points inside the view (the view's margins
    // included), the middle 44 points above the bottom.
    const Frame frame = WindowFrame(point, 260, 50, 4, 0);
    EXPECT_DOUBLE_EQ(frame.x + frame.width, 1000 - 26);
    EXPECT_DOUBLE_EQ(frame.y + frame.height / 2, 600 - 44);
}

TEST(VerticalCentringTest, TheTextStandsInTheMiddleMovedByTheOffset)
{
    // A 14 points high text in a 20 points high cell at y 0 and at y 30.
    EXPECT_DOUBLE_EQ(VerticalCentring::TitleY(0, 20, 14, 0), 3);
    EXPECT_DOUBLE_EQ(VerticalCentring::TitleY(30, 20, 14, 0), 33);
    // The schedule table's report column: 50 points high rows, offset 4.
    EXPECT_DOUBLE_EQ(VerticalCentring::TitleY(0, 50, 30, 4), 14);
    // A text taller than its cell starts above the cell's top.
    EXPECT_DOUBLE_EQ(VerticalCentring::TitleY(0, 20, 30, 0), -5);
}
