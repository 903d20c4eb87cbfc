/*
 * Paints the round address-bar buttons with cairo: an oval with a rim, then one of three line
 * icons inside it. The button's hover, press and enabled states are turned into colour roles by
 * AddressBarGeometry, and the roles into actual colours here. DrawBezel passes the line colour and
 * width on to the icon, so the rim and the icon match. Icon coordinates are fractions of a square,
 * so the drawings scale with the button.
 */
#include "Controls/AddressBarCustomButtonCell.h"

#include "Look/UserInterfaceColours.h"

#include <cmath>

AddressBarCustomButtonCell::AddressBarCustomButtonCell(Icon icon) : m_icon(icon) {}

Gdk::RGBA AddressBarCustomButtonCell::ColourOfRole(AddressBarGeometry::ColourRole role) const
{
    // The window background leaves the switch and takes the return below; the grey lines come from
    // the cell's own colour members, which DefineColours fills in for the current look.
    switch (role)
    {
    case AddressBarGeometry::ColourRole::WindowBackground:
        break;
    case AddressBarGeometry::ColourRole::EnabledGreyLine:
        return m_enabledGreyLineColour;
    case AddressBarGeometry::ColourRole::DisabledGreyLine:
        return m_disabledGreyLineColour;
    case AddressBarGeometry::ColourRole::HighlightedGreyLine:
        return m_highlightedGreyLineColour;
    }
    // The main window's background.
    return UserInterfaceColours::GetAddressBarGreyColour();
}

AddressBarCustomButtonCell::Colours AddressBarCustomButtonCell::GetColours() const
{
    // Looked up at each drawing, so a change of state needs no more than a redraw to show.
    const AddressBarGeometry::RoundButtonColours roles =
        AddressBarGeometry::GetRoundButtonColours(MouseHasEnteredButton(), IsBeingClicked(), IsEnabled());
    return {ColourOfRole(roles.line), ColourOfRole(roles.background)};
}

// Strokes whatever path the caller has built and, as cairo's stroke does, clears it afterwards.
void AddressBarCustomButtonCell::StrokeBezierPath(const Cairo::RefPtr<Cairo::Context>& cairo,
                                                  const Gdk::RGBA& line, double lineWidth)
{
    cairo->set_line_cap(Cairo::Context::LineCap::ROUND);
    cairo->set_line_join(Cairo::Context::LineJoin::ROUND);
    cairo->set_line_width(lineWidth);
    SetSourceColour(cairo, line);
    cairo->stroke();
}

void AddressBarCustomButtonCell::DrawBezel(const Cairo::RefPtr<Cairo::Context>& cairo, double width,
                                           double height) const
{
    const Colours colours = GetColours();
    const double lineWidth = AddressBarGeometry::kRoundButtonLineWidth;
    const AddressBarRect oval = AddressBarGeometry::GetRoundButtonOval(width, height);
    // A scale of zero would put the cairo context into an error state and stop all later drawing
    // on it.
    if (oval.width > 0 && oval.height > 0)
    {
        cairo->save();
        // A unit circle is stretched into the oval: one of 24 by 20 gets its centre as origin and
        // scales of 12 and 10.
        cairo->translate(oval.x + oval.width / 2, oval.y + oval.height / 2);
        cairo->scale(oval.width / 2, oval.height / 2);
        cairo->arc(0, 0, 1, 0, 2 * M_PI);
        // Cairo keeps the path across restore but drops the scaling, so the rim is stroked with an
        // even width.
        cairo->restore();
        SetSourceColour(cairo, colours.background);
        // The path is kept for the rim, which is stroked over the edge of the fill.
        cairo->fill_preserve();
        SetSourceColour(cairo, colours.line);
        cairo->set_line_width(lineWidth);
        cairo->stroke();
    }
    DrawIcon(cairo, AddressBarGeometry::GetRoundButtonIconSquare(width, height), colours.line, lineWidth);
}

void AddressBarCustomButtonCell::DrawIcon(const Cairo::RefPtr<Cairo::Context>& cairo,
                                          const AddressBarRect& square, const Gdk::RGBA& line,
                                          double lineWidth) const
{
    if (square.width <= 0 || square.height <= 0)
        return;
    switch (m_icon)
    {
    case Icon::None:
        break;
    case Icon::Refresh:
        DrawRefreshIcon(cairo, square, line, lineWidth);
        break;
    case Icon::Stop:
        DrawStopIcon(cairo, square, line, lineWidth);
        break;
    case Icon::Home:
        DrawHomeIcon(cairo, square, line, lineWidth);
        break;
    }
}

void AddressBarCustomButtonCell::DrawRefreshIcon(const Cairo::RefPtr<Cairo::Context>& cairo,
                                                 const AddressBarRect& square, const Gdk::RGBA& line,
                                                 double lineWidth)
{
    // An open circle from the top round to the upper right, with a filled
    // head at its end pointing on round the circle.
    const double cx = square.x + square.width / 2;
    const double cy = square.y + square.height / 2;
    // Half the line width is taken off so that the stroke's outer edge stays within the square: a
    // side of 12 and a line of 1 give a radius of 5.5.
    const double radius = std::min(square.width, square.height) / 2 - lineWidth / 2;
    // Angles grow clockwise on screen because y points down. The start is about 20 degrees past
    // the top; the sweep of 1.6 pi is 288 degrees, which ends at about 218 degrees and leaves a
    // gap of 72.
    const double start = -M_PI / 2 + 0.35;
    const double end = start + 1.6 * M_PI;
    cairo->begin_new_path();
    cairo->arc(cx, cy, radius, start, end);
    StrokeBezierPath(cairo, line, lineWidth);
    const double tipX = cx + radius * std::cos(end);
    const double tipY = cy + radius * std::sin(end);
    // The head: a triangle across the circle's line, pointing along it.
    const double head = radius * 0.55;
    // A quarter turn on from the radius at the end point is the direction in which the arc was
    // travelling.
    const double tangent = end + M_PI / 2;
    const double normalX = std::cos(end), normalY = std::sin(end);
    cairo->begin_new_path();
    // The base reaches 0.55 of the radius to either side of the line, and the point lies the same
    // distance ahead.
    cairo->move_to(tipX + head * normalX, tipY + head * normalY);
    cairo->line_to(tipX - head * normalX, tipY - head * normalY);
    cairo->line_to(tipX + head * std::cos(tangent), tipY + head * std::sin(tangent));
    cairo->close_path();
    SetSourceColour(cairo, line);
    cairo->fill();
}

void AddressBarCustomButtonCell::DrawStopIcon(const Cairo::RefPtr<Cairo::Context>& cairo,
                                              const AddressBarRect& square, const Gdk::RGBA& line,
                                              double lineWidth)
{
    const double x0 = square.x + square.width * AddressBarGeometry::kStopCrossStart;
    const double x1 = square.x + square.width * AddressBarGeometry::kStopCrossEnd;
    const double y0 = square.y + square.height * AddressBarGeometry::kStopCrossStart;
    const double y1 = square.y + square.height * AddressBarGeometry::kStopCrossEnd;
    // Both diagonals go into one path, and the second move_to keeps them from being joined.
    cairo->begin_new_path();
    cairo->move_to(x0, y0);
    cairo->line_to(x1, y1);
    cairo->move_to(x1, y0);
    cairo->line_to(x0, y1);
    StrokeBezierPath(cairo, line, lineWidth);
}

void AddressBarCustomButtonCell::DrawHomeIcon(const Cairo::RefPtr<Cairo::Context>& cairo,
                                              const AddressBarRect& square, const Gdk::RGBA& line,
                                              double lineWidth)
{
    // Maps fractions of the square to drawing coordinates: in a square at x = 6 with width 12, 0.5
    // becomes 12.
    const auto at = [&square](double fx, double fy) {
        return std::pair{square.x + square.width * fx, square.y + square.height * fy};
    };
    const auto moveTo = [&](double fx, double fy)
    {
        const auto [x, y] = at(fx, fy);
        cairo->move_to(x, y);
    };
    const auto lineTo = [&](double fx, double fy)
    {
        const auto [x, y] = at(fx, fy);
        cairo->line_to(x, y);
    };
    cairo->begin_new_path();
    // The roof.
    moveTo(0, 0.5);
    lineTo(0.5, 0.02);
    lineTo(1, 0.5);
    // The walls, down to the door on either side.
    moveTo(0.16, 0.38);
    // At this x the roof line is at about 0.35, so the wall begins just beneath it at 0.38. The
    // doorway, from 0.38 to 0.62, has no line along the floor.
    lineTo(0.16, 1);
    lineTo(0.38, 1);
    lineTo(0.38, 0.68);
    lineTo(0.62, 0.68);
    lineTo(0.62, 1);
    lineTo(0.84, 1);
    lineTo(0.84, 0.38);
    // Roof and walls are stroked together as two separate open lines.
    StrokeBezierPath(cairo, line, lineWidth);
}
