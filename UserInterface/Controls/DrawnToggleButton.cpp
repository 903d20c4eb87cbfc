/*
 * Passes pointer and toggle changes to a cell and lets that cell paint the button's bezel under
 * the title. The cell must not be null, since the constructor already dereferences it.
 */
#include "Controls/DrawnToggleButton.h"

#include "Controls/CustomButton.h"
#include "Look/WidgetStyle.h"

#include <gtkmm/snapshot.h>

DrawnToggleButton::DrawnToggleButton(const Glib::ustring& label, std::unique_ptr<CustomButtonCell> cell)
    : Gtk::ToggleButton(label), m_cell(std::move(cell))
{
    set_has_frame(false);
    ClearThemeFrame(*this);
    ConnectCellToPointer(*this, *m_cell);
    signal_toggled().connect(
        [this]
        {
            if (get_active())
                m_cell->SelectButton();
            else
                m_cell->DeselectButton();
            queue_draw();
        });
}

// The base snapshot is not called, so the child has to be drawn here, after the bezel, or the
// title would be missing.
void DrawnToggleButton::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot)
{
    const int width = get_width();
    const int height = get_height();
    if (width > 0 && height > 0)
    {
        auto cairo = snapshot->append_cairo(Gdk::Rectangle(0, 0, width, height));
        m_cell->DrawBezel(cairo, width, height);
    }
    if (Gtk::Widget* const child = get_child())
        snapshot_child(*child, snapshot);
}
