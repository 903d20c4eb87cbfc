/*
 * Shows a fixed heading and an info label, both left-aligned, and rewrites only the info label
 * when the download count or percentage changes.
 */
#include "Windows/DownloadProgressWindowView.h"

#include "Look/UserInterfaceFonts.h"
#include "Look/WidgetStyle.h"
#include "Text/BrowserTexts.h"

DownloadProgressWindowView::DownloadProgressWindowView()
    : m_downloadInProgressLabel(Gtk::make_managed<Gtk::Label>("Download in progress")),
      m_downloadInfoLabel(Gtk::make_managed<Gtk::Label>())
{
    set_name("downloadProgressView");
    set_spacing(4);
    // The width is a minimum, and -1 leaves the height to the labels.
    set_size_request(kWidth, -1);
    m_downloadInProgressLabel->set_name("downloadInProgressLabel");
    m_downloadInfoLabel->set_name("downloadInfoLabel");
    for (Gtk::Label* const label : {m_downloadInProgressLabel, m_downloadInfoLabel})
    {
        label->set_xalign(0);
        // Text too long for the bubble is cut with an ellipsis at its end; otherwise a long line
        // would push the bubble wider.
        label->set_ellipsize(Pango::EllipsizeMode::END);
        append(*label);
    }
    // White on the bubble's blue in either look.
    const Gdk::RGBA white(1, 1, 1, 1);
    SetLabelFontAndColour(*m_downloadInProgressLabel, UserInterfaceFonts::GetSizeFourteenLabelFont(), white);
    SetLabelFontAndColour(*m_downloadInfoLabel, UserInterfaceFonts::GetSizeTwelveLabelFont(), white);
}

void DownloadProgressWindowView::SetDownloadInfo(size_t downloadsInProgress, int32_t percent)
{
    m_downloadInfoLabel->set_text(BuildDownloadCountText(downloadsInProgress, percent));
}
