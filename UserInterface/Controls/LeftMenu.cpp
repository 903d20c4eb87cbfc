/*
 * Lays out the menu's items at fixed positions and paints the panel beneath them. The constructor
 * fixes the width and picks the separator colours, which the hover colour also draws on in light
 * mode.
 */
#include "Controls/LeftMenu.h"

#include "Controls/LeftMenuItemDrawing.h"
#include "Look/UserInterfaceColours.h"

#include <gtkmm/snapshot.h>

LeftMenu::LeftMenu()
{
    set_name("leftMenu");
    set_size_request(static_cast<int>(LeftMenuLayout::kPanelWidth), -1);
    if (UserInterfaceColours::IsDarkMode())
    {
        m_darkGreyLineColour.set_rgba(0.114, 0.106, 0.106, 1);
        m_lightGreyLineColour.set_rgba(0.314, 0.306, 0.306, 1);
    }
    else
    {
        m_darkGreyLineColour.set_rgba(0.151, 0.174, 0.238, 1);
        m_lightGreyLineColour.set_rgba(0.3, 0.33, 0.42, 1);
    }
}

// In dark mode the colour is asked for at each call; in light mode it is the dark separator colour
// stored by the constructor.
Gdk::RGBA LeftMenu::GetHoverColour() const
{
    return UserInterfaceColours::IsDarkMode() ? UserInterfaceColours::GetLeftMenuAttachedWindowColour()
                                              : m_darkGreyLineColour;
}

// The size request drops fractions, so a frame 30.7 high asks for 30, while the position keeps
// them.
void LeftMenu::Place(Gtk::Widget& item, const LeftMenuLayout::Rect& frame)
{
    item.set_size_request(static_cast<int>(frame.width), static_cast<int>(frame.height));
    put(item, frame.x, frame.y);
}

void LeftMenu::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot)
{
    const int width = get_width();
    const int height = get_height();
    if (width > 0 && height > 0)
    {
        const auto cairo = snapshot->append_cairo(Gdk::Rectangle(0, 0, width, height));
        using LeftMenuItemDrawing::FillRect;
        FillRect(cairo, {0, 0, double(width), double(height)},
                 UserInterfaceColours::GetSidebarBackgroundColour());
        const LeftMenuLayout::PanelLines lines = LeftMenuLayout::GetPanelLines(width, height);
        FillRect(cairo, lines.firstDark, m_darkGreyLineColour);
        FillRect(cairo, lines.firstLight, m_lightGreyLineColour);
        FillRect(cairo, lines.secondDark, m_darkGreyLineColour);
        FillRect(cairo, lines.secondLight, m_lightGreyLineColour);
        FillRect(cairo, lines.rightBorder, UserInterfaceColours::GetLightGreyOrBlackLineColour());
    }
    // The base draws the items, so it comes last; run earlier, the background fill would cover
    // them.
    Gtk::Fixed::snapshot_vfunc(snapshot);
}
