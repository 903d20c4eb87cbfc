/*
 * Computes the editor's outlines as plain numbers from a control's width and height, without
 * keeping state or drawing. The frames and the end tabs are made larger than the control, so the
 * edges and corners it should not show fall outside its bounds. Insets are subtracted as they are,
 * so a control must be larger than twice the inset for its outline to keep its form.
 */
#include "Schedules/ScheduleEditorGeometry.h"

namespace
{

constexpr double kDelimiterThickness = 0.5;
constexpr double kDelimiterRadius = 6;
constexpr double kTabBorder = 2;
constexpr double kTabRadius = 6;
constexpr double kDayInset = 3;
constexpr double kDayRadius = 10;

} // namespace

CEditorShape GetTabAreaDelimiterShape(TabAreaDelimiter which, double width, double height)
{
    const double t = kDelimiterThickness;
    switch (which)
    {
    // With height 100 the rectangle runs from y = -99.5 to 99.5, which leaves its top edge above
    // the view.
    case TabAreaDelimiter::Main:
        // Both sides, the bottom edge and the two bottom corners.
        return {{t, -height + t, width - 2 * t, 2 * height - 2 * t}, kDelimiterRadius};
    case TabAreaDelimiter::TopRight:
        // The right side, the top edge and the top-right corner.
        return {{-width - t, t, 2 * width, 2 * height}, kDelimiterRadius};
    case TabAreaDelimiter::TopLeft:
        break;
    }
    // The left side, the top edge and the top-left corner.
    return {{t, t, 2 * width, 2 * height}, kDelimiterRadius};
}

CEditorShape GetFrequencyTabShape(FrequencyTab tab, double width, double height)
{
    const double b = kTabBorder;
    switch (tab)
    {
    case FrequencyTab::Weekly:
        return {{b, b, width - 2 * b, height - 2 * b}, 0};
    case FrequencyTab::Once:
        return {{b, b, 2 * width, height - 2 * b}, kTabRadius};
    case FrequencyTab::Monthly:
        break;
    }
    // With width 80 this runs from x = -82 to 78: only the rounded right end lies inside the tab.
    return {{-width - b, b, 2 * width, height - 2 * b}, kTabRadius};
}

CEditorShape GetDayToggleShape(double width, double height)
{
    const CEditorRect inset{kDayInset, kDayInset, width - 2 * kDayInset, height - 2 * kDayInset};
    // A 40 by 40 frame gives a side of 34 and radius 17, a full circle.
    if (width == height)
        return {inset, inset.m_width / 2};
    return {{inset.m_x, inset.m_y + 2, inset.m_width, inset.m_height}, kDayRadius};
}

bool DayToggleIsDrawn(bool hovered, bool selected)
{
    return hovered || selected;
}

std::vector<CEditorPoint> GetMonthArrowOutline(bool next, double width, double height)
{
    const double left = 8;
    const double right = width - 8;
    const double top = 6;
    const double bottom = height - 6;
    const double middle = (top + bottom) / 2;
    if (next)
        return {{left, top}, {left, bottom}, {right, middle}};
    return {{right, top}, {right, bottom}, {left, middle}};
}

std::vector<CEditorPoint> GetStartTimeChevronOutline(bool up, double width, double height)
{
    // x across the inner width from its left; y across the inner height
    // from the edge the chevron points to.
    static constexpr CEditorPoint kOutline[] = {{0.939, 1}, {1, 0.892}, {0.5, 0},
                                                {0, 0.892}, {0.06, 1},  {0.5, 0.216}};
    const double inset = 5;
    const double innerWidth = width - 2 * inset;
    const double innerHeight = height - 2 * inset;
    std::vector<CEditorPoint> points;
    for (const CEditorPoint& point : kOutline)
    {
        // The outline is stored tip first, so pointing down only measures from the other edge:
        // with height 20 the tip lies at y = 5 or 15.
        const double fromTip = point.m_y * innerHeight;
        points.push_back({inset + point.m_x * innerWidth, up ? inset + fromTip : height - inset - fromTip});
    }
    return points;
}

CEditorSeparators DefineHorizontalLineRects(double width)
{
    const auto line = [width](double y) { return CEditorRect{0, y, width, 1}; };
    // Values follow the struct's field order; the first two lines coincide at 0, the others lie at
    // 78, 406 and 528.
    return {line(0), line(0), line(78), line(78 + 328), line(78 + 328 + 122)};
}
