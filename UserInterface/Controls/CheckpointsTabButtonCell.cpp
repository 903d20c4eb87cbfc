#include "Controls/CheckpointsTabButtonCell.h"

#include "Look/UserInterfaceColours.h"

CheckpointsTabButtonCell::CheckpointsTabButtonCell(const Glib::ustring& label,
                                                   Gtk::Widget* correspondingTabView)
    : TabButton(label, correspondingTabView)
{
    CustomButtonCell& cell = GetCell();
    cell.m_interiorXOffset = 4;
    cell.m_borderThickness = 1;
    cell.m_radiusForRoundedRect = 4;
    // Room on the right for the title moved by the interior offset, as much again on the left.
    if (Gtk::Widget* const title = get_child())
        title->set_margin_end(2 * cell.m_interiorXOffset);
}

Gdk::RGBA CheckpointsTabButtonCell::GetLineColour() const
{
    if (TabIsSelected())
        return UserInterfaceColours::GetDarkCheckButtonBlueLineColour();
    return UserInterfaceColours::IsDarkMode() ? UserInterfaceColours::GetDarkGreyTextColour()
                                              : UserInterfaceColours::GetBlackLineColour();
}

void CheckpointsTabButtonCell::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot)
{
    // The outline in the line colour (the press in blue, disabled dimmed) around the white tab.
    CustomButtonCell& cell = GetCell();
    cell.m_lineColour = GetLineColour();
    cell.SetBorderColours(UserInterfaceColours::GetDarkCheckButtonBlueLineColour(), cell.m_lineColour,
                          cell.m_lineColour, UserInterfaceColours::GetDimmedGreyLineColour());
    cell.SetDifferentBackgroundColour(UserInterfaceColours::GetWhiteColour());
    // Restyling redraws: only a new colour is applied to the title.
    if (!(cell.m_lineColour == m_titleColour))
    {
        m_titleColour = cell.m_lineColour;
        SetTextColourTo(m_titleColour);
    }
    CustomButton::snapshot_vfunc(snapshot);
}
