#pragma once
// A tab: selecting it shows the view it stands for, deselecting hides it.
// How it is drawn is its subclasses' (the checkpoint sub-tabs, the
// scan-options window's tab column).
#include "Controls/CustomButton.h"

class TabButton : public CustomButton
{
public:
    explicit TabButton(const Glib::ustring& label, Gtk::Widget* correspondingTabView = nullptr);

    void SetCorrespondingTabView(Gtk::Widget* view) { m_correspondingTabView = view; }
    bool TabIsSelected() const { return m_tabIsCurrentlySelected; }
    void TabHasBeenSelected(bool selected);

private:
    Gtk::Widget* m_correspondingTabView;
    bool m_tabIsCurrentlySelected = false;
};
