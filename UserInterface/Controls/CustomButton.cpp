/*
 * Joins a GTK button to the cell that paints it. ConnectCellToPointer feeds pointer, press and
 * sensitivity signals into the cell and queues a redraw after each, and snapshot_vfunc then has
 * the cell draw its bezel before GTK draws the label on top. The cell holds the state and the
 * button owns the cell.
 */
#include "Controls/CustomButton.h"

#include "Look/WidgetStyle.h"

#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/snapshot.h>

CustomButton::CustomButton(const Glib::ustring& label)
    : CustomButton(label, std::make_unique<CustomButtonCell>())
{
}

CustomButton::CustomButton(const Glib::ustring& label, std::unique_ptr<CustomButtonCell> cell)
    : Gtk::Button(label), m_cell(std::move(cell))
{
    // Asks the theme for a button without a frame at rest, so that it does not show around or
    // through the cell's bezel.
    add_css_class("flat");
    ConnectCellToPointer(*this, *m_cell);
}

// The handlers hold plain references to both arguments, so the cell must stay alive for as long as
// the widget's signals can fire.
void ConnectCellToPointer(Gtk::Widget& widget, CustomButtonCell& cell)
{
    auto motion = Gtk::EventControllerMotion::create();
    motion->signal_enter().connect(
        [&widget, &cell](double, double)
        {
            if (!widget.is_sensitive())
                return;
            cell.MouseIsNowHoveringOverButton();
            cell.MouseHasEnteredButtonCell();
            widget.queue_draw();
        });
    motion->signal_leave().connect(
        [&widget, &cell]
        {
            if (!widget.is_sensitive())
                return;
            cell.MouseIsNoLongerHoveringOverButton();
            cell.MouseHasExitedButtonCell();
            widget.queue_draw();
        });
    widget.add_controller(motion);
    auto click = Gtk::GestureClick::create();
    // In the capture phase this gesture sees the press before the button's own click handling,
    // which could otherwise claim it first.
    click->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    click->signal_pressed().connect(
        [&widget, &cell](int, double, double)
        {
            cell.ButtonIsCurrentlyBeingClicked();
            widget.queue_draw();
        });
    const auto released = [&widget, &cell]
    {
        cell.ButtonIsNoLongerBeingClicked();
        widget.queue_draw();
    };
    click->signal_released().connect([released](int, double, double) { released(); });
    // GTK stops a click gesture when its time or distance limit is passed. Clearing the state here
    // too lets the clicked border go then; clearing it twice does no harm.
    click->signal_stopped().connect(released);
    widget.add_controller(click);
    // The signal follows the widget's own property, but is_sensitive also counts its parents: a
    // button enabled inside an insensitive parent still puts the cell in the disabled state.
    widget.property_sensitive().signal_changed().connect(
        [&widget, &cell]
        {
            if (widget.is_sensitive())
                cell.ButtonHasBeenEnabled();
            else
                cell.ButtonHasBeenDisabled();
            widget.queue_draw();
        });
}

void CustomButton::SetCursorName(const Glib::ustring& name)
{
    // A null cursor removes the widget's own, so the one of its parent shows again.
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
        m_cell->DrawBezel(cairo, width, height);
    }
    // The title moved by the cell's interior offsets.
    const graphene_point_t interior = GRAPHENE_POINT_INIT(static_cast<float>(m_cell->m_interiorXOffset),
                                                          static_cast<float>(m_cell->m_interiorYOffset));
    // The save and restore pair confines the shift to the label; the bezel is already drawn at the
    // unshifted origin.
    gtk_snapshot_save(snapshot->gobj());
    gtk_snapshot_translate(snapshot->gobj(), &interior);
    Gtk::Button::snapshot_vfunc(snapshot);
    gtk_snapshot_restore(snapshot->gobj());
}
