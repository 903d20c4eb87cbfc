#pragma once
// A view that reacts to the mouse over its whole area: the pointer coming in
// and going out, and presses on it, whether or not its window is active.
// What it covers is its content; subclasses implement the handlers. The area
// follows the view's size by itself.
#include <gtkmm/box.h>

class MouseClickTrackerView : public Gtk::Box
{
public:
    MouseClickTrackerView();

    bool MouseIsInside() const { return m_mouseIsInside; }

protected:
    virtual void MouseEntered() {}
    virtual void MouseExited() {}
    virtual void MouseDown() {}

private:
    bool m_mouseIsInside = false;
};
