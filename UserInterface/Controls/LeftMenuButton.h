#pragma once
// A command button of the left menu ("Map Style", "Edit Map", "Scan
// Options", the save and export commands): its glyph and title on the
// panel, the whole row lit while the pointer is over it (or while held lit),
// title and glyph darkened while pressed or disabled.
#include "Controls/LeftMenuItem.h"

#include <gtkmm/button.h>

#include <functional>

class LeftMenu;

class LeftMenuButton : public Gtk::Button, public LeftMenuItem
{
public:
    LeftMenuButton(const LeftMenu& panel, const Glib::ustring& title, LeftMenuLayout::CommandGlyph glyph);

    // What a click does instead of activating the button's action (which
    // then only tells whether the button is enabled).
    void SetClickHandler(std::function<void()> handler) { m_clickHandler = std::move(handler); }

protected:
    void on_clicked() override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
    LeftMenuLayout::CommandGlyph m_glyph;
    std::function<void()> m_clickHandler;
};
