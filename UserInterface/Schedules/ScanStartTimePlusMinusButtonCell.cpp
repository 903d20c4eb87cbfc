#include "Schedules/ScanStartTimePlusMinusButtonCell.h"

#include "Look/UserInterfaceColours.h"
#include "Schedules/OutlineDrawing.h"
#include "Schedules/ScheduleEditorGeometry.h"

ScanStartTimePlusMinusButtonCell::ScanStartTimePlusMinusButtonCell(bool plus) : m_plus(plus)
{
    DefineColours();
}

void ScanStartTimePlusMinusButtonCell::DefineColours()
{
    m_buttonBeingClickedBorderColour = UserInterfaceColours::GetLightBlackTextColour();
    m_buttonNotBeingClickedBorderColour = GetDarkGreyBorderColour();
    m_buttonBeingHoveredOverBorderColour = GetDarkGreyBorderColour();
    m_buttonIsDisabledBorderColour = UserInterfaceColours::GetLightGreyLineColour();
    if (IsEnabled())
        ButtonHasBeenEnabled();
    else
        ButtonHasBeenDisabled();
}

void ScanStartTimePlusMinusButtonCell::DrawBezel(const Cairo::RefPtr<Cairo::Context>& cairo, double width,
                                                 double height) const
{
    FillOutline(cairo, GetStartTimeChevronOutline(m_plus, width, height), GetBorderColour());
}
