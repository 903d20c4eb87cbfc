/*
 * Draws a month arrow: DrawBezel asks the editor geometry for the outline that fits the direction
 * and size, and FillOutline paints it in the current border colour.
 */
#include "Schedules/ScanFrequencyChangeMonthButtonCell.h"

#include "Look/UserInterfaceColours.h"
#include "Schedules/OutlineDrawing.h"
#include "Schedules/ScheduleEditorGeometry.h"

ScanFrequencyChangeMonthButtonCell::ScanFrequencyChangeMonthButtonCell(bool next) : m_next(next)
{
    // Inside a constructor this call runs this class's own version, even for a derived object.
    DefineColours();
}

void ScanFrequencyChangeMonthButtonCell::DefineColours()
{
    SetBorderColours(UserInterfaceColours::GetLightBlackTextColour(), GetDarkGreyBorderColour(),
                     GetDarkGreyBorderColour(), UserInterfaceColours::GetLightGreyLineColour());
}

void ScanFrequencyChangeMonthButtonCell::DrawBezel(const Cairo::RefPtr<Cairo::Context>& cairo, double width,
                                                   double height) const
{
    FillOutline(cairo, GetMonthArrowOutline(m_next, width, height), GetBorderColour());
}
