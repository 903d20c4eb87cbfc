/*
 * Turns a schedule's stored values into display texts and into the calendar interval that starts
 * the scan. The day text is chosen by frequency, after the day numbers are sorted in place, an
 * order the weekly and monthly helpers depend on. Text and interval treat bad day numbers
 * differently: a list of names is dropped as a whole, while the interval leaves out just the bad
 * days.
 */
#include "Schedules/ScheduledScan.h"

#include "Text/StringMethods.h"

#include <algorithm>
#include <array>

namespace
{
// The day tables are indexed by day number minus one, so Monday (1) is entry 0.
constexpr std::array<const char*, 7> kShortDayNames = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
constexpr std::array<const char*, 7> kFullDayNames = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                      "Friday", "Saturday", "Sunday"};
constexpr std::array<const char*, 7> kPluralFullDayNames = {"Mondays", "Tuesdays",  "Wednesdays", "Thursdays",
                                                            "Fridays", "Saturdays", "Sundays"};
constexpr std::array<const char*, 12> kShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kEllipsis = "\u2026";
constexpr int kMiddle = static_cast<int>(StringMethods::EllipsisPosition::Middle);

// "1st", "2nd", "3rd", "4th" … "21st", "22nd", "23rd", "24th" … "28th".
std::string OrdinalDayNumber(int day)
{
    const int last = day % 10;
    // 10 to 19 take "th" whatever their last digit: 12 gives "12th", but 22 gives "22nd".
    const bool teen = day / 10 == 1;
    const char* suffix = teen || last == 0 || last > 3 ? "th" : last == 1 ? "st" : last == 2 ? "nd" : "rd";
    return std::to_string(day) + suffix;
}

// The names of the day numbers joined with ", "; "" when a number has no name.
template <typename Name> std::string NameDays(const std::vector<int>& days, int count, Name name)
{
    std::string text;
    for (const int day : days)
    {
        // Checked before name() is called, because the callbacks index the tables with day - 1.
        // One bad number discards the names already joined: {1, 9} with count 7 gives "".
        if (day < 1 || day > count)
            return {};
        if (!text.empty())
            text += ", ";
        text += name(day);
    }
    return text;
}

bool ValidTime(int hours, int minutes)
{
    return hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59;
}
} // namespace

// Leaves the date unset, so a Once frequency passed here yields an empty day text and an interval
// without entries.
ScheduledScan::ScheduledScan(uint64_t frequency, std::vector<int> days, int hours, int minutes,
                             std::string reportLocation, std::optional<std::string> siteURL,
                             std::optional<std::string> siteTitle)
    : m_frequency(frequency), m_days(std::move(days)), m_hours(hours), m_minutes(minutes),
      m_reportLocation(std::move(reportLocation)), m_siteURL(std::move(siteURL)),
      m_siteTitle(std::move(siteTitle))
{
}

ScheduledScan::ScheduledScan(std::chrono::year_month_day date, int hours, int minutes,
                             std::string reportLocation, std::optional<std::string> siteURL,
                             std::optional<std::string> siteTitle)
    : m_frequency(kOnce), m_date(date), m_hours(hours), m_minutes(minutes),
      m_reportLocation(std::move(reportLocation)), m_siteURL(std::move(siteURL)),
      m_siteTitle(std::move(siteTitle))
{
}

std::string ScheduledScan::GetShortStringForScheduledScanReportLocation() const
{
    return StringMethods::BuildStringByShorteningString(GetFullStringForScheduledScanReportLocation(),
                                                        kMiddle, 54);
}

std::string ScheduledScan::GetShortStringForScheduledScanSiteURL() const
{
    return StringMethods::BuildStringByShorteningString(GetFullStringForScheduledScanSiteURL(), kMiddle, 50);
}

std::string ScheduledScan::GetShortStringForScheduledScanSiteTitle() const
{
    return StringMethods::BuildStringByShorteningString(GetFullStringForScheduledScanSiteTitle(), kMiddle,
                                                        36);
}

std::string ScheduledScan::GetStringForScheduledScanFrequency() const
{
    switch (m_frequency)
    {
    case kOnce:
        return "Once";
    case kWeekly:
        return "Weekly";
    case kMonthly:
        return "Monthly";
    // The frequency is a plain number that the constructor takes unchecked, so values outside the
    // enum can arrive here.
    default:
        return {};
    }
}

std::string ScheduledScan::GetStringForScheduledScanStartTime() const
{
    return StringMethods::GenerateTimeString(m_hours, m_minutes);
}

std::string ScheduledScan::GetStringForScheduledScanStartTimeHours() const
{
    return StringMethods::GenerateTimeStringComponentForIntValue(m_hours);
}

std::string ScheduledScan::GetStringForScheduledScanStartTimeMinutes() const
{
    return StringMethods::GenerateTimeStringComponentForIntValue(m_minutes);
}

// Not const because it sorts the member itself, so GetScheduledScanDays returns the days in
// ascending order afterwards. The helpers called below expect a sorted list that is not empty.
std::string ScheduledScan::GetStringForScheduledScanDays()
{
    if (m_frequency == kOnce)
        return GetStringForOnceScheduledScanDate();
    if (m_frequency != kWeekly && m_frequency != kMonthly)
        return {};
    if (m_days.empty())
        return {};
    std::sort(m_days.begin(), m_days.end());
    return m_frequency == kWeekly ? GetStringForWeeklyScheduledScanDays()
                                  : GetStringForMonthlyScheduledScanDays();
}

std::string ScheduledScan::GetStringForOnceScheduledScanDate() const
{
    // ok() rejects dates such as 31 February and also keeps the month within 1 to 12 for the table
    // lookup below.
    if (!m_date || !m_date->ok())
        return {};
    const unsigned month = static_cast<unsigned>(m_date->month());
    return std::to_string(static_cast<unsigned>(m_date->day())) + " " + kShortMonthNames[month - 1] + " " +
           std::to_string(static_cast<int>(m_date->year()));
}

std::string ScheduledScan::GetStringForWeeklyScheduledScanDays() const
{
    const size_t count = m_days.size();
    if (count == 7)
        return "Every day";
    // In a sorted list of five different weekdays, a fifth entry of 5 means that the list is
    // exactly Monday to Friday.
    if (count == 5 && m_days[4] == 5)
        return "Every weekday";
    // The names get shorter as the list grows: {3} gives "Every Wednesday", {1, 4} gives "Mondays,
    // Thursdays" and {1, 3, 6} gives "Mo, We, Sa".
    if (count == 1)
        return std::string("Every ") + (m_days[0] >= 1 && m_days[0] <= 7 ? kFullDayNames[m_days[0] - 1] : "");
    if (count == 2)
        return NameDays(m_days, 7, [](int day) { return kPluralFullDayNames[day - 1]; });
    return NameDays(m_days, 7, [](int day) { return kShortDayNames[day - 1]; });
}

std::string ScheduledScan::GetStringForMonthlyScheduledScanDays() const
{
    // Monthly schedules go no further than day 28, so 28 different days are all there are.
    if (m_days.size() == 28)
        return "Every day";
    if (m_days.size() > 4)
    {
        // {1, 5, 9, 13, 20} becomes "1st, 5th, 9th, 13th, …". If one of the four has no name, the
        // text stays empty and gets no ellipsis.
        const std::string firstFour =
            NameDays(std::vector<int>(m_days.begin(), m_days.begin() + 4), 28, OrdinalDayNumber);
        return firstFour.empty() ? firstFour : firstFour + ", " + kEllipsis;
    }
    return NameDays(m_days, 28, OrdinalDayNumber);
}

CalendarInterval ScheduledScan::GetCalendarIntervalForScheduledScan() const
{
    CalendarInterval interval;
    if (m_frequency == kOnce)
    {
        // Set before the checks, so an unusable date or time still returns an interval marked as
        // once, only without entries.
        interval.once = true;
        if (!m_date || !m_date->ok() || !ValidTime(m_hours, m_minutes) ||
            static_cast<int>(m_date->year()) < 1)
            return interval;
        CalendarIntervalEntry entry;
        entry.year = static_cast<int>(m_date->year());
        entry.month = static_cast<int>(static_cast<unsigned>(m_date->month()));
        entry.day = static_cast<int>(static_cast<unsigned>(m_date->day()));
        entry.hour = m_hours;
        entry.minute = m_minutes;
        interval.entries.push_back(entry);
        return interval;
    }
    if (!ValidTime(m_hours, m_minutes) || (m_frequency != kWeekly && m_frequency != kMonthly))
        return interval;
    // Each valid day gets an entry of its own with the same time. Weekly days {1, 9} at 9:05 give
    // a single entry: weekday 1, hour 9, minute 5.
    for (const int day : m_days)
    {
        CalendarIntervalEntry entry;
        entry.hour = m_hours;
        entry.minute = m_minutes;
        if (m_frequency == kWeekly && day >= 1 && day <= 7)
            entry.weekday = day;
        else if (m_frequency == kMonthly && day >= 1 && day <= 28)
            entry.day = day;
        else
            continue;
        interval.entries.push_back(entry);
    }
    return interval;
}
