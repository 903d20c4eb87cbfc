/*
 * Draws one arrow of the start time by filling the chevron outline from the geometry functions
 * with the cell's current border colour; the direction is fixed at construction.
 */
#include "Schedules/ScanStartTimePlusMinusButtonCell.h"

#include "Look/UserInterfaceColours.h"
#include "Schedules/OutlineDrawing.h"
#include "Schedules/ScheduleEditorGeometry.h"

ScanStartTimePlusMinusButtonCell::ScanStartTimePlusMinusButtonCell(bool plus) : m_plus(plus)
{
    // A virtual call in a constructor runs this class's own version.
    DefineColours();
}

void ScanStartTimePlusMinusButtonCell::DefineColours()
{
    SetBorderColours(UserInterfaceColours::GetLightBlackTextColour(), GetDarkGreyBorderColour(),
                     GetDarkGreyBorderColour(), UserInterfaceColours::GetLightGreyLineColour());
}

void ScanStartTimePlusMinusButtonCell::DrawBezel(const Cairo::RefPtr<Cairo::Context>& cairo, double width,
                                                 double height) const
{
    FillOutline(cairo, GetStartTimeChevronOutline(m_plus, width, height), GetBorderColour());
}
