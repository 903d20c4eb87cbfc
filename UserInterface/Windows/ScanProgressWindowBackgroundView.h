#pragma once
// The ten thin lines of the scan progress sheet, drawn over the sheet's
// body: two horizontal lines framing the counters and the ring, three
// vertical ones, two short ones between the counters and three tiny ones
// before the scan type, start page and status. Their end points are where
// the sheet's views are placed.
#include <gtkmm/drawingarea.h>

class ScanProgressWindowBackgroundView : public Gtk::DrawingArea
{
public:
    struct Point
    {
        double x;
        double y;
    };
    struct Line
    {
        Point start;
        Point end;
    };

    static constexpr double kLineWidth = 0.8;
    static constexpr double kDistanceFromTopBorderToTopLine = 110;
    static constexpr double kDistanceFromVerticalBordersToLines = 30;
    static constexpr double kDistanceFromVerticalBordersToMiniMiniLines = 120;
    static constexpr double kDistanceBetweenHorizontalLines = 240;
    static constexpr double kDistanceBetweenHorizontalAndVerticalLines = 20;
    static constexpr double kDistanceBetweenMiniMiniVerticalLines = 34;
    static constexpr double kMiniVerticalLineOffset = 30;
    static constexpr double kMiniVerticalLineLength = 36;
    static constexpr double kMiniMiniVerticalLineLength = 16;

    // The lines for a sheet of that size (y grows downwards; the inner
    // corners lie one point inside the left and right edges).
    ScanProgressWindowBackgroundView(int width, int height);

    Line m_topHorizontalLine{}, m_bottomHorizontalLine{}, m_leftVerticalLine{}, m_middleVerticalLine{},
        m_rightVerticalLine{}, m_topMiniVerticalLine{}, m_bottomMiniVerticalLine{},
        m_topMiniMiniVerticalLine{}, m_middleMiniMiniVerticalLine{}, m_bottomMiniMiniVerticalLine{};
    Point m_internalTopLeftCorner{}, m_internalTopRightCorner{}, m_internalBottomLeftCorner{};

private:
    void DefineLinePoints(int width, int height);
    void Draw(const Cairo::RefPtr<Cairo::Context>& cairo) const;
};
