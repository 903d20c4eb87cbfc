#pragma once
// What the left menu's items draw alike: filled rectangles, the lit band of
// the item under the pointer, titles, and the keyboard focus ring.
#include "Layout/LeftMenuLayout.h"

#include <cairomm/context.h>
#include <gdkmm/rgba.h>
#include <gtkmm/widget.h>
#include <pangomm/fontdescription.h>

namespace LeftMenuItemDrawing
{
Gdk::RGBA ColourFor(LeftMenuLayout::ColourRole role);
void FillRect(const Cairo::RefPtr<Cairo::Context>& cairo, const LeftMenuLayout::Rect& rect,
              const Gdk::RGBA& colour);
// The band in the background colour with a line along its top and one along its bottom.
void DrawLitBand(const Cairo::RefPtr<Cairo::Context>& cairo, double width, double height,
                 const Gdk::RGBA& background);
// A one-line title, vertically centred in the widget, starting at x or
// (when centred) centred on x.
enum class TitleAnchor
{
    Start,
    Centre,
};
void DrawTitle(const Cairo::RefPtr<Cairo::Context>& cairo, Gtk::Widget& widget, const Glib::ustring& title,
               const Pango::FontDescription& font, const Gdk::RGBA& colour, double x, TitleAnchor anchor);
// A thin ring inside the widget while it has the keyboard focus.
void DrawFocusRing(const Cairo::RefPtr<Cairo::Context>& cairo, const Gtk::Widget& widget);
} // namespace LeftMenuItemDrawing
