/*
 * Paints the toolbar's grey ground and bottom line beneath the widgets that the box holds.
 */
#include "Controls/AddressBarView.h"

#include "Look/UserInterfaceColours.h"

#include <gtkmm/snapshot.h>

AddressBarView::AddressBarView() : Gtk::Box(Gtk::Orientation::HORIZONTAL, 4)
{
    set_name("addressBarView");
}

void AddressBarView::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot)
{
    const int width = get_width();
    const int height = get_height();
    if (width > 0 && height > 0)
    {
        snapshot->append_color(UserInterfaceColours::GetAddressBarGreyColour(),
                               Gdk::Rectangle(0, 0, width, height));
        snapshot->append_color(UserInterfaceColours::GetLightGreyOrBlackLineColour(),
                               Gdk::Rectangle(0, height - 1, width, 1));
    }
    // The base class draws the children, so it comes last; called earlier, the grey would cover
    // the buttons and the address field.
    Gtk::Box::snapshot_vfunc(snapshot);
}
