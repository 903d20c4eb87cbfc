#pragma once
// The state every item of the left menu draws from: enabled, under the
// pointer, pressed, held lit. Pressing and the widget's sensitivity and
// focus are followed here; the pointer's coming and going is told by the
// left menu, which also shows the item's explanation.
#include "Layout/LeftMenuLayout.h"

#include <cairomm/context.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/widget.h>

class LeftMenu;

class LeftMenuItem
{
public:
    // unlitAfterClick: a click ends the item's lit state until the pointer comes back.
    LeftMenuItem(Gtk::Widget& widget, const LeftMenu& panel, bool unlitAfterClick);
    virtual ~LeftMenuItem() = default;

    LeftMenuItem(const LeftMenuItem&) = delete;
    LeftMenuItem& operator=(const LeftMenuItem&) = delete;

    void SetHovered(bool hovered);
    void KeepButtonAlwaysHighlighted(bool keep);
    const LeftMenuLayout::ItemState& GetItemState() const { return m_state; }
    Gtk::Widget& GetItemWidget() { return m_widget; }

protected:
    // A cairo context over the whole item, the lit band already drawn when
    // lit; null while the item has no size.
    Cairo::RefPtr<Cairo::Context> BeginDrawing(const Glib::RefPtr<Gtk::Snapshot>& snapshot, bool lit) const;
    const LeftMenu& GetPanel() const { return m_panel; }

private:
    Gtk::Widget& m_widget;
    const LeftMenu& m_panel;
    LeftMenuLayout::ItemState m_state;
};
