#pragma once
// The painted background of an attached sheet: the bounds at creation less
// one point along the left, right and bottom edges, filled with the sheet's
// colour (the window's white unless a subclass defines its own).
#include <gdkmm/rgba.h>
#include <gtkmm/drawingarea.h>

class AttachedSheetView : public Gtk::DrawingArea
{
public:
    AttachedSheetView(int width, int height);

    static constexpr double kInternalCornersOffset = 1;

    struct Point
    {
        double x;
        double y;
    };
    // The inner corners, in the view's coordinates (y grows downwards).
    Point m_internalTopLeftCorner{}, m_internalTopRightCorner{}, m_internalBottomLeftCorner{},
        m_internalBottomRightCorner{};

protected:
    // The fill colour in the current appearance.
    virtual Gdk::RGBA DefineColours() const;

private:
    void Draw(const Cairo::RefPtr<Cairo::Context>& cairo) const;
};
