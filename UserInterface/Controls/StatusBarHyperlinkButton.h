#pragma once
// The status bar's link: a frameless button whose title is underlined text
// in the link colour, red while the pointer is pressed on it, blue again
// afterwards, with the pointing-hand cursor over it. An empty title stays
// as it is.
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <string>

class StatusBarHyperlinkButton : public Gtk::Button
{
public:
    explicit StatusBarHyperlinkButton(const std::string& title);

    // The title's text colour: the pressed or the resting link colour.
    void SetButtonTitleTextColour(bool beingClicked);

private:
    Gtk::Label m_title;
};
