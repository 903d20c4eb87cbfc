#pragma once
// The texts of systemd units: command-line words in ExecStart= syntax and
// calendar intervals as OnCalendar= expressions.
#include "Schedules/CalendarInterval.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SystemdUnitText
{
public:
    SystemdUnitText() = delete;

    // One word of ExecStart=, double-quoted so that blanks, quotes,
    // backslashes, "%" and "$" reach the program unchanged; nothing for a
    // word with a line break or another control character, or not UTF-8.
    static std::optional<std::string> QuoteExecWord(std::string_view word);
    // The whole command line; nothing when a word cannot be quoted or the
    // program is not an absolute path.
    static std::optional<std::string> ExecCommandLine(const std::vector<std::string>& words);
    // "2031-03-05 14:05:00", "Mon,Wed *-*-* 09:30:00", "*-*-01,15 09:30:00";
    // nothing for an empty or inconsistent interval.
    static std::optional<std::string> CalendarExpression(const CalendarInterval& interval);
};
