#pragma once
// One settings page of the scan-options window: its content beside a left
// border whose notch points at the page's tab in the tab column.
#include <gtkmm/box.h>

class ScanOptionsTabView : public Gtk::Box
{
public:
    // The border's distance from the page's left edge, the notch's depth
    // and half height.
    static constexpr double kBorderX = 16;
    static constexpr double kNotchDepth = 14;
    static constexpr double kNotchSemiWidth = 9;

    // The page of the tab in that row (from the top); the notch sits at
    // the row's centre.
    ScanOptionsTabView(int row, int cellHeight, int cellSpacing, int columnTop);

    // The notch tip's distance from the page's top.
    static double NotchTipY(int row, int cellHeight, int cellSpacing, int columnTop);

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    double m_notchTipY;
};
