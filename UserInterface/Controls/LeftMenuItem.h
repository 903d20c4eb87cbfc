#pragma once
// The state every item of the left menu draws from: enabled, under the
// pointer, pressed, held lit. Pressing and the widget's sensitivity and
// focus are followed here; the pointer's coming and going is told by the
// left menu, which also shows the item's explanation.
#include "Layout/LeftMenuLayout.h"

#include <gtkmm/widget.h>

class LeftMenuItem
{
public:
    // unlitAfterClick: a click ends the item's lit state until the pointer comes back.
    LeftMenuItem(Gtk::Widget& widget, bool unlitAfterClick);
    virtual ~LeftMenuItem() = default;

    LeftMenuItem(const LeftMenuItem&) = delete;
    LeftMenuItem& operator=(const LeftMenuItem&) = delete;

    void SetHovered(bool hovered);
    void KeepButtonAlwaysHighlighted(bool keep);
    const LeftMenuLayout::ItemState& GetItemState() const { return m_state; }
    Gtk::Widget& GetItemWidget() { return m_widget; }

private:
    Gtk::Widget& m_widget;
    LeftMenuLayout::ItemState m_state;
};
