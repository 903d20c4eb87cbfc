/*
 * Fills one rectangle, inset at the sides and bottom but flush with the top, in a colour that
 * DefineColours supplies afresh at each draw, so a subclass's new colour shows from the next
 * redraw.
 */
#include "Windows/AttachedSheetView.h"

#include "Look/UserInterfaceColours.h"

AttachedSheetView::AttachedSheetView(int width, int height)
{
    set_size_request(width, height);
    const double d = kInternalCornersOffset;
    // Computed once from the bounds at creation; not recomputed on resizing.
    m_internalTopLeftCorner = {d, 0};
    // A view 400 wide and 300 high gets the corners (1, 0), (399, 0), (399, 299) and (1, 299).
    m_internalTopRightCorner = {width - d, 0};
    m_internalBottomLeftCorner = {d, height - d};
    m_internalBottomRightCorner = {width - d, height - d};
    set_draw_func([this](const Cairo::RefPtr<Cairo::Context>& cairo, int, int) { Draw(cairo); });
}

Gdk::RGBA AttachedSheetView::DefineColours() const
{
    return UserInterfaceColours::GetWhiteColour();
}

void AttachedSheetView::Draw(const Cairo::RefPtr<Cairo::Context>& cairo) const
{
    const Gdk::RGBA colour = DefineColours();
    cairo->move_to(m_internalTopLeftCorner.x, m_internalTopLeftCorner.y);
    cairo->line_to(m_internalTopRightCorner.x, m_internalTopRightCorner.y);
    cairo->line_to(m_internalBottomRightCorner.x, m_internalBottomRightCorner.y);
    cairo->line_to(m_internalBottomLeftCorner.x, m_internalBottomLeftCorner.y);
    cairo->close_path();
    cairo->set_source_rgba(colour.get_red(), colour.get_green(), colour.get_blue(), colour.get_alpha());
    cairo->fill();
}
