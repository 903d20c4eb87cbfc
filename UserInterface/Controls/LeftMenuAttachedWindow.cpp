/*
 * Builds a popover around a given view and points it at a spot in its parent. Create refuses a
 * null view, limits the arrow's place along the edge, and adds colour and shadow style after
 * construction. The constructor chooses the side and offset from the arrow position, and the
 * destructor releases the view before detaching from the parent.
 */
#include "Controls/LeftMenuAttachedWindow.h"

#include "Controls/Geometry/AttachedWindowGeometry.h"
#include "Look/UserInterfaceColours.h"
#include "Look/WidgetStyle.h"

#include <algorithm>

std::unique_ptr<LeftMenuAttachedWindow>
LeftMenuAttachedWindow::Create(Gtk::Widget* view, Gtk::Widget& parent, double x, double y,
                               unsigned arrowPosition, float distance, const Gdk::RGBA& backgroundColour,
                               bool shadow, float arrowPositionAlongEdge)
{
    if (!view)
        return nullptr;
    // The constructor is private, which rules out std::make_unique. An along-edge value of 1.4 is
    // stored as 1, and -0.2 as 0.
    std::unique_ptr<LeftMenuAttachedWindow> window(new LeftMenuAttachedWindow(
        view, parent, x, y, arrowPosition, distance, std::clamp(arrowPositionAlongEdge, 0.0f, 1.0f)));
    window->SetBackgroundColour(backgroundColour);
    if (!shadow)
        window->add_css_class("no-shadow");
    return window;
}

LeftMenuAttachedWindow::LeftMenuAttachedWindow(Gtk::Widget* view, Gtk::Widget& parent, double x, double y,
                                               unsigned arrowPosition, float distance,
                                               float arrowPositionAlongEdge)
    : m_view(view), m_arrowPosition(arrowPosition), m_arrowPositionAlongEdge(arrowPositionAlongEdge)
{
    set_name("LeftMenuAttachedWindow");
    set_parent(parent);
    set_autohide(false);
    set_child(*view);
    const Gdk::Rectangle point(static_cast<int>(x), static_cast<int>(y), 1, 1);
    set_pointing_to(point);
    switch (arrowPosition)
    {
    case kArrowLeft:
        set_position(Gtk::PositionType::RIGHT);
        set_offset(static_cast<int>(distance), 0);
        break;
    case kArrowRight:
        set_position(Gtk::PositionType::LEFT);
        set_offset(static_cast<int>(distance), 0);
        break;
    case kArrowTop:
        set_position(Gtk::PositionType::BOTTOM);
        set_offset(0, static_cast<int>(distance));
        break;
    default:
    {
        // No arrow: the window stands right of the point, centred on it; the
        // popover hangs below the window's top edge, centred on its width.
        int minimum = 0, naturalWidth = 0, naturalHeight = 0, baseline = 0;
        // The height is measured for the natural width, as a view with wrapping text changes
        // height with its width.
        view->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, naturalWidth, baseline, baseline);
        view->measure(Gtk::Orientation::VERTICAL, naturalWidth, minimum, naturalHeight, baseline, baseline);
        const AttachedWindowGeometry::Frame frame =
            AttachedWindowGeometry::WindowFrame({x, y}, naturalWidth, naturalHeight, arrowPosition, distance);
        set_has_arrow(false);
        set_position(Gtk::PositionType::BOTTOM);
        // A view of 200 by 100 at (300, 400) gives a frame at (300, 349) of 202 by 102. The
        // popover then points at a strip one pixel high at y 348, as wide as the frame, and so
        // hangs from y 349.
        set_pointing_to(Gdk::Rectangle(static_cast<int>(frame.x), static_cast<int>(frame.y) - 1,
                                       static_cast<int>(frame.width), 1));
        break;
    }
    }
}

LeftMenuAttachedWindow::~LeftMenuAttachedWindow()
{
    // The view goes back to whoever owns it; a view nobody else holds goes with the window.
    unset_child();
    // A popover attached with set_parent has to be unparented by hand before it is destroyed.
    unparent();
}

void LeftMenuAttachedWindow::SetBackgroundColour(const Gdk::RGBA& colour)
{
    SetPopoverBackground(*this, colour);
}
