#pragma once
// The left menu's panel: the sidebar colour, two engraved separators between
// its groups of items and a border along its right edge. The items lie over
// it at fixed places. The separators' colours are chosen once, for the
// appearance the panel was made in; the other colours follow the appearance.
#include "Layout/LeftMenuLayout.h"

#include <gdkmm/rgba.h>
#include <gtkmm/fixed.h>

class LeftMenu : public Gtk::Fixed
{
public:
    LeftMenu();

    const Gdk::RGBA& GetDarkGreyLineColour() const { return m_darkGreyLineColour; }
    const Gdk::RGBA& GetLightGreyLineColour() const { return m_lightGreyLineColour; }
    // The background of the item under the pointer.
    Gdk::RGBA GetHoverColour() const;

    // Puts an item at its place in the panel.
    void Place(Gtk::Widget& item, const LeftMenuLayout::Rect& frame);

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    Gdk::RGBA m_darkGreyLineColour;
    Gdk::RGBA m_lightGreyLineColour;
};
