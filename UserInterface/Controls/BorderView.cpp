/*
 * Paints a shaded strip for a window's edge. The constructor turns the identifier into gradient
 * and shadow settings once, and Draw only reads them at each redraw, laying the gradient first and
 * the shadows over it. An identifier that matches no case keeps the defaults, so nothing is
 * painted.
 */
#include "Controls/BorderView.h"

#include <cairomm/pattern.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kLightTone = 0.89f;
constexpr double kDarkTone = 0.7f;

// Black fading from alpha 0.5 at the edge to 0 inwards.
void DrawShadow(const Cairo::RefPtr<Cairo::Context>& cairo, double x0, double x1, double height)
{
    // The dark end is x0, whichever side it is on. The right shadow of a strip 20 wide runs from
    // 20 back to 14.4, which is why the rectangle below needs the smaller x and the absolute
    // width.
    auto gradient = Cairo::LinearGradient::create(x0, 0, x1, 0);
    const double stops[][2] = {{0, 0.5}, {0.2, 0.4}, {0.4, 0.3}, {0.6, 0.2}, {0.8, 0.1}, {1, 0}};
    for (const auto& stop : stops)
        gradient->add_color_stop_rgba(stop[0], 0, 0, 0, stop[1]);
    cairo->set_source(gradient);
    cairo->rectangle(std::min(x0, x1), 0, std::abs(x1 - x0), height);
    cairo->fill();
}
} // namespace

BorderView::BorderView(const std::string& identifier)
{
    set_name(identifier);
    if (identifier == "LeftBorder")
    {
        m_hasGradient = true;
        m_backgroundGradientAngle = 0;
        m_from = kDarkTone;
        m_to = kLightTone;
        m_hasRightShadow = true;
    }
    else if (identifier == "RightBorder")
    {
        m_hasGradient = true;
        m_backgroundGradientAngle = 180;
        // Equal tones at both ends make the gradient a flat fill, so the angle has no visible
        // effect here.
        m_from = m_to = kLightTone;
        m_hasLeftShadow = true;
    }
    else if (identifier == "TopMenuBorder" || identifier == "BottomMenuBorder")
    {
        // Running from right to left puts the dark tone at the right edge.
        m_hasGradient = true;
        m_backgroundGradientAngle = 180;
        m_from = kDarkTone;
        m_to = kLightTone;
    }
    set_draw_func([this](const Cairo::RefPtr<Cairo::Context>& cairo, int width, int height)
                  { Draw(cairo, width, height); });
}

void BorderView::Draw(const Cairo::RefPtr<Cairo::Context>& cairo, int width, int height) const
{
    if (m_hasGradient)
    {
        // Angle 0 runs from left to right, 180 from right to left.
        auto gradient = m_backgroundGradientAngle == 0 ? Cairo::LinearGradient::create(0, 0, width, 0)
                                                       : Cairo::LinearGradient::create(width, 0, 0, 0);
        // Offset 0 is the start of the gradient's axis, so at angle 180 m_from colours the right
        // edge.
        gradient->add_color_stop_rgb(0, m_from, m_from, m_from);
        gradient->add_color_stop_rgb(1, m_to, m_to, m_to);
        cairo->set_source(gradient);
        cairo->paint();
    }
    if (m_hasLeftShadow)
        DrawShadow(cairo, 0, kShadowWidth, height);
    if (m_hasRightShadow)
        DrawShadow(cairo, width, width - kShadowWidth, height);
}
