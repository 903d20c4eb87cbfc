/*
 * Shows a popover at a widget, first detaching it from another parent, since GTK allows one
 * parent.
 */
#include "Windows/PopoverAnchor.h"

void ShowPopoverBeside(Gtk::Popover& popover, Gtk::Widget& anchor)
{
    if (popover.get_parent() != &anchor)
    {
        DetachPopover(popover);
        popover.set_parent(anchor);
    }
    popover.popup();
}

void DetachPopover(Gtk::Popover& popover)
{
    if (popover.get_parent())
        popover.unparent();
}
