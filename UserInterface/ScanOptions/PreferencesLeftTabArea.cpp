/*
 * Paints a translucent panel with a shadow and a thin outline behind the children of a vertical
 * box. The painting happens in snapshot_vfunc, before the base class draws the children.
 */
#include "ScanOptions/PreferencesLeftTabArea.h"

#include "Look/UserInterfaceColours.h"

#include <gtkmm/snapshot.h>

PreferencesLeftTabArea::PreferencesLeftTabArea() : Gtk::Box(Gtk::Orientation::VERTICAL, 24)
{
    set_name("preferencesLeftTabArea");
}

void PreferencesLeftTabArea::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot)
{
    // The panel stops short of the widget's right edge: at a width of 150 it is 142 wide, with 8
    // left for the shadow.
    const int width = get_width() - static_cast<int>(kShadowStrip);
    const int height = get_height();
    if (width > 0 && height > 0)
    {
        // The panel with its shadow, offset 4 to the right and blurred 5.
        const Gdk::Rectangle panel(0, 0, width, height);
        const GskShadow shadow{{0, 0, 0, 0.3f}, 4, 0, 5};
        // What is drawn up to the matching pop casts the shadow, so the outline below casts none.
        gtk_snapshot_push_shadow(snapshot->gobj(), &shadow, 1);
        const Gdk::RGBA fill = UserInterfaceColours::IsDarkMode() ? Gdk::RGBA(0.2, 0.2, 0.22, 0.7)
                                                                  : Gdk::RGBA(0.94, 0.94, 0.94, 0.7);
        const graphene_rect_t area =
            GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
        gtk_snapshot_append_color(snapshot->gobj(), fill.gobj(), &area);
        gtk_snapshot_pop(snapshot->gobj());
        // Its outline, half a point wide.
        auto cairo = snapshot->append_cairo(panel);
        cairo->set_source_rgba(0, 0, 0, 0.3);
        cairo->set_line_width(0.5);
        // A stroke is centred on its path, so the inset of 0.25 keeps the 0.5 wide line wholly
        // inside the panel.
        cairo->rectangle(0.25, 0.25, width - 0.5, height - 0.5);
        cairo->stroke();
    }
    // Comes last so that the children lie on top of the panel.
    Gtk::Box::snapshot_vfunc(snapshot);
}
