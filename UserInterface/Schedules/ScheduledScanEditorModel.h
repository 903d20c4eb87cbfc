#pragma once
// The state and rules of the scheduled-scan editor, without any window: the
// report, the frequency tab (Once, Weekly, Monthly) and its days, the Once
// tab's month calendar, the start time, and which controls are enabled. The
// first schedulable moment is the next whole five minutes of the clock's
// local time (a full five minutes on when the minute is already whole); the
// start time on that day may not go before it.
#include "Schedules/ScheduleClock.h"
#include "Schedules/ScheduledScan.h"

#include <array>
#include <optional>
#include <string>

class ScheduledScanEditorModel
{
public:
    enum class Tab
    {
        Once,
        Weekly,
        Monthly,
    };
    enum class TimeButton
    {
        HoursPlus,
        HoursMinus,
        MinutesPlus,
        MinutesMinus,
    };

    explicit ScheduledScanEditorModel(const ScheduleClock& clock) : m_clock(clock) {}

    // Fills the editor for a schedule, or for a new one (Weekly, no day, the
    // first schedulable time, no Delete) with the current report if any.
    void OpenForScheduledScan(const std::optional<ScheduledScan>& scan);
    // The report a new schedule rescans: its path and its site's address.
    void SetReportToUpdate(const std::string& path, const std::string& siteURL);

    LocalTime GetFirstSchedulableDate() const;

    // The report section.
    bool HasReport() const { return m_reportLocation.has_value(); }
    const std::string& GetReportToUpdateFilePathText() const { return m_pathText; }
    const std::optional<std::string>& GetReportLocation() const { return m_reportLocation; }
    bool IsDeleteShown() const { return m_deleteShown; }
    // A report is set and a file or folder is at its path.
    bool ReportToUpdateCanBeDisplayedInFileManager() const;

    // Tabs and days.
    Tab GetSelectedTab() const { return m_tab; }
    void SelectTab(Tab tab);
    bool IsWeekdaySelected(int day) const { return m_weekdays[day - 1]; }   // 1 Monday … 7 Sunday
    bool IsMonthDaySelected(int day) const { return m_monthDays[day - 1]; } // 1 … 28
    void ToggleWeekday(int day);
    void ToggleMonthDay(int day);

    // The Once calendar.
    int GetDisplayedYear() const { return m_displayedYear; }
    int GetDisplayedMonth() const { return m_displayedMonth; }
    std::string GetDisplayedMonthText() const;     // "March 2031"
    int GetFirstDayColumnOfDisplayedMonth() const; // 0 Monday … 6 Sunday
    int GetNumberOfDaysOfDisplayedMonth() const;
    int GetFirstSelectableDayOfDisplayedMonth() const; // 32 when none
    bool IsOnceDayShown(int day) const { return day <= GetNumberOfDaysOfDisplayedMonth(); }
    bool IsOnceDayEnabled(int day) const
    {
        return IsOnceDayShown(day) && day >= GetFirstSelectableDayOfDisplayedMonth();
    }
    bool IsOnceDaySelected(int day) const;
    void ClickOnceDay(int day);
    void ChangeMonth(int count);
    bool IsPreviousMonthEnabled() const;

    // The start time.
    int GetHours() const { return m_hours; }
    int GetMinutes() const { return m_minutes; }
    std::string GetHoursText() const;
    std::string GetMinutesText() const;
    void ChangeHours(int step);
    void ChangeMinutes(int step);
    bool IsTimeButtonEnabled(TimeButton button) const;

    bool IsSaveEnabled() const;
    // The schedule Save hands back; nothing while Save is not possible.
    std::optional<ScheduledScan> BuildScheduledScan() const;

private:
    bool IsAnyDaySelectedOnTab() const;
    bool IsFirstSchedulableDaySelectedDate() const;
    void BringStartTimeIntoLine();

    const ScheduleClock& m_clock;
    std::optional<std::string> m_reportLocation;
    std::string m_siteURL;
    std::string m_siteTitle;
    std::string m_pathText;
    bool m_deleteShown = false;
    Tab m_tab = Tab::Weekly;
    std::array<bool, 7> m_weekdays{};
    std::array<bool, 28> m_monthDays{};
    int m_displayedYear = 0;
    int m_displayedMonth = 0;
    int m_selectedYear = 0;
    int m_selectedMonth = 0;
    int m_selectedDay = 0;
    std::optional<std::pair<int, int>> m_overrideMonth;
    int m_hours = 0;
    int m_minutes = 0;
};
