/*
 * Turns pointer motion and presses on the box into calls of the virtual handlers, setting the
 * inside flag first so that an override asking MouseIsInside already gets the new value.
 */
#include "Controls/MouseClickTrackerView.h"

#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/gestureclick.h>

MouseClickTrackerView::MouseClickTrackerView() : Gtk::Box(Gtk::Orientation::VERTICAL)
{
    auto motion = Gtk::EventControllerMotion::create();
    motion->signal_enter().connect(
        [this](double, double)
        {
            m_mouseIsInside = true;
            MouseEntered();
        });
    motion->signal_leave().connect(
        [this]
        {
            m_mouseIsInside = false;
            MouseExited();
        });
    add_controller(motion);
    // A click gesture listens to the primary button unless told otherwise, so other buttons do not
    // reach MouseDown.
    auto click = Gtk::GestureClick::create();
    click->signal_pressed().connect([this](int, double, double) { MouseDown(); });
    add_controller(click);
}
