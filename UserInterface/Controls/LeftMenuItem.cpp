/*
 * Keeps one item's state in step with its widget and asks for a repaint after every change.
 * Presses and sensitivity arrive through signals connected in the constructor, while hovering and
 * the held highlight are set from outside. Drawing code reads that state and starts with
 * BeginDrawing, whose result has to be checked before use.
 */
#include "Controls/LeftMenuItem.h"

#include "Controls/LeftMenu.h"
#include "Controls/LeftMenuItemDrawing.h"

#include <gtkmm/gestureclick.h>

LeftMenuItem::LeftMenuItem(Gtk::Widget& widget, const LeftMenu& panel, bool unlitAfterClick)
    : m_widget(widget), m_panel(panel)
{
    // The signal below reports later changes only, so the starting value is read here.
    m_state.enabled = widget.is_sensitive();
    auto click = Gtk::GestureClick::create();
    // In the capture phase this gesture sees the press before the widget's own click handling,
    // which could otherwise claim it first.
    click->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    click->signal_pressed().connect(
        [this](int, double, double)
        {
            m_state.pressed = true;
            m_widget.queue_draw();
        });
    click->signal_released().connect(
        [this, unlitAfterClick](int, double, double)
        {
            m_state.pressed = false;
            if (unlitAfterClick)
                m_state.hovered = false;
            m_widget.queue_draw();
        });
    // A press that exceeds the click's time or distance limits is reported here, so the item does
    // not keep its pressed look.
    click->signal_stopped().connect(
        [this]
        {
            m_state.pressed = false;
            m_widget.queue_draw();
        });
    widget.add_controller(click);
    // Sensitivity (an action's enabled state included) and keyboard focus.
    widget.signal_state_flags_changed().connect(
        [this](Gtk::StateFlags)
        {
            m_state.enabled = m_widget.is_sensitive();
            m_widget.queue_draw();
        });
}

void LeftMenuItem::SetHovered(bool hovered)
{
    m_state.hovered = hovered;
    m_widget.queue_draw();
}

void LeftMenuItem::KeepButtonAlwaysHighlighted(bool keep)
{
    m_state.keepHighlighted = keep;
    m_widget.queue_draw();
}

Cairo::RefPtr<Cairo::Context> LeftMenuItem::BeginDrawing(const Glib::RefPtr<Gtk::Snapshot>& snapshot,
                                                         bool lit) const
{
    const int width = m_widget.get_width();
    const int height = m_widget.get_height();
    if (width <= 0 || height <= 0)
        return {};
    auto cairo = snapshot->append_cairo(Gdk::Rectangle(0, 0, width, height));
    // Painted first so that the item's own content lies over the band.
    if (lit)
        LeftMenuItemDrawing::DrawLitBand(cairo, width, height, m_panel.GetHoverColour());
    return cairo;
}
