#include "Controls/SpeechBubbleWindowView.h"

SpeechBubbleWindowView::SpeechBubbleWindowView(const Glib::ustring& text)
    : Gtk::Box(Gtk::Orientation::VERTICAL), m_speechBubbleTextView(Gtk::make_managed<Gtk::Label>(text))
{
    m_speechBubbleTextView->set_name("speechBubbleText");
    m_speechBubbleTextView->set_wrap(true);
    m_speechBubbleTextView->set_max_width_chars(40);
    m_speechBubbleTextView->set_xalign(0);
    set_margin(10);
    append(*m_speechBubbleTextView);
}
