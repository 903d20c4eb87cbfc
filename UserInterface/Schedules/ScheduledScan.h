#pragma once
// One scheduled scan: when it runs (once on a date, weekly on chosen weekdays
// or monthly on chosen days of the month, at one start time) and the saved
// report it rescans, with the report's site address and title for display.
// It makes its own display texts and its calendar interval. Values are kept
// as given; the texts and the interval check them.
#include "Schedules/CalendarInterval.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ScheduledScan
{
public:
    enum Frequency : uint64_t
    {
        kOnce = 0,
        kWeekly = 1,
        kMonthly = 2,
    };

    ScheduledScan() = default;
    // Weekly and Monthly schedules take day numbers (weekdays 1 Monday … 7
    // Sunday, days of the month 1 … 28); a Once schedule takes its date.
    ScheduledScan(uint64_t frequency, std::vector<int> days, int hours, int minutes,
                  std::string reportLocation, std::optional<std::string> siteURL,
                  std::optional<std::string> siteTitle);
    ScheduledScan(std::chrono::year_month_day date, int hours, int minutes, std::string reportLocation,
                  std::optional<std::string> siteURL, std::optional<std::string> siteTitle);

    uint64_t GetFrequency() const { return m_frequency; }
    bool ScheduledScanHasOnceFrequency() const { return m_frequency == kOnce; }
    bool ScheduledScanHasWeeklyFrequency() const { return m_frequency == kWeekly; }
    bool ScheduledScanHasMonthlyFrequency() const { return m_frequency == kMonthly; }

    const std::vector<int>& GetScheduledScanDays() const { return m_days; }
    const std::optional<std::chrono::year_month_day>& GetScheduledScanDate() const { return m_date; }
    int GetStartTimeHours() const { return m_hours; }
    int GetStartTimeMinutes() const { return m_minutes; }

    std::string GetFullStringForScheduledScanReportLocation() const { return m_reportLocation; }
    std::string GetFullStringForScheduledScanSiteURL() const { return m_siteURL.value_or(""); }
    std::string GetFullStringForScheduledScanSiteTitle() const { return m_siteTitle.value_or(""); }
    std::string GetShortStringForScheduledScanReportLocation() const;
    std::string GetShortStringForScheduledScanSiteURL() const;
    std::string GetShortStringForScheduledScanSiteTitle() const;

    // "Once", "Weekly", "Monthly"; "" for any other frequency.
    std::string GetStringForScheduledScanFrequency() const;
    // "09:05"
    std::string GetStringForScheduledScanStartTime() const;
    std::string GetStringForScheduledScanStartTimeHours() const;
    std::string GetStringForScheduledScanStartTimeMinutes() const;
    // "5 Mar 2031", "Every weekday", "Mondays, Thursdays", "1st, 15th", …;
    // "" when the days cannot be named. Sorts the day numbers.
    std::string GetStringForScheduledScanDays();

    CalendarInterval GetCalendarIntervalForScheduledScan() const;

private:
    std::string GetStringForOnceScheduledScanDate() const;
    std::string GetStringForWeeklyScheduledScanDays() const;
    std::string GetStringForMonthlyScheduledScanDays() const;

    uint64_t m_frequency = kOnce;
    std::vector<int> m_days;
    std::optional<std::chrono::year_month_day> m_date;
    int m_hours = 0;
    int m_minutes = 0;
    std::string m_reportLocation;
    std::optional<std::string> m_siteURL;
    std::optional<std::string> m_siteTitle;
};
