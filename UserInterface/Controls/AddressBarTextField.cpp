/*
 * An address entry that colours its text in up to two tones and selects all of it on taking the
 * focus. Each change of text runs SetTextColour, which asks AddressBarText where the dimmed path
 * starts and builds a new attribute list. Selection is governed by one flag, read both when the
 * focus is requested by the program and when it arrives by other means.
 */
#include "Controls/AddressBarTextField.h"

#include "Look/UserInterfaceColours.h"
#include "Look/WidgetStyle.h"
#include "Text/AddressBarText.h"

#include <glibmm/main.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/label.h>
#include <gtkmm/root.h>
#include <pangomm/attrlist.h>

#include <functional>

namespace
{
// Pango counts these positions in bytes, not characters, and the end is exclusive.
Pango::Attribute Foreground(const Gdk::RGBA& colour, size_t start, size_t end)
{
    Pango::Attribute attribute = Pango::Attribute::create_attr_foreground(
        colour.get_red_u(), colour.get_green_u(), colour.get_blue_u());
    attribute.set_start_index(static_cast<unsigned>(start));
    attribute.set_end_index(static_cast<unsigned>(end));
    return attribute;
}

// The placeholder is a label inside the entry's text widget.
void ForEachLabelInside(Gtk::Widget& widget, const std::function<void(Gtk::Label&)>& visit)
{
    for (Gtk::Widget* child = widget.get_first_child(); child; child = child->get_next_sibling())
    {
        if (auto* const label = dynamic_cast<Gtk::Label*>(child))
            visit(*label);
        // The label may lie at any depth, so each child is searched in turn.
        ForEachLabelInside(*child, visit);
    }
}
} // namespace

AddressBarTextField::AddressBarTextField()
{
    set_name("addressTextField");
    set_hexpand(true);
    set_valign(Gtk::Align::CENTER);
    set_input_purpose(Gtk::InputPurpose::URL);
    set_placeholder_text(AddressBarText::GetPlaceholderAddressBarText());
    SetAccessibleLabel(*this, "Address Bar");
    // The rounded background behind the field is drawn by its parent.
    ClearThemeFrame(*this);
    signal_changed().connect([this] { SetTextColour(); });
    auto focus = Gtk::EventControllerFocus::create();
    focus->signal_enter().connect(
        [this]
        {
            // A click places the cursor after the focus arrives: the whole
            // text is selected on the next turn of the main loop.
            if (!m_shouldSelectTextWhenResponding || get_text().empty())
                return;
            // Drops a selection still waiting from an earlier focus, so that at most one is
            // pending.
            m_selectAll.disconnect();
            m_selectAll = Glib::signal_idle().connect(
                [this]
                {
                    // The focus may have moved on before the idle callback runs. It usually rests
                    // on the text widget inside the entry, hence the ancestor check.
                    if (has_focus() || (get_root() && get_root()->get_focus() &&
                                        get_root()->get_focus()->is_ancestor(*this)))
                        select_region(0, -1);
                    return false;
                });
        });
    add_controller(focus);
}

AddressBarTextField::~AddressBarTextField()
{
    // The idle callback holds this and must not outlive the field.
    m_selectAll.disconnect();
}

void AddressBarTextField::SetStringValue(const std::string& value, const std::string& helpPagesIdentifier)
{
    set_text(AddressBarText::ShowsPlaceholderInsteadOf(value, helpPagesIdentifier) ? "" : value);
    SetTextColour();
}

void AddressBarTextField::BecomeFirstResponder()
{
    // An ordinary grab_focus on an entry selects its text; the other call leaves the cursor and
    // selection alone.
    if (m_shouldSelectTextWhenResponding && !get_text().empty())
        grab_focus();
    else
        grab_focus_without_selecting();
}

void AddressBarTextField::SetTextColour()
{
    ForEachLabelInside(*this,
                       [](Gtk::Label& placeholder)
                       {
                           // The theme's own dimming would otherwise come on top of the colour set
                           // here.
                           placeholder.remove_css_class("dim-label");
                           SetWidgetTextColour(placeholder, UserInterfaceColours::GetDarkGreyTextColour());
                       });
    // The raw string gives the byte counts that the attributes need; a character count would fall
    // short for non-ASCII text.
    const std::string text = get_text().raw();
    const std::optional<size_t> path = AddressBarText::FindDimmedPathStart(text);
    if (!path)
    {
        SetTextColourToDefaultColour();
        return;
    }
    Pango::AttrList attributes;
    // If the path starts at 18 in a text of 20 bytes, the first tone covers bytes 0 to 17 and the
    // dimmed one 18 and 19.
    Pango::Attribute host = Foreground(UserInterfaceColours::GetLightBlackTextColour(), 0, *path);
    attributes.insert(host);
    Pango::Attribute dimmed = Foreground(UserInterfaceColours::GetDarkGreyTextColour(), *path, text.size());
    attributes.insert(dimmed);
    // The new list replaces the old one, so no range from an earlier text remains.
    set_attributes(attributes);
}

void AddressBarTextField::SetTextColourToDefaultColour()
{
    Pango::AttrList attributes;
    Pango::Attribute colour =
        Foreground(UserInterfaceColours::GetLightBlackTextColour(), 0, get_text().raw().size());
    attributes.insert(colour);
    set_attributes(attributes);
}
