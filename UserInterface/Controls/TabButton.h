#pragma once
// A drawn tab: selecting it shows the view it stands for, deselecting hides it.
#include "Controls/CustomButton.h"

class TabButton : public CustomButton
{
public:
    explicit TabButton(const Glib::ustring& label, Gtk::Widget* correspondingTabView = nullptr);

    void SetCorrespondingTabView(Gtk::Widget* view) { m_correspondingTabView = view; }
    bool TabIsSelected() const { return m_tabIsCurrentlySelected; }
    void TabHasBeenSelected(bool selected);

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    Gtk::Widget* m_correspondingTabView;
    bool m_tabIsCurrentlySelected = false;
    Gdk::RGBA m_titleColour;
};
