#pragma once
// The shapes the scheduled-scan editor draws for its own controls, apart
// from any drawing library: rectangles and outlines in the control's own
// coordinates (y down, as GTK draws), which the cells and views stroke and
// fill. Sizes are in points.
#include <vector>

struct CEditorRect
{
    double m_x = 0;
    double m_y = 0;
    double m_width = 0;
    double m_height = 0;
};

struct CEditorPoint
{
    double m_x = 0;
    double m_y = 0;
};

// A rounded rectangle (radius 0: a plain one; radius half the side of a
// square: a circle).
struct CEditorShape
{
    CEditorRect m_rect;
    double m_radius = 0;
};

// Which of the three frames around the frequency tabs a view is.
enum class TabAreaDelimiter
{
    Main,
    TopLeft,
    TopRight,
};

// The rounded rectangle a frame strokes (line width 0.5, radius 6), larger
// than the view so that only its part of the frame shows.
CEditorShape GetTabAreaDelimiterShape(TabAreaDelimiter which, double width, double height);

enum class FrequencyTab
{
    Once,
    Weekly,
    Monthly,
};

// A frequency tab's outline (border 2): Weekly a plain rectangle, Once and
// Monthly the rounded start and end of one rectangle.
CEditorShape GetFrequencyTabShape(FrequencyTab tab, double width, double height);

// A day toggle's outline: the frame inset by 3, a circle when the frame is
// square, else a rectangle of radius 10 moved 2 down.
CEditorShape GetDayToggleShape(double width, double height);
// Whether a day toggle draws its outline at all.
bool DayToggleIsDrawn(bool hovered, bool selected);

// The triangle of a month arrow (inset 8 left and right, 6 top and bottom).
std::vector<CEditorPoint> GetMonthArrowOutline(bool next, double width, double height);

// The chevron of a start-time arrow (inset 5), pointing up or down.
std::vector<CEditorPoint> GetStartTimeChevronOutline(bool up, double width, double height);

// The horizontal lines of the editor's body in a frame of the given width
// whose top is at y = 0: the view's top, the report's, the scan frequency's,
// the start time's top and bottom.
struct CEditorSeparators
{
    CEditorRect m_viewTopLine;
    CEditorRect m_reportToUpdateTopLine;
    CEditorRect m_scanFrequencyTopLine;
    CEditorRect m_scanStartTimeTopLine;
    CEditorRect m_scanStartTimeBottomLine;
};
CEditorSeparators DefineHorizontalLineRects(double width);
