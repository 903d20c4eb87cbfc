/*
 * Builds a padded box, either bare or with one wrapped label, the text constructor running the
 * bare one first so that both kinds share the margin.
 */
#include "Controls/SpeechBubbleWindowView.h"

SpeechBubbleWindowView::SpeechBubbleWindowView() : Gtk::Box(Gtk::Orientation::VERTICAL)
{
    set_margin(10);
}

SpeechBubbleWindowView::SpeechBubbleWindowView(const Glib::ustring& text) : SpeechBubbleWindowView()
{
    // The box owns the managed label once it is appended; the member only points to it.
    m_speechBubbleTextView = Gtk::make_managed<Gtk::Label>(text);
    m_speechBubbleTextView->set_name("speechBubbleText");
    m_speechBubbleTextView->set_wrap(true);
    m_speechBubbleTextView->set_max_width_chars(40);
    m_speechBubbleTextView->set_xalign(0);
    append(*m_speechBubbleTextView);
}
