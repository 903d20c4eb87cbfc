#pragma once
// The content of the bubble that counts the main window's running
// downloads: a heading over the count and the combined percentage, in white
// on the bubble's blue.
#include "Controls/SpeechBubbleWindowView.h"

#include <cstddef>
#include <cstdint>

class DownloadProgressWindowView : public SpeechBubbleWindowView
{
public:
    static constexpr int kWidth = 220;

    DownloadProgressWindowView();

    // "2 files - 40% complete"; the percentage is left out when it is below 0.
    void SetDownloadInfo(size_t downloadsInProgress, int32_t percent);
    Gtk::Label& GetDownloadInProgressLabel() { return *m_downloadInProgressLabel; }
    Gtk::Label& GetDownloadInfoLabel() { return *m_downloadInfoLabel; }

private:
    Gtk::Label* m_downloadInProgressLabel;
    Gtk::Label* m_downloadInfoLabel;
};
