/*
 * Paints the editor's text buttons and picks their title colour. One border colour serves the
 * outline, the pressed fill and the idle title, so the title must turn white on the fill to stay
 * readable.
 */
#include "Schedules/SetupScheduledScanButtonCell.h"

#include "Look/UserInterfaceColours.h"

SetupScheduledScanButtonCell::SetupScheduledScanButtonCell()
{
    m_borderThickness = 2;
    m_radiusForRoundedRect = 6;
    DefineColours();
}

void SetupScheduledScanButtonCell::DefineColours()
{
    SetBorderColours(GetDarkGreyBorderColour(), GetDarkGreyBorderColour(), GetDarkGreyBorderColour(),
                     UserInterfaceColours::GetLightGreyLineColour());
}

void SetupScheduledScanButtonCell::DrawBezel(const Cairo::RefPtr<Cairo::Context>& cairo, double width,
                                             double height) const
{
    const double inset = 2;
    // The 2-wide stroke reaches 1 beyond this path, so the inset keeps it inside the widget.
    AddRoundedRectangle(cairo, inset, inset, width - 2 * inset, height - 2 * inset, m_radiusForRoundedRect);
    SetSourceColour(cairo, GetBorderColour());
    // Unlike fill, fill_preserve keeps the path for the stroke.
    if (IsBeingClicked() && IsEnabled())
        cairo->fill_preserve();
    cairo->set_line_width(m_borderThickness);
    cairo->stroke();
}

Gdk::RGBA SetupScheduledScanButtonCell::GetTitleColour() const
{
    return IsBeingClicked() && IsEnabled() ? UserInterfaceColours::GetWhiteColour() : GetBorderColour();
}
