/*
 * Ties a button's selected state to the visibility of a view it only points to, and passes the
 * state on to assistive technologies.
 */
#include "Controls/TabButton.h"

#include "Look/WidgetStyle.h"

TabButton::TabButton(const Glib::ustring& label, Gtk::Widget* correspondingTabView)
    : CustomButton(label), m_correspondingTabView(correspondingTabView)
{
    SetAccessibleLabel(*this, label);
}

void TabButton::TabHasBeenSelected(bool selected)
{
    m_tabIsCurrentlySelected = selected;
    if (m_correspondingTabView)
        m_correspondingTabView->set_visible(selected);
    // The variable argument list must end with -1.
    gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_SELECTED, selected, -1);
    queue_draw();
}
