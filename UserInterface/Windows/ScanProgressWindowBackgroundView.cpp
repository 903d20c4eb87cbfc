/*
 * Computes the end points of ten lines once, in the constructor, and strokes them whenever GTK
 * asks for a redraw. The points derive from the size given then, not from the widget's later
 * allocation, so other code can read them for its layout straight after construction.
 */
#include "Windows/ScanProgressWindowBackgroundView.h"

#include "Look/UserInterfaceColours.h"
#include "Windows/AttachedSheetView.h"

ScanProgressWindowBackgroundView::ScanProgressWindowBackgroundView(int width, int height)
{
    set_size_request(width, height);
    // Without this the view would catch clicks meant for widgets it overlaps.
    set_can_target(false);
    DefineLinePoints(width, height);
    set_draw_func([this](const Cairo::RefPtr<Cairo::Context>& cairo, int, int) { Draw(cairo); });
}

// Top and bottom lie at fixed heights: 110, and 110 + 240 = 350. The width moves only the right
// and middle lines and the short lines halfway between left and middle.
void ScanProgressWindowBackgroundView::DefineLinePoints(int width, int height)
{
    const double inset = AttachedSheetView::kInternalCornersOffset;
    m_internalTopLeftCorner = {inset, 0};
    m_internalTopRightCorner = {width - inset, 0};
    m_internalBottomLeftCorner = {inset, height - inset};
    const Point tl = m_internalTopLeftCorner;
    const Point tr = m_internalTopRightCorner;
    const double left = tl.x + kDistanceFromVerticalBordersToLines;
    const double right = tr.x - kDistanceFromVerticalBordersToLines;
    const double top = tl.y + kDistanceFromTopBorderToTopLine;
    const double bottom = top + kDistanceBetweenHorizontalLines;
    const double gap = kDistanceBetweenHorizontalAndVerticalLines;
    m_topHorizontalLine = {{left, top}, {right, top}};
    m_bottomHorizontalLine = {{left, bottom}, {right, bottom}};
    m_leftVerticalLine = {{left, top + gap}, {left, bottom - gap}};
    // The ring's panel is as wide as it is high.
    const double middle = right - kDistanceBetweenHorizontalLines;
    m_middleVerticalLine = {{middle, top + gap}, {middle, bottom - gap}};
    m_rightVerticalLine = {{right, top + gap}, {right, bottom - gap}};
    const double mini = (left + middle) / 2;
    // With a top of 110 the upper short line runs from 110 + 20 + 30 = 160 to 196; the lower one
    // mirrors it from 264 to 300.
    const double miniTop = top + gap + kMiniVerticalLineOffset;
    m_topMiniVerticalLine = {{mini, miniTop}, {mini, miniTop + kMiniVerticalLineLength}};
    const double miniBottom = bottom - gap - kMiniVerticalLineOffset;
    m_bottomMiniVerticalLine = {{mini, miniBottom - kMiniVerticalLineLength}, {mini, miniBottom}};
    const double tiny = tl.x + kDistanceFromVerticalBordersToMiniMiniLines;
    // The three tiny lines start at 384, 434 and 484: each is 16 long with a gap of 34 before the
    // next.
    double tinyTop = bottom + kDistanceBetweenMiniMiniVerticalLines;
    for (Line* const line :
         {&m_topMiniMiniVerticalLine, &m_middleMiniMiniVerticalLine, &m_bottomMiniMiniVerticalLine})
    {
        *line = {{tiny, tinyTop}, {tiny, tinyTop + kMiniMiniVerticalLineLength}};
        tinyTop += kMiniMiniVerticalLineLength + kDistanceBetweenMiniMiniVerticalLines;
    }
}

void ScanProgressWindowBackgroundView::Draw(const Cairo::RefPtr<Cairo::Context>& cairo) const
{
    const Gdk::RGBA colour = UserInterfaceColours::GetLightGreyOrBlackLineColour();
    cairo->set_source_rgba(colour.get_red(), colour.get_green(), colour.get_blue(), colour.get_alpha());
    cairo->set_line_width(kLineWidth);
    for (const Line* const line :
         {&m_topHorizontalLine, &m_bottomHorizontalLine, &m_leftVerticalLine, &m_middleVerticalLine,
          &m_rightVerticalLine, &m_topMiniVerticalLine, &m_bottomMiniVerticalLine, &m_topMiniMiniVerticalLine,
          &m_middleMiniMiniVerticalLine, &m_bottomMiniMiniVerticalLine})
    {
        // Moving first starts a separate piece of the path, so a single stroke draws all lines
        // without joining them.
        cairo->move_to(line->start.x, line->start.y);
        cairo->line_to(line->end.x, line->end.y);
    }
    cairo->stroke();
}
