/*
 * Checks the text written for systemd units: calendar expressions made from a CalendarInterval,
 * and quoted command lines. Each calendar expression is compared with a literal and then handed to
 * systemd-analyze, whose normalised form must agree, so that test needs the program on the search
 * path. The quoting and command line tests compare strings only. Input without a valid form has to
 * give an empty optional, not a partial text.
 */
#include "Schedules/Linux/SystemdUnitText.h"

#include "UserInterface/Schedules/SystemdAnalyze.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace
{
// What "systemd-analyze calendar" makes of an expression: its normalised
// form, or "" when it refuses it.
std::string NormalisedBySystemd(const std::string& expression)
{
    std::string text;
    // A failed run gives an empty string, which can never equal an expected expression, so a
    // missing program shows up as a failed comparison.
    if (!RunSystemdAnalyze({"calendar", expression}, &text))
        return "";
    const std::string key = "Normalized form: ";
    const size_t start = text.find(key);
    if (start == std::string::npos)
        return "";
    const size_t end = text.find('\n', start);
    // The key is 17 characters long: if it starts at offset 2, the value starts at 19 and runs up
    // to the newline. Without a newline, end is npos and substr cuts the oversized count at the
    // end of the text.
    return text.substr(start + key.size(), end - start - key.size());
}

CalendarIntervalEntry Weekday(int day, int hour = 9, int minute = 30)
{
    return {std::nullopt, std::nullopt, std::nullopt, day, hour, minute};
}

CalendarIntervalEntry MonthDay(int day, int hour = 9, int minute = 30)
{
    return {std::nullopt, std::nullopt, day, std::nullopt, hour, minute};
}

struct CalendarCase
{
    CalendarInterval interval;
    const char* expression;           // nullptr: none
    const char* normalised = nullptr; // systemd's form, when it differs
};

TEST(SystemdUnitText, CalendarExpressionsAreWhatSystemdReads)
{
    // All entries of an interval have to fit into one expression, so they must share the time and
    // be all weekdays or all month days. Monday mixed with the 2nd is refused because systemd
    // would need both to match at once. Monday 9:30 with Tuesday 10:30 has no single time to
    // write.
    const CalendarCase cases[] = {
        {{true, {{2031, 3, 5, std::nullopt, 14, 5}}}, "2031-03-05 14:05:00"},
        {{true, {{2028, 2, 29, std::nullopt, 0, 0}}}, "2028-02-29 00:00:00"},
        {{false, {Weekday(1), Weekday(3)}}, "Mon,Wed *-*-* 09:30:00"},
        {{false, {Weekday(7)}}, "Sun *-*-* 09:30:00"},
        {{false, {Weekday(1), Weekday(2), Weekday(3), Weekday(4), Weekday(5), Weekday(6), Weekday(7)}},
         "Mon,Tue,Wed,Thu,Fri,Sat,Sun *-*-* 09:30:00",
         "*-*-* 09:30:00"},
        {{false, {MonthDay(1, 23, 55), MonthDay(15, 23, 55)}}, "*-*-01,15 23:55:00"},
        {{false, {MonthDay(28, 0, 0)}}, "*-*-28 00:00:00"},
        // Nothing systemd could be given:
        {{true, {}}, nullptr},
        {{false, {}}, nullptr},
        {{true, {{std::nullopt, 3, 5, std::nullopt, 14, 5}}}, nullptr}, // a once schedule keeps its year
        {{false, {Weekday(1), MonthDay(2)}}, nullptr},
        {{false, {Weekday(1), Weekday(2, 10, 30)}}, nullptr},
        {{false, {Weekday(8)}}, nullptr},
        {{false, {Weekday(1, 24, 0)}}, nullptr},
    };
    for (const CalendarCase& c : cases)
    {
        const std::optional<std::string> expression = SystemdUnitText::CalendarExpression(c.interval);
        if (!c.expression)
        {
            // The message dereferences the optional only when the check fails, and then it does
            // hold a value.
            EXPECT_FALSE(expression) << *expression;
            continue;
        }
        ASSERT_TRUE(expression) << c.expression;
        EXPECT_EQ(*expression, c.expression);
        // systemd reads it back to the same form.
        EXPECT_EQ(NormalisedBySystemd(*expression), c.normalised ? c.normalised : c.expression);
    }
}

TEST(SystemdUnitText, ExecWordsAreQuotedForSystemd)
{
    // systemd expands "%" specifiers and "$" variables even inside quotes, so both are doubled to
    // stay literal. Backslashes and double quotes get a backslash. Spaces, semicolons and single
    // quotes need nothing more than the surrounding double quotes.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/site.site", "\"/home/u/site.site\""},
        {"/home/u/My Reports/site one.site", "\"/home/u/My Reports/site one.site\""},
        {"/r/\"quoted\".site", "\"/r/\\\"quoted\\\".site\""},
        {"/r/100% sure.site", "\"/r/100%% sure.site\""},
        {"/r/$HOME ${X}.site", "\"/r/$$HOME $${X}.site\""},
        {"/r/back\\slash.site", "\"/r/back\\\\slash.site\""},
        {"/r/semi;colon 'single'.site", "\"/r/semi;colon 'single'.site\""},
        {"/r/caf\u00e9.site", "\"/r/caf\u00e9.site\""},
    };
    for (const auto& [word, quoted] : cases)
    {
        const std::optional<std::string> result = SystemdUnitText::QuoteExecWord(word);
        ASSERT_TRUE(result) << word;
        EXPECT_EQ(*result, quoted);
    }
    // Control characters, DEL included, and bytes that are not valid UTF-8 are refused outright
    // instead of being escaped.
    for (const char* refused : {"/r/line\nbreak.site", "/r/tab\there.site", "/r/\x7f.site", "/r/\xff.site"})
        EXPECT_FALSE(SystemdUnitText::QuoteExecWord(refused)) << refused;
}

TEST(SystemdUnitText, CommandLinesNeedAnAbsoluteProgram)
{
    EXPECT_EQ(SystemdUnitText::ExecCommandLine({"/usr/bin/quorv", "-automap", "/a b.site"}),
              "\"/usr/bin/quorv\" \"-automap\" \"/a b.site\"");
    // The first word must be an absolute path; an empty list has no program at all, and one word
    // that cannot be quoted refuses the whole line.
    EXPECT_FALSE(SystemdUnitText::ExecCommandLine({"quorv", "-automap", "/a.site"}));
    EXPECT_FALSE(SystemdUnitText::ExecCommandLine({}));
    EXPECT_FALSE(SystemdUnitText::ExecCommandLine({"/usr/bin/quorv", "-automap", "/a\n.site"}));
}
} // namespace
