#pragma once
// A sub-tab of the checkpoint settings (Errors, Accessibility, ...): a
// rounded outline with its title, both in the dark check-button blue while
// the tab is selected and in the line grey otherwise.
#include "Controls/TabButton.h"

class CheckpointsTabButtonCell : public TabButton
{
public:
    explicit CheckpointsTabButtonCell(const Glib::ustring& label,
                                      Gtk::Widget* correspondingTabView = nullptr);

    // The colour of the outline and the title in the current look.
    Gdk::RGBA GetLineColour() const;

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    Gdk::RGBA m_titleColour;
};
