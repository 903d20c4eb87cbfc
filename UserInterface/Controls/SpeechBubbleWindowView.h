#pragma once
// The content of a speech bubble: its text, which the caller colours. A
// bubble laid out with labels of its own has no such text.
#include <gtkmm/box.h>
#include <gtkmm/label.h>

class SpeechBubbleWindowView : public Gtk::Box
{
public:
    explicit SpeechBubbleWindowView(const Glib::ustring& text);

    bool HasSpeechBubbleTextView() const { return m_speechBubbleTextView != nullptr; }
    // Only for a bubble with a text.
    Gtk::Label& GetSpeechBubbleTextView() { return *m_speechBubbleTextView; }

protected:
    // A bubble without a text, for subclasses that add their own labels.
    SpeechBubbleWindowView();

private:
    Gtk::Label* m_speechBubbleTextView = nullptr;
};
