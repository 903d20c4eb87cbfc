#pragma once
// Applies the palette's colours and fonts to widgets: a label's font and
// text colour, a widget's background. Each call replaces what the previous
// call of the same kind gave that widget.
#include <gdkmm/rgba.h>
#include <gtkmm/label.h>
#include <gtkmm/popover.h>
#include <gtkmm/widget.h>
#include <pangomm/attrlist.h>
#include <pangomm/fontdescription.h>

void SetLabelFontAndColour(Gtk::Label& label, const Pango::FontDescription& font, const Gdk::RGBA& colour);
void SetWidgetBackground(Gtk::Widget& widget, const Gdk::RGBA& colour);
void SetWidgetTextColour(Gtk::Widget& widget, const Gdk::RGBA& colour);
// The font and colour of the text's bytes from start to end, for a text whose parts differ.
void AddTextAttributes(Pango::AttrList& list, size_t start, size_t end, const Pango::FontDescription& font,
                       const Gdk::RGBA& colour);
// No theme background, border, shadow, padding or minimum size: a control
// that draws itself over its whole allocation.
void ClearThemeFrame(Gtk::Widget& widget);
// A popover's contents and arrow (nodes of the popover, not widgets) in one colour.
void SetPopoverBackground(Gtk::Popover& popover, const Gdk::RGBA& colour);
// What assistive technologies call the widget, and how they describe it.
void SetAccessibleLabel(Gtk::Widget& widget, const std::string& label);
void SetAccessibleDescription(Gtk::Widget& widget, const std::string& description);
