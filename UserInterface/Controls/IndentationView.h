#pragma once
// The guide lines to the left of the left menu's scope rows: a vertical line
// down from the build button with a branch to each row's disc. The lines
// down to the selected row and its branch are blue, the others dark.
#include "Layout/LeftMenuLayout.h"

#include <gtkmm/widget.h>

class IndentationView : public Gtk::Widget
{
public:
    IndentationView();
    // Rows count from 0; another number lights nothing.
    void SelectRow(int row);
    const LeftMenuLayout::IndentationLighting& GetLighting() const { return m_lighting; }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    LeftMenuLayout::IndentationLighting m_lighting;
};
