/*
 * Sets up a cell-drawn button with its name, tooltip, accessible label and fixed size.
 */
#include "Controls/AddressBarCustomButton.h"

#include "Look/WidgetStyle.h"

AddressBarCustomButton::AddressBarCustomButton(const char* name, const char* label,
                                               std::unique_ptr<CustomButtonCell> cell, int width, int height)
    : CustomButton({}, std::move(cell))
{
    set_name(name);
    set_tooltip_text(label);
    SetAccessibleLabel(*this, label);
    ClearThemeFrame(*this);
    set_size_request(width, height);
    set_valign(Gtk::Align::CENTER);
    // A click leaves the keyboard focus where it was, for instance in the address field.
    set_focus_on_click(false);
}
