#pragma once
// The circular progress ring: a thin circle, a thick arc from the top
// clockwise in proportion to the value (0 to 100), and a dot at the arc's end.
#include <gtkmm/drawingarea.h>

class CircularProgressBarView : public Gtk::DrawingArea
{
public:
    CircularProgressBarView();

    static constexpr double kBackgroundCircleBorderWidth = 1.2;
    static constexpr double kProgressArcBorderWidth = 3.6;
    static constexpr double kProgressDotRadius = 5;

    // Redraws at once.
    void SetDoubleValue(double value);
    double GetDoubleValue() const { return m_value; }

    // The arc's end in degrees (0 at the right, counted clockwise on screen,
    // 270 at the top) for a value; the arc starts at 270.
    static double ArcEndDegrees(double value);

private:
    void Draw(const Cairo::RefPtr<Cairo::Context>& cairo, int width, int height) const;

    double m_value = 0;
};
