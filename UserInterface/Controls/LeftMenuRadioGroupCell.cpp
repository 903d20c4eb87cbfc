/*
 * A check button that keeps GTK's selection behaviour but paints itself completely. Hovering,
 * pressing and toggling only queue a redraw; snapshot_vfunc then turns the state held by
 * LeftMenuItem into a look and draws band, discs, title and focus ring in that order. The base
 * class's snapshot is not called, so GTK's own indicator and label do not appear.
 */
#include "Controls/LeftMenuRadioGroupCell.h"

#include "Controls/CustomButtonCell.h"
#include "Controls/LeftMenu.h"
#include "Controls/LeftMenuItemDrawing.h"
#include "Look/UserInterfaceColours.h"
#include "Look/UserInterfaceFonts.h"
#include "Look/WidgetStyle.h"

#include <gtkmm/snapshot.h>

namespace
{
// Fills the circle inscribed in the square; the radius comes from the width alone, so a rectangle
// with unequal sides would not be filled to its height.
void FillDisc(const Cairo::RefPtr<Cairo::Context>& cairo, const LeftMenuLayout::Rect& square,
              const Gdk::RGBA& colour)
{
    cairo->begin_new_sub_path();
    cairo->arc(square.x + square.width / 2, square.y + square.height / 2, square.width / 2, 0, 2 * M_PI);
    CustomButtonCell::SetSourceColour(cairo, colour);
    cairo->fill();
}
} // namespace

// The check button is the first base, so it is already built when LeftMenuItem reads its
// sensitivity and adds controllers to it. The false keeps the row lit after a click while the
// pointer stays.
LeftMenuRadioGroupCell::LeftMenuRadioGroupCell(const LeftMenu& panel, const Glib::ustring& title)
    : Gtk::CheckButton(title), LeftMenuItem(*this, panel, false)
{
    ClearThemeFrame(*this);
    // Selection is not part of the item state and can change without a click here, for example
    // through set_active, so it needs a redraw of its own.
    signal_toggled().connect([this] { queue_draw(); });
}

void LeftMenuRadioGroupCell::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot)
{
    using namespace LeftMenuItemDrawing;
    const LeftMenuLayout::ItemLook look = LeftMenuLayout::GetScopeRowLook(GetItemState());
    const auto cairo = BeginDrawing(snapshot, look.lit);
    if (!cairo)
        return;
    const double height = get_height();
    const LeftMenuLayout::RadioDiscs discs = LeftMenuLayout::GetRadioDiscs(height);
    FillDisc(cairo, discs.outer, UserInterfaceColours::GetDarkestGreyLineColour());
    if (get_active())
        FillDisc(cairo, discs.inner, UserInterfaceColours::GetCheckButtonBlueLineColour());
    DrawTitle(cairo, *this, get_label(), UserInterfaceFonts::GetFontWithDefaultPropertiesAndCustomSize(12),
              ColourFor(look.title), LeftMenuLayout::GetScopeTitleX(height), TitleAnchor::Start);
    DrawFocusRing(cairo, *this);
}
