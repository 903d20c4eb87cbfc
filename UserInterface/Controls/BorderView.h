#pragma once
// A shaded strip at a window's edge, configured by its identifier:
// "LeftBorder" (dark-to-light gradient, shadow along its right edge),
// "RightBorder" (plain light, shadow along its left edge), "TopMenuBorder"
// and "BottomMenuBorder" (gradient, no shadow); any other draws nothing.
#include <gtkmm/drawingarea.h>

#include <string>

class BorderView : public Gtk::DrawingArea
{
public:
    explicit BorderView(const std::string& identifier);

    static constexpr double kShadowWidth = 5.6;

    bool HasLeftShadow() const { return m_hasLeftShadow; }
    bool HasRightShadow() const { return m_hasRightShadow; }
    bool HasGradient() const { return m_hasGradient; }

private:
    void Draw(const Cairo::RefPtr<Cairo::Context>& cairo, int width, int height) const;

    bool m_hasGradient = false;
    double m_backgroundGradientAngle = 0;
    double m_from = 0;
    double m_to = 0;
    bool m_hasLeftShadow = false;
    bool m_hasRightShadow = false;
};
