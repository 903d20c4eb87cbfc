#pragma once
// The left menu's "Build Map" button: a rounded box with a blue border on
// the panel's colour, the site-map glyph and the title. While the pointer
// is over it the whole row lights and the box takes the lit colour; pressed
// or disabled, the title and glyph darken.
#include "Controls/LeftMenuItem.h"

#include <gtkmm/button.h>

class LeftMenu;

class LeftMenuCheckButton : public Gtk::Button, public LeftMenuItem
{
public:
    LeftMenuCheckButton(const LeftMenu& panel, const Glib::ustring& title);

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
};
