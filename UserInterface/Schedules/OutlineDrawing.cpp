/*
 * Traces the points as one closed path and fills it with the given colour; an empty outline leaves
 * the context untouched.
 */
#include "Schedules/OutlineDrawing.h"

#include "Controls/CustomButtonCell.h"

void FillOutline(const Cairo::RefPtr<Cairo::Context>& cairo, const std::vector<CEditorPoint>& outline,
                 const Gdk::RGBA& colour)
{
    if (outline.empty())
        return;
    cairo->begin_new_sub_path();
    cairo->move_to(outline.front().m_x, outline.front().m_y);
    for (size_t i = 1; i < outline.size(); ++i)
        cairo->line_to(outline[i].m_x, outline[i].m_y);
    cairo->close_path();
    cairo->set_miter_limit(4);
    CustomButtonCell::SetSourceColour(cairo, colour);
    // fill also clears the path, so later drawing starts without this outline.
    cairo->fill();
}
