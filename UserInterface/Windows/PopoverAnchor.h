#pragma once
// A popover that opens beside whichever widget asks for it: it becomes that
// widget's child while shown there, and lets go of it before it goes.
#include <gtkmm/popover.h>

// Makes the widget the popover's parent (leaving a previous one) and shows it.
void ShowPopoverBeside(Gtk::Popover& popover, Gtk::Widget& anchor);
// Leaves the popover's parent, if any.
void DetachPopover(Gtk::Popover& popover);
