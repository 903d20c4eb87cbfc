/*
 * Draws a command row from the look that its state and the appearance call for, and decides what a
 * click does. A stored handler takes the click; without one the base class activates the button's
 * action.
 */
#include "Controls/LeftMenuButton.h"

#include "Controls/LeftMenu.h"
#include "Controls/LeftMenuGlyphs.h"
#include "Controls/LeftMenuItemDrawing.h"
#include "Look/UserInterfaceColours.h"
#include "Look/UserInterfaceFonts.h"
#include "Look/WidgetStyle.h"

#include <gtkmm/snapshot.h>

// Gtk::Button is the first base, so it is already built when LeftMenuItem receives a reference to
// it.
LeftMenuButton::LeftMenuButton(const LeftMenu& panel, const Glib::ustring& title,
                               LeftMenuLayout::CommandGlyph glyph)
    : Gtk::Button(title), LeftMenuItem(*this, panel, true), m_glyph(glyph)
{
    ClearThemeFrame(*this);
    SetAccessibleLabel(*this, title);
}

void LeftMenuButton::on_clicked()
{
    if (m_clickHandler)
        m_clickHandler();
    else
        Gtk::Button::on_clicked();
}

void LeftMenuButton::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot)
{
    using namespace LeftMenuItemDrawing;
    const LeftMenuLayout::ItemLook look =
        LeftMenuLayout::GetCommandButtonLook(GetItemState(), UserInterfaceColours::IsDarkMode());
    // Without a context there is nothing to draw on, so the drawing stops here.
    const auto cairo = BeginDrawing(snapshot, look.lit);
    if (!cairo)
        return;
    const double height = get_height();
    LeftMenuGlyphs::DrawCommandGlyph(cairo, m_glyph, LeftMenuLayout::GetCommandGlyphFrame(m_glyph, height),
                                     ColourFor(look.glyph));
    DrawTitle(cairo, *this, get_label(), UserInterfaceFonts::GetFontWithDefaultPropertiesAndCustomSize(13),
              ColourFor(look.title), LeftMenuLayout::GetCommandTitleX(), TitleAnchor::Start);
    // Drawn last, so that the glyph and title cannot cover the ring.
    DrawFocusRing(cairo, *this);
}
