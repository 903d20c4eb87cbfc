/*
 * Turns hover and press on the report path into cursor changes and a callback, holding the earlier
 * cursor only between entry and exit.
 */
#include "Schedules/SetupScheduledScanMouseClickTrackerView.h"

SetupScheduledScanMouseClickTrackerView::SetupScheduledScanMouseClickTrackerView(
    std::function<bool()> reportToUpdateCanBeDisplayed, std::function<void()> displayReportToUpdate)
    : m_reportToUpdateCanBeDisplayed(std::move(reportToUpdateCanBeDisplayed)),
      m_displayReportToUpdate(std::move(displayReportToUpdate)),
      m_mouseHoveringOverViewCursor(Gdk::Cursor::create("pointer")),
      m_mouseNotHoveringOverViewCursor(Gdk::Cursor::create("default"))
{
}

void SetupScheduledScanMouseClickTrackerView::MouseEntered()
{
    if (!m_reportToUpdateCanBeDisplayed())
        return;
    // A null cursor still counts as stored, so leaving restores it rather than the default.
    m_mouseCursorBeforeHoveringOverView = get_cursor();
    set_cursor(m_mouseHoveringOverViewCursor);
}

void SetupScheduledScanMouseClickTrackerView::MouseExited()
{
    set_cursor(m_mouseCursorBeforeHoveringOverView.value_or(m_mouseNotHoveringOverViewCursor));
    m_mouseCursorBeforeHoveringOverView.reset();
}

void SetupScheduledScanMouseClickTrackerView::MouseDown()
{
    // Not checked here: the callback must test displayability itself.
    m_displayReportToUpdate();
}
