#include "Controls/TabButton.h"

#include "Look/UserInterfaceColours.h"
#include "Look/WidgetStyle.h"

TabButton::TabButton(const Glib::ustring& label, Gtk::Widget* correspondingTabView)
    : CustomButton(label), m_correspondingTabView(correspondingTabView)
{
    GetCell().m_interiorXOffset = 4;
    GetCell().m_borderThickness = 1;
    GetCell().m_radiusForRoundedRect = 4;
    SetAccessibleLabel(*this, label);
}

void TabButton::TabHasBeenSelected(bool selected)
{
    m_tabIsCurrentlySelected = selected;
    if (m_correspondingTabView)
        m_correspondingTabView->set_visible(selected);
    gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_SELECTED, selected, -1);
    queue_draw();
}

void TabButton::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot)
{
    // The selected tab's line and title in blue, the others in the line grey.
    CustomButtonCell& cell = GetCell();
    cell.m_lineColour = m_tabIsCurrentlySelected ? UserInterfaceColours::GetDarkCheckButtonBlueLineColour()
                        : UserInterfaceColours::IsDarkMode() ? UserInterfaceColours::GetDarkGreyTextColour()
                                                             : UserInterfaceColours::GetBlackLineColour();
    cell.m_buttonNotBeingClickedBorderColour = cell.m_buttonBeingHoveredOverBorderColour = cell.m_lineColour;
    cell.m_buttonBeingClickedBorderColour = UserInterfaceColours::GetDarkCheckButtonBlueLineColour();
    cell.m_buttonIsDisabledBorderColour = UserInterfaceColours::GetDimmedGreyLineColour();
    cell.SetDifferentBackgroundColour(UserInterfaceColours::GetWhiteColour());
    if (cell.IsEnabled())
        cell.ButtonHasBeenEnabled();
    // Restyling redraws: only a new colour is applied.
    if (!(cell.m_lineColour == m_titleColour))
    {
        m_titleColour = cell.m_lineColour;
        SetTextColourTo(m_titleColour);
    }
    CustomButton::snapshot_vfunc(snapshot);
}
