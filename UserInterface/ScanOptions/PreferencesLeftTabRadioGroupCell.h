#pragma once
// A tab of the scan-options window's tab column: its icon above its title,
// both in the dark check-button blue while selected and in the darkest
// grey text colour otherwise.
#include "Controls/TabButton.h"

class PreferencesLeftTabRadioGroupCell : public TabButton
{
public:
    enum class Icon
    {
        Checkpoints,
        Blocks,
        Links,
        Report,
        Advanced
    };
    static constexpr int kCellWidth = 110;
    static constexpr int kCellHeight = 66;
    static constexpr double kIconSize = 30;

    PreferencesLeftTabRadioGroupCell(const Glib::ustring& title, Icon icon,
                                     Gtk::Widget* correspondingTabView);

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void DrawIcon(const Cairo::RefPtr<Cairo::Context>& cairo, double x, double y, double size) const;

    Icon m_icon;
    Gdk::RGBA m_titleColour;
};
