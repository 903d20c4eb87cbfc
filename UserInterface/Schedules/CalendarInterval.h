#pragma once
// When a schedule runs, in the launch-agent form: one entry for a schedule
// that runs once (year, month, day, hour, minute), or one entry per weekday or
// day of the month (with the same hour and minute each). No entries means the
// schedule cannot run.
#include <optional>
#include <vector>

struct CalendarIntervalEntry
{
    std::optional<int> year;
    std::optional<int> month;
    std::optional<int> day;
    std::optional<int> weekday; // 1 Monday … 7 Sunday
    int hour = 0;
    int minute = 0;

    bool operator==(const CalendarIntervalEntry&) const = default;
};

struct CalendarInterval
{
    // A single dictionary (Once) rather than an array of them.
    bool once = false;
    std::vector<CalendarIntervalEntry> entries;

    bool IsEmpty() const { return entries.empty(); }
    bool operator==(const CalendarInterval&) const = default;
};
