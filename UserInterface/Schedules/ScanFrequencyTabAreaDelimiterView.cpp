/*
 * Draws one thin rounded frame in a drawing area, with the shape picked by the delimiter given at
 * construction. The draw function reads the colour member each time it runs, so DefineColours has
 * only to change that member and ask for a redraw.
 */
#include "Schedules/ScanFrequencyTabAreaDelimiterView.h"

#include "Controls/CustomButtonCell.h"
#include "Look/UserInterfaceColours.h"

ScanFrequencyTabAreaDelimiterView::ScanFrequencyTabAreaDelimiterView(TabAreaDelimiter which) : m_which(which)
{
    DefineColours();
    set_draw_func(
        [this](const Cairo::RefPtr<Cairo::Context>& cairo, int width, int height)
        {
            const CEditorShape shape = GetTabAreaDelimiterShape(m_which, width, height);
            CustomButtonCell::AddRoundedRectangle(cairo, shape.m_rect.m_x, shape.m_rect.m_y,
                                                  shape.m_rect.m_width, shape.m_rect.m_height,
                                                  shape.m_radius);
            CustomButtonCell::SetSourceColour(cairo, m_delimiterLineColour);
            cairo->set_line_width(0.5);
            cairo->stroke();
        });
}

void ScanFrequencyTabAreaDelimiterView::DefineColours()
{
    if (UserInterfaceColours::IsDarkMode())
        m_delimiterLineColour = UserInterfaceColours::GetGreyTextColour();
    else
        m_delimiterLineColour.set_rgba(0.686, 0.729, 0.784, 1);
    // Without this the frame would keep its old colour until something else caused a redraw.
    queue_draw();
}
