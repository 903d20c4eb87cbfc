#pragma once
// A toggle button drawn entirely by its cell (the theme draws nothing but
// the title): chosen when active, hovered and clicked through the pointer.
#include "Controls/CustomButtonCell.h"

#include <gtkmm/togglebutton.h>

#include <memory>

class DrawnToggleButton : public Gtk::ToggleButton
{
public:
    DrawnToggleButton(const Glib::ustring& label, std::unique_ptr<CustomButtonCell> cell);
    CustomButtonCell& GetCell() { return *m_cell; }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    std::unique_ptr<CustomButtonCell> m_cell;
};
