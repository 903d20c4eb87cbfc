/*
 * Draws one tab as a rounded rectangle placed by the editor geometry: a selected tab is filled
 * first, and the border is then stroked in either case. The constructor sets the border width and
 * colours that DrawBezel uses.
 */
#include "Schedules/ScanFrequencyTabButtonCell.h"

ScanFrequencyTabButtonCell::ScanFrequencyTabButtonCell(FrequencyTab tab) : m_tab(tab)
{
    m_borderThickness = 2;
    m_radiusForRoundedRect = 6;
    DefineColours();
}

void ScanFrequencyTabButtonCell::DefineColours()
{
    m_lineColour = GetDarkGreyBorderColour();
    SetDifferentBackgroundColour(GetDarkGreyBorderColour());
}

void ScanFrequencyTabButtonCell::DrawBezel(const Cairo::RefPtr<Cairo::Context>& cairo, double width,
                                           double height) const
{
    const CEditorShape shape = GetFrequencyTabShape(m_tab, width, height);
    AddRoundedRectangle(cairo, shape.m_rect.m_x, shape.m_rect.m_y, shape.m_rect.m_width,
                        shape.m_rect.m_height, shape.m_radius);
    if (CheckIfButtonIsCurrentlySelected())
    {
        SetSourceColour(cairo, m_backgroundColour);
        // Keeps the path, which the stroke below still needs.
        cairo->fill_preserve();
    }
    SetSourceColour(cairo, m_lineColour);
    cairo->set_line_width(m_borderThickness);
    cairo->stroke();
}
