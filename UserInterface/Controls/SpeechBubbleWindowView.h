#pragma once
// The content of a speech bubble: its text, which the caller colours.
#include <gtkmm/box.h>
#include <gtkmm/label.h>

class SpeechBubbleWindowView : public Gtk::Box
{
public:
    explicit SpeechBubbleWindowView(const Glib::ustring& text = {});

    Gtk::Label& GetSpeechBubbleTextView() { return *m_speechBubbleTextView; }

private:
    Gtk::Label* m_speechBubbleTextView;
};
