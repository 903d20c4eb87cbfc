#pragma once
// The toolbar band at the top of the main window: the address-bar grey with
// a one-point line along its bottom edge, under the navigation buttons, the
// address field and the "Open File..." button.
#include <gtkmm/box.h>

class AddressBarView : public Gtk::Box
{
public:
    AddressBarView();

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
};
