#pragma once
// A small window beside the window it belongs to, with an arrow pointing
// back at a point of it: speech bubbles, the download-progress bubble and
// the scheduled-scan editor. A popover: the desktop places it, GTK 4
// programs cannot place windows of their own.
//
// Arrow positions: 0 on the left edge (the bubble stands right of the
// point), 1 on the right edge (left of it), 2 on the top edge (below it);
// any other value draws no arrow and ignores the distance: the window then
// stands right of the point, vertically centred on it.
// The window shows the view while it lives and hands it back when it goes:
// a view that nothing else holds goes with it.
#include <gdkmm/rgba.h>
#include <gtkmm/popover.h>

#include <memory>

class LeftMenuAttachedWindow : public Gtk::Popover
{
public:
    enum ArrowPosition : unsigned
    {
        kArrowLeft = 0,
        kArrowRight = 1,
        kArrowTop = 2,
        kNoArrow = 4,
    };

    // None without a view. The point is in the parent's coordinates.
    static std::unique_ptr<LeftMenuAttachedWindow>
    Create(Gtk::Widget* view, Gtk::Widget& parent, double x, double y, unsigned arrowPosition, float distance,
           const Gdk::RGBA& backgroundColour, bool shadow = true, float arrowPositionAlongEdge = 0.5f);
    ~LeftMenuAttachedWindow() override;

    // Whether the window was made with this very view.
    bool CheckIfViewIsInitView(const Gtk::Widget* view) const { return view == m_view; }
    unsigned GetArrowPosition() const { return m_arrowPosition; }
    float GetArrowPositionAlongEdge() const { return m_arrowPositionAlongEdge; }
    void SetBackgroundColour(const Gdk::RGBA& colour);

private:
    LeftMenuAttachedWindow(Gtk::Widget* view, Gtk::Widget& parent, double x, double y, unsigned arrowPosition,
                           float distance, float arrowPositionAlongEdge);

    Gtk::Widget* m_view;
    unsigned m_arrowPosition;
    float m_arrowPositionAlongEdge;
};
