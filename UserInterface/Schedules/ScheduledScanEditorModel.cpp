/*
 * Holds what the user has chosen in the schedule editor and the rules for what may be chosen.
 * OpenForScheduledScan resets and fills the state, the toggles, clicks and steps change it, and
 * BuildScheduledScan turns it into a ScheduledScan. The displayed month and the selected date are
 * kept apart, and a Once date counts only while its month is displayed. The earliest start is
 * worked out from the clock at each use, not stored, so the limits move on while the editor is
 * open. They bind the start time only when the first schedulable day is the selected Once date.
 */
#include "Schedules/ScheduledScanEditorModel.h"

#include "Text/StringMethods.h"

#include <glib.h>

#include <filesystem>

namespace
{
constexpr std::array<const char*, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                     "May",       "June",     "July",     "August",
                                                     "September", "October",  "November", "December"};
constexpr int kMiddle = static_cast<int>(StringMethods::EllipsisPosition::Middle);

std::chrono::year_month YearMonth(int year, int month)
{
    return std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month));
}

// (year, month) order.
bool MonthIsAfter(int year, int month, int otherYear, int otherMonth)
{
    return year > otherYear || (year == otherYear && month > otherMonth);
}

// The host of an address; "" when it has none.
std::string HostOf(const std::string& address)
{
    // Parsing fails for text that is not an absolute address, which then counts as having no host.
    GUri* const uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri)
        return {};
    const char* const host = g_uri_get_host(uri);
    // Copied before the unref below, since the host text belongs to the parsed address.
    std::string text = host ? host : "";
    g_uri_unref(uri);
    return text;
}

// The remainder of a negative number is negative in C++, hence the second step: -5 with modulus 60
// gives -5, then 55.
int Wrapped(int value, int modulus)
{
    return ((value % modulus) + modulus) % modulus;
}
} // namespace

// Gives the next five-minute mark, strictly after the current minute: 10:02 leads to 10:05, 10:05
// to 10:10 and 23:58 to 0:00 of the following day. The conversion back to local time carries the
// day, month and year along.
LocalTime ScheduledScanEditorModel::GetFirstSchedulableDate() const
{
    const auto now = m_clock.Now();
    const int minute = m_clock.ToLocal(now).minute;
    // Added to the moment itself, so a change of the clocks on the way is counted honestly.
    return m_clock.ToLocal(now + std::chrono::minutes(5 - minute % 5));
}

void ScheduledScanEditorModel::OpenForScheduledScan(const std::optional<ScheduledScan>& scan)
{
    const LocalTime first = GetFirstSchedulableDate();
    m_reportLocation.reset();
    m_siteURL.clear();
    m_siteTitle.clear();
    m_displayedYear = first.year;
    m_displayedMonth = first.month;
    m_overrideMonth.reset();
    // Zero stands for no selected date.
    m_selectedYear = m_selectedMonth = m_selectedDay = 0;
    m_weekdays.fill(false);
    m_monthDays.fill(false);
    if (!scan)
    {
        m_tab = Tab::Weekly;
        m_pathText = "No file selected";
        m_hours = first.hour;
        m_minutes = first.minute;
        m_deleteShown = false;
        return;
    }
    m_reportLocation = scan->GetFullStringForScheduledScanReportLocation();
    m_siteURL = scan->GetFullStringForScheduledScanSiteURL();
    m_siteTitle = scan->GetFullStringForScheduledScanSiteTitle();
    // An unknown frequency opens on the Weekly tab; the walk over the days below then marks none
    // of them.
    m_tab = scan->ScheduledScanHasOnceFrequency()      ? Tab::Once
            : scan->ScheduledScanHasMonthlyFrequency() ? Tab::Monthly
                                                       : Tab::Weekly;
    m_pathText = scan->GetShortStringForScheduledScanReportLocation();
    m_hours = scan->GetStartTimeHours();
    m_minutes = scan->GetStartTimeMinutes();
    m_deleteShown = true;
    if (scan->ScheduledScanHasOnceFrequency())
    {
        const std::optional<std::chrono::year_month_day>& date = scan->GetScheduledScanDate();
        // Without a usable date the Once tab opens on the first schedulable month with nothing
        // selected, so saving waits for a click.
        if (!date || !date->ok())
            return;
        const int year = static_cast<int>(date->year());
        const int month = static_cast<int>(static_cast<unsigned>(date->month()));
        if (year < 1)
            return;
        // An older month stays reachable for the schedule that lies in it.
        if (!MonthIsAfter(year, month, first.year, first.month))
            m_overrideMonth = {year, month};
        m_displayedYear = m_selectedYear = year;
        m_displayedMonth = m_selectedMonth = month;
        m_selectedDay = static_cast<int>(static_cast<unsigned>(date->day()));
        return;
    }
    // The stored days in order; one out of range ends the walk.
    for (const int day : scan->GetScheduledScanDays())
    {
        if (scan->ScheduledScanHasWeeklyFrequency() && day >= 1 && day <= 7)
            m_weekdays[day - 1] = true;
        else if (scan->ScheduledScanHasMonthlyFrequency() && day >= 1 && day <= 28)
            m_monthDays[day - 1] = true;
        else
            break;
    }
}

void ScheduledScanEditorModel::SetReportToUpdate(const std::string& path, const std::string& siteURL)
{
    // An empty path keeps the report chosen before.
    if (path.empty())
        return;
    m_reportLocation = path;
    m_siteURL = siteURL;
    // The host serves as the title; if there is none, the title stays empty and BuildScheduledScan
    // leaves it out.
    m_siteTitle = HostOf(siteURL);
    // Shortened just as ScheduledScan shortens its report location, so a newly chosen report reads
    // like a stored one.
    m_pathText = StringMethods::BuildStringByShorteningString(path, kMiddle, 54);
}

bool ScheduledScanEditorModel::ReportToUpdateCanBeDisplayedInFileManager() const
{
    std::error_code error;
    // The error_code overload returns false on a file system error instead of throwing.
    return m_reportLocation && std::filesystem::exists(*m_reportLocation, error);
}

// Each tab keeps its own selection, so switching loses nothing. Entering Once can bring the first
// schedulable day into force, which is why the start time is adjusted.
void ScheduledScanEditorModel::SelectTab(Tab tab)
{
    m_tab = tab;
    BringStartTimeIntoLine();
}

void ScheduledScanEditorModel::ToggleWeekday(int day)
{
    if (day >= 1 && day <= 7)
        m_weekdays[day - 1] = !m_weekdays[day - 1];
}

void ScheduledScanEditorModel::ToggleMonthDay(int day)
{
    if (day >= 1 && day <= 28)
        m_monthDays[day - 1] = !m_monthDays[day - 1];
}

std::string ScheduledScanEditorModel::GetDisplayedMonthText() const
{
    return std::string(kMonthNames[m_displayedMonth - 1]) + " " + std::to_string(m_displayedYear);
}

int ScheduledScanEditorModel::GetFirstDayColumnOfDisplayedMonth() const
{
    const std::chrono::weekday weekday{
        std::chrono::sys_days(YearMonth(m_displayedYear, m_displayedMonth) / 1)};
    // ISO numbers run from Monday 1 to Sunday 7, so columns run from 0 to 6: 1 March 2031 is a
    // Saturday and falls in column 5.
    return static_cast<int>(weekday.iso_encoding()) - 1;
}

int ScheduledScanEditorModel::GetNumberOfDaysOfDisplayedMonth() const
{
    const std::chrono::year_month_day_last last{YearMonth(m_displayedYear, m_displayedMonth) /
                                                std::chrono::last};
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

int ScheduledScanEditorModel::GetFirstSelectableDayOfDisplayedMonth() const
{
    const LocalTime first = GetFirstSchedulableDate();
    // The displayed month is already over; 32 lies beyond the last day of every month, so no day
    // qualifies.
    if (MonthIsAfter(first.year, first.month, m_displayedYear, m_displayedMonth))
        return 32;
    if (first.year == m_displayedYear && first.month == m_displayedMonth)
        return first.day;
    return 1;
}

bool ScheduledScanEditorModel::IsOnceDaySelected(int day) const
{
    return day >= 1 && IsOnceDayShown(day) && m_selectedYear == m_displayedYear &&
           m_selectedMonth == m_displayedMonth && m_selectedDay == day;
}

// A second click on the selected day clears the selection. Otherwise the new date replaces the old
// one, and the start time moves forward if the day is the first schedulable one.
void ScheduledScanEditorModel::ClickOnceDay(int day)
{
    if (!IsOnceDayEnabled(day))
        return;
    if (IsOnceDaySelected(day))
    {
        m_selectedYear = m_selectedMonth = m_selectedDay = 0;
        return;
    }
    m_selectedYear = m_displayedYear;
    m_selectedMonth = m_displayedMonth;
    m_selectedDay = day;
    BringStartTimeIntoLine();
}

void ScheduledScanEditorModel::ChangeMonth(int count)
{
    const std::chrono::year_month moved =
        YearMonth(m_displayedYear, m_displayedMonth) + std::chrono::months(count);
    // Never back before the month the previous-month button stops at.
    const LocalTime first = GetFirstSchedulableDate();
    // The limit must match the one in IsPreviousMonthEnabled. A backward move past it is refused
    // as a whole, not shortened to reach the limit.
    const std::pair<int, int> limit = m_overrideMonth.value_or(std::pair{first.year, first.month});
    if (count < 0 && MonthIsAfter(limit.first, limit.second, static_cast<int>(moved.year()),
                                  static_cast<int>(static_cast<unsigned>(moved.month()))))
        return;
    m_displayedYear = static_cast<int>(moved.year());
    m_displayedMonth = static_cast<int>(static_cast<unsigned>(moved.month()));
    // Paging back to the selected date's month makes the selection count again, and with it the
    // limit on the start time.
    if (m_selectedYear == m_displayedYear && m_selectedMonth == m_displayedMonth)
        BringStartTimeIntoLine();
}

bool ScheduledScanEditorModel::IsPreviousMonthEnabled() const
{
    const LocalTime first = GetFirstSchedulableDate();
    const std::pair<int, int> limit = m_overrideMonth.value_or(std::pair{first.year, first.month});
    return MonthIsAfter(m_displayedYear, m_displayedMonth, limit.first, limit.second);
}

std::string ScheduledScanEditorModel::GetHoursText() const
{
    return StringMethods::GenerateTimeStringComponentForIntValue(m_hours);
}

std::string ScheduledScanEditorModel::GetMinutesText() const
{
    return StringMethods::GenerateTimeStringComponentForIntValue(m_minutes);
}

// The sign of the step decides which button's rule applies. With a first schedulable time of 14:35
// on the selected day, stepping down from 15:10 gives 14:10, which is then raised to 14:35.
void ScheduledScanEditorModel::ChangeHours(int step)
{
    const TimeButton button = step > 0 ? TimeButton::HoursPlus : TimeButton::HoursMinus;
    if (!IsTimeButtonEnabled(button))
        return;
    m_hours = Wrapped(m_hours + step, 24);
    // Down to the first schedulable hour, the minutes may not stay before its minute.
    const LocalTime first = GetFirstSchedulableDate();
    if (IsFirstSchedulableDaySelectedDate() && m_hours == first.hour && m_minutes < first.minute)
        m_minutes = first.minute;
}

// Minutes wrap without touching the hour: a step of 5 from 14:55 gives 14:00.
void ScheduledScanEditorModel::ChangeMinutes(int step)
{
    const TimeButton button = step > 0 ? TimeButton::MinutesPlus : TimeButton::MinutesMinus;
    if (IsTimeButtonEnabled(button))
        m_minutes = Wrapped(m_minutes + step, 60);
}

// A button is off when its step would wrap or move to a time before the first schedulable one. For
// 14:35 that means hours plus at 23, both minus buttons at 14:35 and minutes plus at 14:55. A
// first hour or minute of 0 lifts the limit, because wrapping around then stays within the allowed
// range.
bool ScheduledScanEditorModel::IsTimeButtonEnabled(TimeButton button) const
{
    if (!IsFirstSchedulableDaySelectedDate())
        return true;
    const LocalTime first = GetFirstSchedulableDate();
    if (button == TimeButton::HoursPlus)
        return !(m_hours == 23 && first.hour != 0);
    // In a later hour every minute is allowed, and one hour less is at worst the first schedulable
    // hour.
    if (m_hours != first.hour)
        return true;
    switch (button)
    {
    case TimeButton::HoursMinus:
        return first.hour == 0;
    case TimeButton::MinutesPlus:
        return !(m_minutes == 55 && first.minute != 0);
    case TimeButton::MinutesMinus:
        return !(m_minutes == first.minute && first.minute != 0);
    default:
        return true;
    }
}

bool ScheduledScanEditorModel::IsAnyDaySelectedOnTab() const
{
    switch (m_tab)
    {
    case Tab::Once:
        // Paging to another month turns this false until the selected date's month is displayed
        // again.
        return m_selectedDay != 0 && m_selectedYear == m_displayedYear && m_selectedMonth == m_displayedMonth;
    case Tab::Weekly:
        for (const bool selected : m_weekdays)
            if (selected)
                return true;
        return false;
    case Tab::Monthly:
        for (const bool selected : m_monthDays)
            if (selected)
                return true;
        return false;
    }
    return false;
}

bool ScheduledScanEditorModel::IsSaveEnabled() const
{
    return HasReport() && IsAnyDaySelectedOnTab();
}

bool ScheduledScanEditorModel::IsFirstSchedulableDaySelectedDate() const
{
    if (m_tab != Tab::Once)
        return false;
    const LocalTime first = GetFirstSchedulableDate();
    return m_displayedYear == first.year && m_displayedMonth == first.month && IsOnceDaySelected(first.day);
}

void ScheduledScanEditorModel::BringStartTimeIntoLine()
{
    if (!IsFirstSchedulableDaySelectedDate())
        return;
    const LocalTime first = GetFirstSchedulableDate();
    // Only moves the time forward. With a first time of 14:35, 9:10 becomes 14:35 while 9:40
    // becomes 14:40, as its minutes are already late enough.
    if (first.hour >= m_hours)
    {
        m_hours = first.hour;
        if (m_minutes < first.minute)
            m_minutes = first.minute;
    }
}

std::optional<ScheduledScan> ScheduledScanEditorModel::BuildScheduledScan() const
{
    // The report location is dereferenced below, which relies on this check.
    if (!IsSaveEnabled())
        return std::nullopt;
    std::optional<std::string> siteURL;
    if (!m_siteURL.empty())
        siteURL = m_siteURL;
    std::optional<std::string> siteTitle;
    if (!m_siteTitle.empty())
        siteTitle = m_siteTitle;
    if (m_tab == Tab::Once)
    {
        // The clock may have passed the start time while the editor was open.
        int hours = m_hours;
        int minutes = m_minutes;
        const LocalTime first = GetFirstSchedulableDate();
        // A chosen 14:35 is saved as 14:40 if that is the first schedulable time by now. Only the
        // local copies change, so the model keeps what the user set.
        if (IsFirstSchedulableDaySelectedDate() &&
            (hours < first.hour || (hours == first.hour && minutes < first.minute)))
        {
            hours = first.hour;
            minutes = first.minute;
        }
        // The displayed month can stand in for the selected one, because saving is enabled only
        // when the two agree.
        const std::chrono::year_month_day date = YearMonth(m_displayedYear, m_displayedMonth) /
                                                 std::chrono::day(static_cast<unsigned>(m_selectedDay));
        return ScheduledScan(date, hours, minutes, *m_reportLocation, siteURL, siteTitle);
    }
    std::vector<int> days;
    const bool weekly = m_tab == Tab::Weekly;
    // Collects the days in ascending order from the current tab alone; marks on the other tab are
    // not saved.
    for (int day = 1; day <= (weekly ? 7 : 28); ++day)
        if (weekly ? m_weekdays[day - 1] : m_monthDays[day - 1])
            days.push_back(day);
    return ScheduledScan(weekly ? ScheduledScan::kWeekly : ScheduledScan::kMonthly, std::move(days), m_hours,
                         m_minutes, *m_reportLocation, siteURL, siteTitle);
}
