#pragma once
// The address field: shows its placeholder in place of the addresses of the
// program's own help pages, colours an http or https address in two tones
// (scheme and host in the text colour, the path dimmed) and selects its
// whole text when it takes the focus, except right after a scan was refused
// for want of an address.
#include <gtkmm/entry.h>

#include <string>

class AddressBarTextField : public Gtk::Entry
{
public:
    AddressBarTextField();
    ~AddressBarTextField() override;

    // The value, or nothing (the placeholder shows) when it holds the text
    // marking the help pages' addresses.
    void SetStringValue(const std::string& value, const std::string& helpPagesIdentifier);
    // Takes the focus, selecting the whole text when it should and there is some.
    void BecomeFirstResponder();
    bool ShouldSelectTextWhenResponding() const { return m_shouldSelectTextWhenResponding; }
    void SetShouldSelectTextWhenResponding(bool select) { m_shouldSelectTextWhenResponding = select; }
    // The colours of the text and the placeholder, for the current look.
    void SetTextColour();

private:
    void SetTextColourToDefaultColour();

    bool m_shouldSelectTextWhenResponding = true;
    sigc::connection m_selectAll;
};
