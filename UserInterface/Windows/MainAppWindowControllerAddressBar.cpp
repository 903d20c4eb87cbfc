// The address field's colouring: an http or https address shows its scheme
// and host in the text colour and its path dimmed.
#include "Look/UserInterfaceColours.h"
#include "Text/AddressBarText.h"
#include "Windows/MainAppWindowController.h"

#include <pangomm/attrlist.h>

namespace
{
Pango::Attribute Foreground(const Gdk::RGBA& colour, size_t start, size_t end)
{
    Pango::Attribute attribute = Pango::Attribute::create_attr_foreground(
        colour.get_red_u(), colour.get_green_u(), colour.get_blue_u());
    attribute.set_start_index(static_cast<unsigned>(start));
    attribute.set_end_index(static_cast<unsigned>(end));
    return attribute;
}
} // namespace

void MainAppWindowController::SetAddressTextColour()
{
    const std::string text = m_addressTextField->get_text().raw();
    Pango::AttrList attributes;
    const std::optional<size_t> path = AddressBarText::FindDimmedPathStart(text);
    Pango::Attribute host =
        Foreground(UserInterfaceColours::GetLightBlackTextColour(), 0, path.value_or(text.size()));
    attributes.insert(host);
    if (path)
    {
        Pango::Attribute dimmed =
            Foreground(UserInterfaceColours::GetDarkGreyTextColour(), *path, text.size());
        attributes.insert(dimmed);
    }
    m_addressTextField->set_attributes(attributes);
}
