/*
 * Painting steps shared by the menu's items, working in the widget's own pixels on a context the
 * caller supplies. Nothing is kept between calls: fixed colours are looked up each time, and
 * position, font and title come in as arguments. Later steps cover earlier ones, so the lit band
 * has to come before marks and title.
 */
#include "Controls/LeftMenuItemDrawing.h"

#include "Controls/CustomButtonCell.h"
#include "Look/UserInterfaceColours.h"

#include <pangomm/layout.h>

#include <cmath>

namespace LeftMenuItemDrawing
{
Gdk::RGBA ColourFor(LeftMenuLayout::ColourRole role)
{
    switch (role)
    {
    case LeftMenuLayout::ColourRole::BlackLine:
        return UserInterfaceColours::GetBlackLineColour();
    case LeftMenuLayout::ColourRole::DimmedGreyText:
        return UserInterfaceColours::GetDimmedGreyTextColour();
    case LeftMenuLayout::ColourRole::GreyText:
        // Leaves the switch for the final return, which also serves a value outside the
        // enumeration.
        break;
    }
    return UserInterfaceColours::GetGreyTextColour();
}

void FillRect(const Cairo::RefPtr<Cairo::Context>& cairo, const LeftMenuLayout::Rect& rect,
              const Gdk::RGBA& colour)
{
    CustomButtonCell::SetSourceColour(cairo, colour);
    cairo->rectangle(rect.x, rect.y, rect.width, rect.height);
    cairo->fill();
}

void DrawLitBand(const Cairo::RefPtr<Cairo::Context>& cairo, double width, double height,
                 const Gdk::RGBA& background)
{
    FillRect(cairo, {0, 0, width, height}, background);
    // A fully transparent background switches the whole band off, edge lines included.
    if (background.get_alpha() <= 0)
        return;
    FillRect(cairo, {0, 0, width, 1}, UserInterfaceColours::GetLeftMenuButtonTopLineColour());
    FillRect(cairo, {0, height - 1, width, 1}, UserInterfaceColours::GetLeftMenuButtonBottomLineColour());
}

void DrawTitle(const Cairo::RefPtr<Cairo::Context>& cairo, Gtk::Widget& widget, const Glib::ustring& title,
               const Pango::FontDescription& font, const Gdk::RGBA& colour, double x, TitleAnchor anchor)
{
    if (title.empty())
        return;
    const Glib::RefPtr<Pango::Layout> layout = widget.create_pango_layout(title);
    layout->set_font_description(font);
    int textWidth = 0;
    int textHeight = 0;
    layout->get_pixel_size(textWidth, textHeight);
    // Centring 41 pixels of text on x = 100 gives 79.5, which is rounded to 80 below; whole pixels
    // keep the text crisp. Vertically, 17 pixels of text in a height of 30 start at 6.5, rounded
    // to 7.
    const double left = anchor == TitleAnchor::Centre ? x - textWidth / 2.0 : x;
    CustomButtonCell::SetSourceColour(cairo, colour);
    cairo->move_to(std::round(left), std::round((widget.get_height() - textHeight) / 2.0));
    layout->show_in_cairo_context(cairo);
}

void DrawFocusRing(const Cairo::RefPtr<Cairo::Context>& cairo, const Gtk::Widget& widget)
{
    if (!widget.has_visible_focus())
        return;
    CustomButtonCell::AddRoundedRectangle(cairo, 2.5, 2.5, widget.get_width() - 5, widget.get_height() - 5,
                                          4);
    CustomButtonCell::SetSourceColour(cairo, UserInterfaceColours::GetCheckButtonBlueLineColour());
    cairo->set_line_width(1);
    cairo->stroke();
}
} // namespace LeftMenuItemDrawing
