/*
 * Paints the back and forward buttons of the address bar. DrawBezel takes the current colours once
 * and passes them to one of two painters, picked by the title given at construction. Each painter
 * gets its outline from AddressBarGeometry, fills and strokes it, then lays a chevron path with
 * AddChevron that StrokeBezierPath draws. The forward shape is worked out from the back button's
 * size as well as its own frame, so both sizes must be right for the hollow to fit the disc.
 */
#include "Controls/BackForwardButtonCell.h"

#include <cmath>

BackForwardButtonCell::BackForwardButtonCell(std::string title, double backWidth, double backHeight)
    : AddressBarCustomButtonCell(Icon::None), m_title(std::move(title)), m_backWidth(backWidth),
      m_backHeight(backHeight)
{
}

void BackForwardButtonCell::DrawBezel(const Cairo::RefPtr<Cairo::Context>& cairo, double width,
                                      double height) const
{
    // No oval and no icon of the round buttons: the colours only.
    const Colours colours = GetColours();
    // The comparison is exact: a cell with any other title, such as a translated one, paints
    // nothing.
    if (m_title == "Back")
        DrawLeftArrowAndCircle(cairo, width, height, colours);
    else if (m_title == "Forward")
        DrawRightArrowAndBackgroundShape(cairo, width, height, colours);
}

void BackForwardButtonCell::AddChevron(const Cairo::RefPtr<Cairo::Context>& cairo, double tipX, double y,
                                       double halfHeight, bool pointingLeft)
{
    // The signed distance from the tip to the open ends. With the tip at x 10 and a half-height of
    // 4, the ends lie at x 14 when pointing left and at x 6 when pointing right. The path is left
    // current for the caller to stroke.
    const double depth = pointingLeft ? halfHeight : -halfHeight;
    cairo->begin_new_path();
    cairo->move_to(tipX + depth, y - halfHeight);
    cairo->line_to(tipX, y);
    cairo->line_to(tipX + depth, y + halfHeight);
}

void BackForwardButtonCell::DrawLeftArrowAndCircle(const Cairo::RefPtr<Cairo::Context>& cairo, double width,
                                                   double height, const Colours& colours) const
{
    const AddressBarRect disc = AddressBarGeometry::GetBackDisc(width, height);
    if (disc.width <= 0 || disc.height <= 0)
        return;
    const double cx = disc.x + disc.width / 2, cy = disc.y + disc.height / 2;
    const double radius = std::min(disc.width, disc.height) / 2;
    cairo->begin_new_path();
    // A stroke is centred on its path, so the radius gives up half the line width to keep the
    // outer edge inside the disc.
    cairo->arc(cx, cy, radius - AddressBarGeometry::kRoundButtonLineWidth / 2, 0, 2 * M_PI);
    SetSourceColour(cairo, colours.background);
    // Keeps the path, which a plain fill would clear before the outline is stroked.
    cairo->fill_preserve();
    SetSourceColour(cairo, colours.line);
    cairo->set_line_width(AddressBarGeometry::kRoundButtonLineWidth);
    cairo->stroke();
    const double half = radius * 0.36;
    // The tip sits 0.6 of the half-height left of the centre and the ends 0.4 right of it. For a
    // radius of 15 the half-height is 5.4, the tip 3.24 to the left and the ends 2.16 to the
    // right.
    AddChevron(cairo, cx - half * 0.6, cy, half, true);
    StrokeBezierPath(cairo, colours.line, AddressBarGeometry::kRoundButtonLineWidth + 0.4);
}

void BackForwardButtonCell::DrawRightArrowAndBackgroundShape(const Cairo::RefPtr<Cairo::Context>& cairo,
                                                             double width, double height,
                                                             const Colours& colours) const
{
    const AddressBarGeometry::ForwardShape shape =
        AddressBarGeometry::GetForwardShape(m_backWidth, m_backHeight, width, height);
    const double cy = (shape.top + shape.bottom) / 2;
    const double half = (shape.bottom - shape.top) / 2;
    const double hx = shape.hollowCentre.x, hy = shape.hollowCentre.y, r = shape.hollowRadius;
    // The x of the hollow circle's right side at a given y. With a radius of 17 and y 8 away from
    // the centre it is hx + 15. Beyond the circle the root would be of a negative number, so it is
    // held at 0 and the result is hx.
    const auto hollowX = [&](double y) { return hx + std::sqrt(std::max(0.0, r * r - (y - hy) * (y - hy))); };
    const double topX = hollowX(shape.top), bottomX = hollowX(shape.bottom);
    const double inset = AddressBarGeometry::kRoundButtonLineWidth / 2;
    cairo->begin_new_path();
    cairo->move_to(topX, shape.top + inset);
    cairo->line_to(shape.right - half, shape.top + inset);
    // The half circle bulges right from the top edge to the bottom edge; its radius is cut by the
    // same inset as the edges, so it meets both exactly.
    cairo->arc(shape.right - half, cy, half - inset, -M_PI / 2, M_PI / 2);
    cairo->line_to(bottomX, shape.bottom - inset);
    // Runs with falling angles from the bottom up through 0, the circle's right side. A plain arc
    // would go the long way round by the left.
    cairo->arc_negative(hx, hy, r, std::atan2(shape.bottom - inset - hy, bottomX - hx),
                        std::atan2(shape.top + inset - hy, topX - hx));
    cairo->close_path();
    SetSourceColour(cairo, colours.background);
    cairo->fill_preserve();
    SetSourceColour(cairo, colours.line);
    cairo->set_line_width(AddressBarGeometry::kRoundButtonLineWidth);
    cairo->stroke();
    // The chevron in the middle of what the hollow leaves.
    const double left = hx + r;
    const double chevronHalf = half * 0.5;
    // The mirror of the back chevron: the tip lies right of the middle by 0.6 of the half-height.
    AddChevron(cairo, (left + shape.right) / 2 + chevronHalf * 0.6, cy, chevronHalf, false);
    StrokeBezierPath(cairo, colours.line, AddressBarGeometry::kRoundButtonLineWidth + 0.4);
}
