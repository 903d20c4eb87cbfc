#pragma once
// A drawn button: its cell paints the bezel under the label, following the
// pointer (hover), presses (clicked) and sensitivity (disabled) through the
// cell's four border states; an optional cursor shows over it.
#include "Controls/CustomButtonCell.h"

#include <gtkmm/button.h>

#include <memory>

class CustomButton : public Gtk::Button
{
public:
    explicit CustomButton(const Glib::ustring& label = {});
    // A button drawn by a cell of its own kind.
    CustomButton(const Glib::ustring& label, std::unique_ptr<CustomButtonCell> cell);

    CustomButtonCell& GetCell() { return *m_cell; }
    // The cursor shown over the button, by name ("pointer"); empty: the default.
    void SetCursorName(const Glib::ustring& name);
    void SetTextColourTo(const Gdk::RGBA& colour);

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    std::unique_ptr<CustomButtonCell> m_cell;
};

// Keeps the cell's hover, click and enabled states with the widget's pointer
// and sensitivity, redrawing the widget on each change.
void ConnectCellToPointer(Gtk::Widget& widget, CustomButtonCell& cell);
