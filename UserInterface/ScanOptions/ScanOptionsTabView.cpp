#include "ScanOptions/ScanOptionsTabView.h"

#include <gtkmm/snapshot.h>

namespace
{
// The border and line colour in either appearance.
const Gdk::RGBA kLineColour(0.686, 0.729, 0.784, 1.0);
} // namespace

ScanOptionsTabView::ScanOptionsTabView(int row, int cellHeight, int cellSpacing, int columnTop)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 10),
      m_notchTipY(NotchTipY(row, cellHeight, cellSpacing, columnTop))
{
    set_margin_start(static_cast<int>(kBorderX) + 24);
    set_hexpand(true);
    set_vexpand(true);
}

double ScanOptionsTabView::NotchTipY(int row, int cellHeight, int cellSpacing, int columnTop)
{
    return columnTop + row * (cellHeight + cellSpacing) + cellHeight / 2.0;
}

void ScanOptionsTabView::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot)
{
    // The border runs down the page with a notch whose tip lies kNotchDepth
    // to its left: one strip from the top to the notch's upper end, one from
    // its lower end to the bottom, and the notch's two edges stroked.
    const double height = get_height();
    const double left = -get_margin_start();
    const double borderX = left + kBorderX;
    const double tipX = borderX - kNotchDepth;
    const double upper = m_notchTipY - kNotchSemiWidth;
    const double lower = m_notchTipY + kNotchSemiWidth;
    auto cairo = snapshot->append_cairo(
        Gdk::Rectangle(static_cast<int>(left), 0, static_cast<int>(-left) + 1, static_cast<int>(height)));
    cairo->set_source_rgba(kLineColour.get_red(), kLineColour.get_green(), kLineColour.get_blue(), 1);
    cairo->rectangle(borderX, 0, 1, std::max(0.0, upper));
    cairo->rectangle(borderX, lower, 1, std::max(0.0, height - lower));
    cairo->fill();
    cairo->set_line_width(1);
    cairo->move_to(borderX + 0.5, upper);
    cairo->line_to(tipX, m_notchTipY);
    cairo->line_to(borderX + 0.5, lower);
    cairo->stroke();
    Gtk::Box::snapshot_vfunc(snapshot);
}
