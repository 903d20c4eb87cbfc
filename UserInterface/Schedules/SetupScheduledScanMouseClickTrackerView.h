#pragma once
// The click area over the scheduled-scan editor's report path: while the
// report can be shown in the file manager, the pointing hand over it and a
// click shows it there; otherwise the area does nothing.
#include "Controls/MouseClickTrackerView.h"

#include <gdkmm/cursor.h>

#include <functional>
#include <optional>

class SetupScheduledScanMouseClickTrackerView : public MouseClickTrackerView
{
public:
    SetupScheduledScanMouseClickTrackerView(std::function<bool()> reportToUpdateCanBeDisplayed,
                                            std::function<void()> displayReportToUpdate);

protected:
    void MouseEntered() override;
    void MouseExited() override;
    void MouseDown() override;

private:
    std::function<bool()> m_reportToUpdateCanBeDisplayed;
    std::function<void()> m_displayReportToUpdate;
    Glib::RefPtr<Gdk::Cursor> m_mouseHoveringOverViewCursor;
    Glib::RefPtr<Gdk::Cursor> m_mouseNotHoveringOverViewCursor;
    // The cursor the area had before the pointing hand, while the hand shows.
    std::optional<Glib::RefPtr<Gdk::Cursor>> m_mouseCursorBeforeHoveringOverView;
};
