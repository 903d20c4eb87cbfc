/*
 * Draws a progress ring from a single stored value. SetDoubleValue stores it, updates the
 * accessible description and asks for a redraw, in which Draw paints the background circle, the
 * arc and the end dot, each over the last. ArcEndDegrees gives the arc's end as an angle from 0 up
 * to 360, while Draw works out its own sweep from the top with the same cap.
 */
#include "Controls/CircularProgressBarView.h"

#include "Look/UserInterfaceColours.h"
#include "Look/WidgetStyle.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
void SetColour(const Cairo::RefPtr<Cairo::Context>& cairo, const Gdk::RGBA& colour)
{
    cairo->set_source_rgba(colour.get_red(), colour.get_green(), colour.get_blue(), colour.get_alpha());
}

double Radians(double degrees)
{
    return degrees * M_PI / 180;
}
} // namespace

CircularProgressBarView::CircularProgressBarView()
{
    set_draw_func([this](const Cairo::RefPtr<Cairo::Context>& cairo, int width, int height)
                  { Draw(cairo, width, height); });
    SetAccessibleLabel(*this, "Progress");
}

void CircularProgressBarView::SetDoubleValue(double value)
{
    m_value = value;
    // The cast drops the fraction, so 99.9 is described as 99 percent.
    SetAccessibleDescription(*this, std::to_string(static_cast<int>(value)) + " percent");
    queue_draw();
}

double CircularProgressBarView::ArcEndDegrees(double value)
{
    // From 100 up the arc ends just short of its start: 270 + 3.6 * 99.8 is 629.28, brought back
    // to 269.28. A value of 25 gives 360 and so 0, the right-hand side.
    const double shown = value >= 100 ? 99.8 : value;
    double end = 270 + 3.6 * shown;
    if (end >= 360)
        end -= 360;
    return end;
}

void CircularProgressBarView::Draw(const Cairo::RefPtr<Cairo::Context>& cairo, int width, int height) const
{
    // 1. The circle's square starts at (d, d); its diameter is the smaller side less 2d.
    const double d = kProgressDotRadius;
    // The margin leaves room for the dot, whose centre lies on the circle. A 60 by 60 widget gets
    // a radius of 25 around (30, 30), and the dot just reaches the edge.
    const double diameter = std::min(width, height) - 2 * d;
    if (diameter <= 0)
        return;
    const double radius = diameter / 2;
    const double cx = d + radius;
    const double cy = d + radius;
    // 2. The background circle.
    cairo->set_line_width(kBackgroundCircleBorderWidth);
    SetColour(cairo, UserInterfaceColours::GetLightestBlackTextColour());
    cairo->arc(cx, cy, radius, 0, 2 * M_PI);
    cairo->stroke();
    // 3. The arc from the top, clockwise on screen (the y axis points down here).
    const Gdk::RGBA arcColour = UserInterfaceColours::GetCheckButtonBlueLineColour();
    // At 0 there is no arc, and the dot alone marks the top.
    if (m_value != 0)
    {
        cairo->set_line_width(kProgressArcBorderWidth);
        cairo->set_line_cap(Cairo::Context::LineCap::ROUND);
        SetColour(cairo, arcColour);
        // The cap must match the one in ArcEndDegrees. It leaves a gap of 0.72 degrees at 100,
        // where the dot, placed from the uncapped value, sits at the top and covers it.
        const double sweep = 3.6 * (m_value >= 100 ? 99.8 : m_value);
        cairo->arc(cx, cy, radius, Radians(-90), Radians(-90 + sweep));
        cairo->stroke();
    }
    // 4. The dot at the arc's end.
    const double dotAngle = Radians(3.6 * m_value - 90);
    SetColour(cairo, arcColour);
    cairo->arc(cx + radius * std::cos(dotAngle), cy + radius * std::sin(dotAngle), d, 0, 2 * M_PI);
    cairo->fill();
}
