/*
 * Draws the build button in layers: the row's background, a bordered box, the glyph, the title and
 * the focus ring. The look comes from the item's state at each drawing, so hovering or pressing
 * needs a redraw and no stored colours.
 */
#include "Controls/LeftMenuCheckButton.h"

#include "Controls/CustomButtonCell.h"
#include "Controls/LeftMenu.h"
#include "Controls/LeftMenuGlyphs.h"
#include "Controls/LeftMenuItemDrawing.h"
#include "Look/UserInterfaceColours.h"
#include "Look/UserInterfaceFonts.h"
#include "Look/WidgetStyle.h"

#include <gtkmm/snapshot.h>

LeftMenuCheckButton::LeftMenuCheckButton(const LeftMenu& panel, const Glib::ustring& title)
    : Gtk::Button(title), LeftMenuItem(*this, panel, true)
{
    ClearThemeFrame(*this);
    SetAccessibleLabel(*this, title);
}

void LeftMenuCheckButton::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot)
{
    using namespace LeftMenuItemDrawing;
    const LeftMenuLayout::ItemLook look = LeftMenuLayout::GetCheckButtonLook(GetItemState());
    const auto cairo = BeginDrawing(snapshot, look.lit);
    if (!cairo)
        return;
    const double width = get_width();
    const double height = get_height();
    const Gdk::RGBA lit = GetPanel().GetHoverColour();
    // The box: the border colour over the whole bezel, the background inset by the border.
    const LeftMenuLayout::Rect bezel = LeftMenuLayout::GetCheckButtonBezel(width, height);
    const double border = LeftMenuLayout::kCheckButtonBorderThickness;
    const double radius = LeftMenuLayout::kCheckButtonCornerRadius;
    // The border is what remains visible of this first fill once the smaller box is painted over
    // it. Filling also clears the path, so each box needs a path of its own.
    CustomButtonCell::AddRoundedRectangle(cairo, bezel.x, bezel.y, bezel.width, bezel.height, radius);
    CustomButtonCell::SetSourceColour(cairo, UserInterfaceColours::GetCheckButtonBlueLineColour());
    cairo->fill();
    // The origin moves in by one border and the size shrinks by two, which keeps the box centred:
    // with a border of 2, a bezel 100 wide leaves 96 inside.
    CustomButtonCell::AddRoundedRectangle(cairo, bezel.x + border, bezel.y + border, bezel.width - 2 * border,
                                          bezel.height - 2 * border, radius);
    // The inside takes the same hover colour the panel gives its items, or the sidebar colour when
    // unlit, so that just the border stands out.
    CustomButtonCell::SetSourceColour(cairo,
                                      look.lit ? lit : UserInterfaceColours::GetSidebarBackgroundColour());
    cairo->fill();
    LeftMenuGlyphs::DrawSiteMap(cairo, LeftMenuLayout::GetCheckButtonGlyph(width, height),
                                ColourFor(look.glyph));
    DrawTitle(cairo, *this, get_label(), UserInterfaceFonts::GetFontWithDefaultPropertiesAndCustomSize(14),
              ColourFor(look.title), LeftMenuLayout::GetCheckButtonTitleCentreX(width), TitleAnchor::Centre);
    DrawFocusRing(cairo, *this);
}
