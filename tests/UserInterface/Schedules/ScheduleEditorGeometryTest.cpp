// The shapes of the scheduled-scan editor's drawn controls: which part of
// each frame shows, day toggles as circles or rounded bars, the arrows'
// outlines and the body's separators.
#include "Schedules/ScheduleEditorGeometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::string Text(const CEditorShape& shape)
{
    const CEditorRect& r = shape.m_rect;
    return std::to_string(r.m_x) + "," + std::to_string(r.m_y) + " " + std::to_string(r.m_width) + "x" +
           std::to_string(r.m_height) + " r" + std::to_string(shape.m_radius);
}

std::string Text(const std::vector<CEditorPoint>& outline)
{
    std::string out;
    for (const CEditorPoint& point : outline)
        out += "(" + std::to_string(static_cast<int>(point.m_x * 100 + 0.5)) + "," +
               std::to_string(static_cast<int>(point.m_y * 100 + 0.5)) + ")";
    return out;
}

TEST(ScheduleEditorGeometry, FramesTabsAndDayTogglesShowTheirPart)
{
    const struct
    {
        CEditorShape shape;
        CEditorShape expected;
    } cases[] = {
        // The frame below the tabs: both sides and the bottom edge show.
        {GetTabAreaDelimiterShape(TabAreaDelimiter::Main, 200, 100), {{0.5, -99.5, 199, 199}, 6}},
        // Beside the tabs: the top edge with the left or the right corner.
        {GetTabAreaDelimiterShape(TabAreaDelimiter::TopLeft, 80, 13), {{0.5, 0.5, 160, 26}, 6}},
        {GetTabAreaDelimiterShape(TabAreaDelimiter::TopRight, 80, 13), {{-80.5, 0.5, 160, 26}, 6}},
        // One segmented control: a rounded start, a plain middle, a rounded end.
        {GetFrequencyTabShape(FrequencyTab::Once, 70, 25), {{2, 2, 140, 21}, 6}},
        {GetFrequencyTabShape(FrequencyTab::Weekly, 80, 25), {{2, 2, 76, 21}, 0}},
        {GetFrequencyTabShape(FrequencyTab::Monthly, 70, 25), {{-72, 2, 140, 21}, 6}},
        // A square day toggle of 30 is a circle of 24; a weekday bar is
        // inset by 3 and moved 2 down.
        {GetDayToggleShape(30, 30), {{3, 3, 24, 24}, 12}},
        {GetDayToggleShape(106, 23), {{3, 5, 100, 17}, 10}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Text(test.shape), Text(test.expected));

    EXPECT_FALSE(DayToggleIsDrawn(false, false));
    EXPECT_TRUE(DayToggleIsDrawn(true, false));
    EXPECT_TRUE(DayToggleIsDrawn(false, true));
}

TEST(ScheduleEditorGeometry, ArrowsPointWhereTheyLead)
{
    // Month arrows: the base on one side, the tip in the middle of the other.
    EXPECT_EQ(Text(GetMonthArrowOutline(true, 26, 24)), "(800,600)(800,1800)(1800,1200)");
    EXPECT_EQ(Text(GetMonthArrowOutline(false, 26, 24)), "(1800,600)(1800,1800)(800,1200)");
    // Start-time chevrons: the tip in the middle of the edge they point to,
    // the notch 21.6 % in.
    const std::vector<CEditorPoint> up = GetStartTimeChevronOutline(true, 34, 20);
    const std::vector<CEditorPoint> down = GetStartTimeChevronOutline(false, 34, 20);
    ASSERT_EQ(up.size(), 6u);
    ASSERT_EQ(down.size(), 6u);
    EXPECT_EQ(Text({up[2], up[5]}), "(1700,500)(1700,716)");
    EXPECT_EQ(Text({down[2], down[5]}), "(1700,1500)(1700,1284)");
    EXPECT_EQ(Text({up[0], up[3]}), "(2754,1500)(500,1392)");
}

TEST(ScheduleEditorGeometry, SeparatorsLieBetweenTheSections)
{
    const CEditorSeparators lines = DefineHorizontalLineRects(300);
    const std::vector<double> tops = {lines.m_viewTopLine.m_y, lines.m_reportToUpdateTopLine.m_y,
                                      lines.m_scanFrequencyTopLine.m_y, lines.m_scanStartTimeTopLine.m_y,
                                      lines.m_scanStartTimeBottomLine.m_y};
    EXPECT_EQ(tops, (std::vector<double>{0, 0, 78, 406, 528}));
    EXPECT_EQ(lines.m_scanFrequencyTopLine.m_width, 300);
    EXPECT_EQ(lines.m_scanFrequencyTopLine.m_height, 1);
}

} // namespace
