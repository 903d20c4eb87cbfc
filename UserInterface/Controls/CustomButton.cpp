#include "Controls/CustomButton.h"

#include "Look/WidgetStyle.h"

#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/snapshot.h>

CustomButton::CustomButton(const Glib::ustring& label) : Gtk::Button(label)
{
    add_css_class("flat");
    auto motion = Gtk::EventControllerMotion::create();
    motion->signal_enter().connect(
        [this](double, double)
        {
            if (!is_sensitive())
                return;
            m_cell.MouseIsNowHoveringOverButton();
            queue_draw();
        });
    motion->signal_leave().connect(
        [this]
        {
            if (!is_sensitive())
                return;
            m_cell.MouseIsNoLongerHoveringOverButton();
            queue_draw();
        });
    add_controller(motion);
    auto click = Gtk::GestureClick::create();
    click->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    click->signal_pressed().connect(
        [this](int, double, double)
        {
            m_cell.ButtonIsCurrentlyBeingClicked();
            queue_draw();
        });
    const auto released = [this]
    {
        m_cell.ButtonIsNoLongerBeingClicked();
        queue_draw();
    };
    click->signal_released().connect([released](int, double, double) { released(); });
    click->signal_stopped().connect(released);
    add_controller(click);
    property_sensitive().signal_changed().connect(
        [this]
        {
            if (is_sensitive())
                m_cell.ButtonHasBeenEnabled();
            else
                m_cell.ButtonHasBeenDisabled();
            queue_draw();
        });
}

void CustomButton::SetCursorName(const Glib::ustring& name)
{
    if (name.empty())
        gtk_widget_set_cursor(GTK_WIDGET(gobj()), nullptr);
    else
        set_cursor(name);
}

void CustomButton::SetTextColourTo(const Gdk::RGBA& colour)
{
    SetWidgetTextColour(*this, colour);
}

void CustomButton::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot)
{
    const int width = get_width();
    const int height = get_height();
    if (width > 0 && height > 0)
    {
        const Gdk::Rectangle bounds(0, 0, width, height);
        auto cairo = snapshot->append_cairo(bounds);
        m_cell.DrawBezel(cairo, width, height);
    }
    Gtk::Button::snapshot_vfunc(snapshot);
}
