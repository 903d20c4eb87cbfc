/*
 * Draws a day toggle according to its hover, selected and enabled states. The constructor sets
 * metrics and colours; DrawBezel returns early when the toggle is not to be shown, otherwise takes
 * the shape from the editor geometry, fills it when selected and strokes its border.
 */
#include "Schedules/ScanFrequencyDayButtonCell.h"

#include "Look/UserInterfaceColours.h"
#include "Schedules/ScheduleEditorGeometry.h"

ScanFrequencyDayButtonCell::ScanFrequencyDayButtonCell()
{
    m_borderThickness = 2;
    m_radiusForRoundedRect = 10;
    m_interiorXOffset = -10;
    m_interiorWidthOffset = 20;
    DefineColours();
}

void ScanFrequencyDayButtonCell::DefineColours()
{
    m_lineColour = GetDarkGreyBorderColour();
    SetDifferentBackgroundColour(GetDarkGreyBorderColour());
    m_disabledAndSelectedBorderAndBackgroundColour = UserInterfaceColours::GetLightGreyLineColour();
}

void ScanFrequencyDayButtonCell::DrawBezel(const Cairo::RefPtr<Cairo::Context>& cairo, double width,
                                           double height) const
{
    const bool selected = CheckIfButtonIsCurrentlySelected();
    if (!DayToggleIsDrawn(MouseHasEnteredButton(), selected))
        return;
    const CEditorShape shape = GetDayToggleShape(width, height);
    AddRoundedRectangle(cairo, shape.m_rect.m_x, shape.m_rect.m_y, shape.m_rect.m_width,
                        shape.m_rect.m_height, shape.m_radius);
    // When disabled, border and fill share one colour, so a selected day looks like a plain patch.
    const Gdk::RGBA& colour = IsEnabled() ? m_lineColour : m_disabledAndSelectedBorderAndBackgroundColour;
    if (selected)
    {
        SetSourceColour(cairo,
                        IsEnabled() ? m_backgroundColour : m_disabledAndSelectedBorderAndBackgroundColour);
        // A plain fill would clear the path and leave the stroke below nothing to draw.
        cairo->fill_preserve();
    }
    SetSourceColour(cairo, colour);
    cairo->set_line_width(m_borderThickness);
    cairo->stroke();
}
