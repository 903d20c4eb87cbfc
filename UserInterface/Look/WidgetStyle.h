#pragma once
// Applies the palette's colours and fonts to widgets: a label's font and
// text colour, a widget's background. Each call replaces what the previous
// call of the same kind gave that widget.
#include <gdkmm/rgba.h>
#include <gtkmm/label.h>
#include <gtkmm/popover.h>
#include <gtkmm/widget.h>
#include <pangomm/fontdescription.h>

void SetLabelFontAndColour(Gtk::Label& label, const Pango::FontDescription& font, const Gdk::RGBA& colour);
void SetWidgetBackground(Gtk::Widget& widget, const Gdk::RGBA& colour);
void SetWidgetTextColour(Gtk::Widget& widget, const Gdk::RGBA& colour);
// A popover's contents and arrow (nodes of the popover, not widgets) in one colour.
void SetPopoverBackground(Gtk::Popover& popover, const Gdk::RGBA& colour);
// What assistive technologies call the widget, and how they describe it.
void SetAccessibleLabel(Gtk::Widget& widget, const std::string& label);
void SetAccessibleDescription(Gtk::Widget& widget, const std::string& description);
