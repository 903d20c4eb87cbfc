/*
 * Keeps the state of a drawn button, turns it into one border colour and paints the bezel. The
 * state methods record a flag and let ApplyBorderRule choose among the four border colours;
 * DrawBezel reads only the chosen colour. A direct write to one of the four public colours
 * therefore shows only after the rule runs again, which SetBorderColours sees to. Nothing here
 * requests a redraw, so the caller must queue one after a change.
 */
#include "Controls/CustomButtonCell.h"

#include "Look/UserInterfaceColours.h"

#include <algorithm>
#include <cmath>

// A new cell is invisible: its borders, background and line colour are all transparent until the
// owner sets them.
CustomButtonCell::CustomButtonCell()
{
    m_blueBackgroundColour.set_rgba(0.271, 0.514, 0.929, 0.95);
    m_transparentBackgroundColour = GetTransparentBackgroundColour();
    DefineGreyLineColours();
    m_buttonNotBeingClickedBorderColour = m_buttonBeingHoveredOverBorderColour =
        m_buttonBeingClickedBorderColour = m_buttonIsDisabledBorderColour =
            UserInterfaceColours::GetTransparentColour();
    m_borderColour = m_buttonNotBeingClickedBorderColour;
    m_backgroundColour = m_lineColour = UserInterfaceColours::GetTransparentColour();
}

// The greys are copied for the look in force at the call, so a change between light and dark needs
// another call.
void CustomButtonCell::DefineGreyLineColours()
{
    const bool dark = UserInterfaceColours::IsDarkMode();
    m_enabledGreyLineColour =
        dark ? UserInterfaceColours::GetGreyTextColour() : UserInterfaceColours::GetBlackLineColour();
    if (dark)
        m_disabledGreyLineColour = UserInterfaceColours::GetBlackLineColour();
    else
        m_disabledGreyLineColour.set_rgba(0.78, 0.78, 0.78, 1);
    m_highlightedGreyLineColour = UserInterfaceColours::GetDarkerGreyTextColour();
}

void CustomButtonCell::AddRoundedRectangle(const Cairo::RefPtr<Cairo::Context>& cairo, double x, double y,
                                           double width, double height, double radius)
{
    // A radius of 15 in a 40 by 20 rectangle becomes 10, which makes the short sides half circles.
    // The outer limit turns the negative radius of a negative size into 0.
    radius = std::max(0.0, std::min(radius, std::min(width, height) / 2));
    // Starts apart from any current point, so no stray line leads to the first corner, and keeps
    // the path already there. Cairo joins the four arcs with the straight sides.
    cairo->begin_new_sub_path();
    cairo->arc(x + width - radius, y + radius, radius, -M_PI / 2, 0);
    cairo->arc(x + width - radius, y + height - radius, radius, 0, M_PI / 2);
    cairo->arc(x + radius, y + height - radius, radius, M_PI / 2, M_PI);
    cairo->arc(x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo->close_path();
}

void CustomButtonCell::SetSourceColour(const Cairo::RefPtr<Cairo::Context>& cairo, const Gdk::RGBA& colour)
{
    cairo->set_source_rgba(colour.get_red(), colour.get_green(), colour.get_blue(), colour.get_alpha());
}

Gdk::RGBA CustomButtonCell::GetTransparentBackgroundColour()
{
    return Gdk::RGBA(0, 0, 0, 0);
}

Gdk::RGBA CustomButtonCell::GetDarkGreyBorderColour()
{
    return UserInterfaceColours::GetDimmedBlackLineColour();
}

void CustomButtonCell::SetBorderColours(const Gdk::RGBA& clicked, const Gdk::RGBA& notClicked,
                                        const Gdk::RGBA& hovered, const Gdk::RGBA& disabled)
{
    m_buttonBeingClickedBorderColour = clicked;
    m_buttonNotBeingClickedBorderColour = notClicked;
    m_buttonBeingHoveredOverBorderColour = hovered;
    m_buttonIsDisabledBorderColour = disabled;
    ApplyBorderRule();
}

// The order of the tests is the priority: a button both pressed and hovered shows the clicked
// colour, and a disabled one ignores both flags.
void CustomButtonCell::ApplyBorderRule()
{
    if (!m_buttonIsCurrentlyEnabled)
        m_borderColour = m_buttonIsDisabledBorderColour;
    else if (m_buttonIsCurrentlyBeingClicked)
        m_borderColour = m_buttonBeingClickedBorderColour;
    else if (m_mouseIsHoveringOverButton)
        m_borderColour = m_buttonBeingHoveredOverBorderColour;
    else
        m_borderColour = m_buttonNotBeingClickedBorderColour;
}

void CustomButtonCell::ButtonIsCurrentlyBeingClicked()
{
    // The flag is kept even while disabled, so that enabling the button later picks the colour
    // from its real state.
    m_buttonIsCurrentlyBeingClicked = true;
    if (m_buttonIsCurrentlyEnabled)
        ApplyBorderRule();
}

void CustomButtonCell::ButtonIsNoLongerBeingClicked()
{
    m_buttonIsCurrentlyBeingClicked = false;
    if (m_buttonIsCurrentlyEnabled)
        ApplyBorderRule();
}

void CustomButtonCell::MouseIsNowHoveringOverButton()
{
    m_mouseIsHoveringOverButton = true;
    // During a press only the flag changes; the clicked colour stays until the release runs the
    // rule, which then takes the hover into account.
    if (m_buttonIsCurrentlyEnabled && !m_buttonIsCurrentlyBeingClicked)
        ApplyBorderRule();
}

void CustomButtonCell::MouseIsNoLongerHoveringOverButton()
{
    m_mouseIsHoveringOverButton = false;
    if (m_buttonIsCurrentlyEnabled && !m_buttonIsCurrentlyBeingClicked)
        ApplyBorderRule();
}

void CustomButtonCell::ButtonHasBeenDisabled()
{
    m_buttonIsCurrentlyEnabled = false;
    // The same result as the rule's first branch, which wins over the other states.
    m_borderColour = m_buttonIsDisabledBorderColour;
}

void CustomButtonCell::ButtonHasBeenEnabled()
{
    m_buttonIsCurrentlyEnabled = true;
    // Runs the whole rule, since a hover or press may still be recorded.
    ApplyBorderRule();
}

void CustomButtonCell::DrawBezel(const Cairo::RefPtr<Cairo::Context>& cairo, double width,
                                 double height) const
{
    // 1. The border colour over the whole background rectangle.
    const double x = m_backgroundXOffset;
    const double y = m_backgroundYOffset;
    // The size offsets are added to the frame, so negative ones shrink it: an x offset of 2 with a
    // width offset of -4 turns a width of 100 into the span from 2 to 98.
    const double w = width + m_backgroundWidthOffset;
    const double h = height + m_backgroundHeightOffset;
    AddRoundedRectangle(cairo, x, y, w, h, m_radiusForRoundedRect);
    SetSourceColour(cairo, m_borderColour);
    cairo->fill();
    // 2. The background inset by the border thickness.
    const double t = m_borderThickness;
    // With a thickness of 1, a 100 by 30 bezel gets a 98 by 28 background at (1, 1). The border
    // colour lies under all of it, so a transparent background shows that colour over the whole
    // shape and not just as a rim.
    AddRoundedRectangle(cairo, x + t, y + t, w - 2 * t, h - 2 * t, m_radiusForRoundedRect);
    SetSourceColour(cairo, m_backgroundColour);
    cairo->fill();
}
