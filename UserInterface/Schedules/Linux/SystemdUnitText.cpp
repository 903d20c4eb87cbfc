/*
 * Turns command lines and calendar intervals into the text that systemd unit files expect, or
 * gives nothing when the input does not pass its checks. ExecCommandLine sends its words one at a
 * time through QuoteExecWord and gives up at the first one refused. CalendarExpression measures an
 * interval against its first entry, then builds either a single date or a list of days. The
 * functions share no state and can be called in any order.
 */
#include "Schedules/Linux/SystemdUnitText.h"

#include <glib.h>

#include <array>
#include <cstdio>
#include <set>

namespace
{
constexpr std::array<const char*, 7> kWeekdayNames = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

std::string TwoDigits(int value)
{
    // Sixteen bytes hold the longest int with its sign and terminator, so no value is cut off.
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}
} // namespace

// systemd.service(5), "Command lines", and systemd.unit(5), "Specifiers":
// inside double quotes a backslash starts a C escape, so "\\" and "\"" give
// the characters themselves; "%%" gives "%" and "$$" gives "$" anywhere.
std::optional<std::string> SystemdUnitText::QuoteExecWord(std::string_view word)
{
    if (!g_utf8_validate(word.data(), static_cast<gssize>(word.size()), nullptr))
        return std::nullopt;
    std::string quoted = "\"";
    for (const char c : word)
    {
        const auto byte = static_cast<unsigned char>(c);
        // The cast above matters: where char is signed, the bytes of a multi-byte UTF-8 character
        // are negative and would be taken for control characters.
        if (byte < 0x20 || byte == 0x7f)
            return std::nullopt;
        switch (c)
        {
        case '\\':
            quoted += "\\\\";
            break;
        case '"':
            quoted += "\\\"";
            break;
        case '%':
            quoted += "%%";
            break;
        case '$':
            quoted += "$$";
            break;
        default:
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

std::optional<std::string> SystemdUnitText::ExecCommandLine(const std::vector<std::string>& words)
{
    // Tested on the raw word, since after quoting the first character is a quotation mark.
    if (words.empty() || words[0].empty() || words[0][0] != '/')
        return std::nullopt;
    std::string line;
    for (const std::string& word : words)
    {
        const std::optional<std::string> quoted = QuoteExecWord(word);
        if (!quoted)
            return std::nullopt;
        if (!line.empty())
            line += ' ';
        line += *quoted;
    }
    return line;
}

// systemd.time(7), "Calendar Events": "Weekdays Year-Month-Day Hour:Minute:Second".
std::optional<std::string> SystemdUnitText::CalendarExpression(const CalendarInterval& interval)
{
    if (interval.entries.empty())
        return std::nullopt;
    const CalendarIntervalEntry& first = interval.entries.front();
    if (first.hour < 0 || first.hour > 23 || first.minute < 0 || first.minute > 59)
        return std::nullopt;
    const std::string time = TwoDigits(first.hour) + ":" + TwoDigits(first.minute) + ":00";
    if (interval.once)
    {
        if (interval.entries.size() != 1 || !first.year || !first.month || !first.day || *first.year < 1 ||
            *first.year > 9999 || *first.month < 1 || *first.month > 12 || *first.day < 1 || *first.day > 31)
            return std::nullopt;
        char date[32];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", *first.year, *first.month, *first.day);
        return std::string(date) + " " + time;
    }
    // Each day once, in calendar order (the order of the entries does not matter to the timer).
    std::set<int> weekdays;
    std::set<int> days;
    for (const CalendarIntervalEntry& entry : interval.entries)
    {
        if (entry.hour != first.hour || entry.minute != first.minute || entry.year || entry.month)
            return std::nullopt;
        if (entry.weekday && !entry.day && *entry.weekday >= 1 && *entry.weekday <= 7)
            weekdays.insert(*entry.weekday);
        else if (entry.day && !entry.weekday && *entry.day >= 1 && *entry.day <= 31)
            days.insert(*entry.day);
        else
            return std::nullopt;
    }
    // An expression with both kinds would fire only on dates matching the two together, so a
    // mixture is refused.
    if (!weekdays.empty() && !days.empty())
        return std::nullopt;
    std::string list;
    // The set sorts and removes duplicates: weekdays 3, 1, 3 give "Mon,Wed". Weekday 1 is Monday,
    // hence the minus one for the name table.
    for (const int weekday : weekdays)
        list += (list.empty() ? "" : ",") + std::string(kWeekdayNames[weekday - 1]);
    if (!list.empty())
        return list + " *-*-* " + time;
    for (const int day : days)
        list += (list.empty() ? "" : ",") + TwoDigits(day);
    // The list cannot be empty here, as the loop stored a day for each entry or returned.
    return "*-*-" + list + " " + time;
}
