/*
 * Draws a tab button as a title with a vector icon above it, both in one colour that depends on
 * whether the tab is selected. The constructor styles the button's label once; snapshot_vfunc
 * picks the colour at each draw, lets the base class draw the title and then calls DrawIcon. The
 * icons are described in fractions of the icon's size, so they follow its position and scale.
 */
#include "ScanOptions/PreferencesLeftTabRadioGroupCell.h"

#include "Look/UserInterfaceColours.h"
#include "Look/UserInterfaceFonts.h"

#include <gtkmm/label.h>
#include <gtkmm/snapshot.h>

#include <numbers>

PreferencesLeftTabRadioGroupCell::PreferencesLeftTabRadioGroupCell(const Glib::ustring& title, Icon icon,
                                                                   Gtk::Widget* correspondingTabView)
    : TabButton(title, correspondingTabView), m_icon(icon)
{
    set_size_request(kCellWidth, kCellHeight);
    set_halign(Gtk::Align::CENTER);
    // The label is the button's child; with a child of another kind the cell simply keeps its
    // default look.
    if (auto* const label = dynamic_cast<Gtk::Label*>(get_child()))
    {
        // The title sits at the bottom because the icon takes the top: it spans 4 to 34 of the
        // cell's 66.
        label->set_valign(Gtk::Align::END);
        label->set_margin_bottom(0);
        Pango::AttrList attributes;
        auto font = Pango::Attribute::create_attr_font_desc(UserInterfaceFonts::GetSizeTwelveBoldLabelFont());
        attributes.insert(font);
        label->set_attributes(attributes);
    }
}

void PreferencesLeftTabRadioGroupCell::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot)
{
    // No bezel: the title and the icon alone, in the tab's colour.
    const Gdk::RGBA colour = TabIsSelected() ? UserInterfaceColours::GetDarkCheckButtonBlueLineColour()
                                             : UserInterfaceColours::GetDarkestGreyTextColour();
    // The title is recoloured only when the colour differs from the last one used, not at each
    // draw.
    if (!(colour == m_titleColour))
    {
        m_titleColour = colour;
        SetTextColourTo(colour);
    }
    Gtk::Button::snapshot_vfunc(snapshot);
    // Centres the icon: in a cell 110 wide, 55 - 15 gives 40, so it spans 40 to 70.
    const double x = get_width() / 2.0 - kIconSize / 2;
    const double y = 4;
    // The drawing area is 2 larger than the icon on each side, leaving room for strokes that run
    // past its box.
    auto cairo = snapshot->append_cairo(Gdk::Rectangle(static_cast<int>(x) - 2, static_cast<int>(y) - 2,
                                                       static_cast<int>(kIconSize) + 4,
                                                       static_cast<int>(kIconSize) + 4));
    cairo->set_source_rgba(colour.get_red(), colour.get_green(), colour.get_blue(), colour.get_alpha());
    DrawIcon(cairo, x, y, kIconSize);
}

void PreferencesLeftTabRadioGroupCell::DrawIcon(const Cairo::RefPtr<Cairo::Context>& cairo, double x,
                                                double y, double s) const
{
    // Maps a fraction of the icon to a coordinate: with x = 40 and s = 30, px(0.5) is 55.
    const auto px = [x, s](double f) { return x + f * s; };
    const auto py = [y, s](double f) { return y + f * s; };
    const auto roundedBar = [&](double fx, double fy, double fw, double fh)
    {
        // Half the bar's height as radius makes both ends half circles: a height of 0.12 at size
        // 30 is 3.6, the radius 1.8.
        const double r = fh * s / 2;
        // Without a new sub-path, cairo would join the arc to the current point with a line.
        cairo->begin_new_sub_path();
        cairo->arc(px(fx) + r, py(fy) + r, r, std::numbers::pi / 2, 3 * std::numbers::pi / 2);
        cairo->arc(px(fx + fw) - r, py(fy) + r, r, -std::numbers::pi / 2, std::numbers::pi / 2);
        cairo->close_path();
    };
    switch (m_icon)
    {
    case Icon::Checkpoints:
        // A list: three rows of a ring and a rounded bar.
        for (int row = 0; row < 3; ++row)
        {
            // Rows start at 0.12, 0.42 and 0.72. The ring's centre is 0.08 below that, and so is
            // the middle of the bar (0.02 plus half of 0.12).
            const double fy = 0.12 + row * 0.3;
            cairo->begin_new_sub_path();
            cairo->arc(px(0.12), py(fy + 0.08), 0.08 * s, 0, 2 * std::numbers::pi);
            cairo->set_line_width(0.05 * s);
            // The stroke also clears the path, so the fill after it covers the bar and not the
            // ring.
            cairo->stroke();
            roundedBar(0.3, fy + 0.02, 0.66, 0.12);
            cairo->fill();
        }
        break;
    case Icon::Blocks:
        // A sheet with a folded corner and text lines, a badge with a minus bar.
        cairo->set_line_width(0.06 * s);
        cairo->set_miter_limit(4);
        cairo->move_to(px(0.08), py(0.05));
        cairo->line_to(px(0.55), py(0.05));
        cairo->line_to(px(0.75), py(0.25));
        cairo->line_to(px(0.75), py(0.95));
        cairo->line_to(px(0.08), py(0.95));
        cairo->close_path();
        cairo->stroke();
        for (int line = 0; line < 4; ++line)
            cairo->rectangle(px(0.18), py(0.35 + line * 0.14), 0.45 * s, 0.05 * s);
        cairo->fill();
        cairo->arc(px(0.78), py(0.24), 0.2 * s, 0, 2 * std::numbers::pi);
        cairo->fill();
        // The source stays white from here on, so anything to be drawn in the tab's colour has to
        // come before this line.
        cairo->set_source_rgb(1, 1, 1);
        cairo->rectangle(px(0.67), py(0.215), 0.22 * s, 0.06 * s);
        cairo->fill();
        break;
    case Icon::Links:
        // Two interlocked chain links on a diagonal.
        cairo->set_line_width(0.09 * s);
        cairo->set_miter_limit(4);
        // The links are centred at (0.3, 0.7) and (0.62, 0.38), about 0.45 apart. Each is 0.5
        // long, so their ends overlap by about 0.05.
        for (const double offset : {0.0, 0.32})
        {
            cairo->save();
            // Moving the origin to the link's centre lets it be laid out flat around 0, 0; the
            // rotation then tilts it up to the right.
            cairo->translate(px(0.3 + offset), py(0.7 - offset));
            cairo->rotate(-std::numbers::pi / 4);
            const double w = 0.5 * s;
            const double h = 0.24 * s;
            const double r = h / 2;
            cairo->begin_new_sub_path();
            cairo->arc(-w / 2 + r, 0, r, std::numbers::pi / 2, 3 * std::numbers::pi / 2);
            cairo->arc(w / 2 - r, 0, r, -std::numbers::pi / 2, std::numbers::pi / 2);
            cairo->close_path();
            // Cairo's path is not part of the saved state, so the link survives the restore and is
            // stroked after it.
            cairo->restore();
            cairo->stroke();
        }
        break;
    case Icon::Report:
        // A framed chart with a falling line and a dot, on a second frame.
        cairo->set_line_width(0.06 * s);
        cairo->rectangle(px(0.2), py(0.05), 0.75 * s, 0.65 * s);
        cairo->stroke();
        // The same frame again, moved 0.15 left and 0.2 down.
        cairo->rectangle(px(0.05), py(0.25), 0.75 * s, 0.65 * s);
        cairo->stroke();
        cairo->move_to(px(0.12), py(0.4));
        cairo->line_to(px(0.35), py(0.55));
        cairo->line_to(px(0.5), py(0.5));
        cairo->line_to(px(0.7), py(0.78));
        cairo->stroke();
        // The dot is centred on the last point of the line.
        cairo->arc(px(0.7), py(0.78), 0.06 * s, 0, 2 * std::numbers::pi);
        cairo->fill();
        break;
    case Icon::Advanced:
        // A hammer crossed with a screwdriver, stroked round.
        cairo->set_line_width(2);
        // Cap and join are not reset: the context serves a single icon and is made anew at each
        // draw.
        cairo->set_line_cap(Cairo::Context::LineCap::ROUND);
        cairo->set_line_join(Cairo::Context::LineJoin::ROUND);
        cairo->move_to(px(0.2), py(0.9));
        cairo->line_to(px(0.62), py(0.38));
        cairo->move_to(px(0.48), py(0.22));
        cairo->line_to(px(0.78), py(0.52));
        cairo->line_to(px(0.9), py(0.4));
        cairo->line_to(px(0.6), py(0.1));
        cairo->close_path();
        // Starts a separate piece of the same path; the one stroke at the end draws all the pieces
        // together.
        cairo->move_to(px(0.85), py(0.9));
        cairo->line_to(px(0.5), py(0.55));
        cairo->move_to(px(0.38), py(0.43));
        cairo->line_to(px(0.12), py(0.17));
        cairo->line_to(px(0.18), py(0.1));
        cairo->line_to(px(0.25), py(0.16));
        cairo->stroke();
        break;
    }
}
