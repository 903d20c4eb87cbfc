#pragma once
// The shaded panel behind the scan-options window's tab column, with a
// shadow on its right.
#include <gtkmm/box.h>

class PreferencesLeftTabArea : public Gtk::Box
{
public:
    // The strip on the right left for the shadow.
    static constexpr double kShadowStrip = 8;

    PreferencesLeftTabArea();

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
};
