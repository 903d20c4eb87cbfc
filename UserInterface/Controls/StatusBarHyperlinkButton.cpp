/*
 * Builds a link-styled button from a child label and a click gesture, with the title's look
 * decided in one method. The constructor sets the text first, then wires press, release and stop
 * to that method and calls it once for the resting look.
 */
#include "Controls/StatusBarHyperlinkButton.h"

#include "Look/UserInterfaceColours.h"
#include "Look/UserInterfaceFonts.h"
#include "Look/WidgetStyle.h"

#include <gtkmm/gestureclick.h>

StatusBarHyperlinkButton::StatusBarHyperlinkButton(const std::string& title)
{
    set_has_frame(false);
    set_cursor(Gdk::Cursor::create("pointer"));
    m_title.set_text(title);
    set_child(m_title);
    auto press = Gtk::GestureClick::create();
    // In the capture phase the gesture sees the press on its way down, before bubble-phase
    // handlers.
    press->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    press->signal_pressed().connect([this](int, double, double) { SetButtonTitleTextColour(true); });
    press->signal_released().connect([this](int, double, double) { SetButtonTitleTextColour(false); });
    press->signal_stopped().connect([this] { SetButtonTitleTextColour(false); });
    add_controller(press);
    SetButtonTitleTextColour(false);
}

void StatusBarHyperlinkButton::SetButtonTitleTextColour(bool beingClicked)
{
    const std::string text = m_title.get_text();
    // Without text nothing is styled.
    if (text.empty())
        return;
    SetLabelFontAndColour(m_title, UserInterfaceFonts::GetSmallerSizeThirteenLabelFont(),
                          beingClicked ? UserInterfaceColours::GetRedActiveLinkTextColour()
                                       : UserInterfaceColours::GetBlueLinkTextColour());
    // The label's current attributes are read back and extended, since a fresh list holding only
    // the underline would replace them.
    Pango::AttrList attributes = m_title.get_attributes();
    auto underline = Pango::Attribute::create_attr_underline(Pango::Underline::SINGLE);
    attributes.insert(underline);
    m_title.set_attributes(attributes);
}
