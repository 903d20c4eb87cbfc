#pragma once
// A scope row of the left menu: a radio disc (blue at its centre while the
// row is selected) and the scope's title; the whole row lights while the
// pointer is over it, and a click anywhere on it selects it.
#include "Controls/LeftMenuItem.h"

#include <gtkmm/checkbutton.h>

class LeftMenu;

class LeftMenuRadioGroupCell : public Gtk::CheckButton, public LeftMenuItem
{
public:
    LeftMenuRadioGroupCell(const LeftMenu& panel, const Glib::ustring& title);

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
};
