/*
 * Paints four guide segments, each blue or dark according to the lighting kept for the selected
 * row. Selecting a row replaces that lighting and queues a redraw; the segments themselves are
 * worked out afresh from the widget's size at each drawing.
 */
#include "Controls/IndentationView.h"

#include "Controls/LeftMenuItemDrawing.h"
#include "Look/UserInterfaceColours.h"

#include <gtkmm/snapshot.h>

IndentationView::IndentationView()
{
    set_name("indentationView");
    // The rows under it take the pointer.
    set_can_target(false);
    set_can_focus(false);
}

void IndentationView::SelectRow(int row)
{
    m_lighting = LeftMenuLayout::GetIndentationLighting(row);
    queue_draw();
}

void IndentationView::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot)
{
    const int width = get_width();
    const int height = get_height();
    if (width <= 0 || height <= 0)
        return;
    const auto cairo = snapshot->append_cairo(Gdk::Rectangle(0, 0, width, height));
    // The flags below are matched to these segments by index, so both must keep the same order;
    // changing one alone would light the wrong line.
    const std::array<LeftMenuLayout::Rect, 4> segments =
        LeftMenuLayout::GetIndentationSegments(width, height);
    // First vertical, first branch, second vertical, second branch.
    const bool lit[] = {m_lighting.vertical[0], m_lighting.horizontal[0], m_lighting.vertical[1],
                        m_lighting.horizontal[1]};
    for (size_t segment = 0; segment < segments.size(); ++segment)
        LeftMenuItemDrawing::FillRect(cairo, segments[segment],
                                      lit[segment] ? UserInterfaceColours::GetCheckButtonBlueLineColour()
                                                   : UserInterfaceColours::GetDarkestGreyLineColour());
}
