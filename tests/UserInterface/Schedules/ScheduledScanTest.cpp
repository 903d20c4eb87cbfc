/*
 * Checks the texts and calendar intervals that a ScheduledScan derives from its frequency, days,
 * time and site details. The repeating cases mostly go through one helper with a fixed path and no
 * site, while one-off schedules use the constructor that takes a date. Text and interval are
 * tested on the same bad input because they react differently: for the weekly days {2, 8} the days
 * text is empty, yet the interval keeps an entry for day 2.
 */
#include "Schedules/ScheduledScan.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace
{
using namespace std::chrono;

// The defaults matter to other tests: the interval checks expect 9:30 when no time is passed, and
// the site checks need the two empty optionals to get empty texts.
ScheduledScan Repeating(uint64_t frequency, std::vector<int> days, int hours = 9, int minutes = 30)
{
    return ScheduledScan(frequency, std::move(days), hours, minutes, "/home/u/site.site", std::nullopt,
                         std::nullopt);
}

struct DaysCase
{
    uint64_t frequency;
    std::vector<int> days;
    const char* text;
};

TEST(ScheduledScan, DaysTexts)
{
    // Weekly days run from 1 for Monday to 7 for Sunday. One or two days get full names, longer
    // lists short ones. Five days are not enough for "Every weekday": {2, 3, 4, 5, 6} must still
    // be listed. Monthly lists stop after four sorted days, so {3, 1, 2, 10, 20} ends in an
    // ellipsis instead of the 20th. The days 11 to 13 take "th" although 21 takes "st".
    const DaysCase cases[] = {
        {ScheduledScan::kWeekly, {5, 1, 3, 2, 4}, "Every weekday"},
        {ScheduledScan::kWeekly, {1, 2, 3, 4, 5, 6, 7}, "Every day"},
        {ScheduledScan::kWeekly, {1, 2, 3, 4, 6}, "Mo, Tu, We, Th, Sa"},
        {ScheduledScan::kWeekly, {2, 3, 4, 5, 6}, "Tu, We, Th, Fr, Sa"},
        {ScheduledScan::kWeekly, {7, 1}, "Mondays, Sundays"},
        {ScheduledScan::kWeekly, {4}, "Every Thursday"},
        {ScheduledScan::kWeekly, {9}, "Every "},
        {ScheduledScan::kWeekly, {1, 3, 5}, "Mo, We, Fr"},
        {ScheduledScan::kWeekly, {2, 8}, ""},
        {ScheduledScan::kWeekly, {0, 2, 3}, ""},
        {ScheduledScan::kWeekly, {}, ""},
        {ScheduledScan::kMonthly, {3, 1, 2, 10, 20}, "1st, 2nd, 3rd, 10th, \u2026"},
        {ScheduledScan::kMonthly, {1, 15}, "1st, 15th"},
        {ScheduledScan::kMonthly, {11, 12, 13, 21}, "11th, 12th, 13th, 21st"},
        {ScheduledScan::kMonthly, {22, 23, 24, 28}, "22nd, 23rd, 24th, 28th"},
        {ScheduledScan::kMonthly, {29}, ""},
        {3, {1, 2}, ""},
    };
    for (const DaysCase& c : cases)
    {
        ScheduledScan scan = Repeating(c.frequency, c.days);
        EXPECT_EQ(scan.GetStringForScheduledScanDays(), c.text) << "frequency " << c.frequency;
    }
    std::vector<int> everyDay;
    // Filled from 28 down to 1, so the answer cannot rest on the caller having sorted the days.
    // Day 28 is the highest used because a monthly 29 gives no text in the table above.
    for (int day = 28; day >= 1; --day)
        everyDay.push_back(day);
    EXPECT_EQ(Repeating(ScheduledScan::kMonthly, everyDay).GetStringForScheduledScanDays(), "Every day");
}

TEST(ScheduledScan, NamingTheDaysSortsThem)
{
    ScheduledScan scan = Repeating(ScheduledScan::kWeekly, {5, 1, 3, 2, 4});
    // The returned text is dropped on purpose: the call is made for its side effect, which puts
    // the stored days in ascending order.
    scan.GetStringForScheduledScanDays();
    EXPECT_EQ(scan.GetScheduledScanDays(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(ScheduledScan, OnceTextsAndInterval)
{
    const ScheduledScan scan(2031y / March / 5d, 14, 5, "/r.site", "https://example.org/", "example.org");
    // The days getter may reorder the object it is called on, so it runs on a non-const copy; the
    // other getters work on the const original.
    ScheduledScan copy = scan;
    EXPECT_EQ(copy.GetStringForScheduledScanDays(), "5 Mar 2031");
    EXPECT_EQ(scan.GetStringForScheduledScanFrequency(), "Once");
    EXPECT_EQ(scan.GetStringForScheduledScanStartTime(), "14:05");
    const CalendarInterval interval = scan.GetCalendarIntervalForScheduledScan();
    ASSERT_TRUE(interval.once);
    // Asserted rather than expected, because the next check indexes the first entry and must not
    // run on an empty list.
    ASSERT_EQ(interval.entries.size(), 1u);
    // The fields are year, month, day of the month, weekday, hour and minute. A dated schedule
    // leaves only the weekday open.
    EXPECT_EQ(interval.entries[0], (CalendarIntervalEntry{2031, 3, 5, std::nullopt, 14, 5}));
}

TEST(ScheduledScan, TimesAndFrequencies)
{
    EXPECT_EQ(Repeating(ScheduledScan::kWeekly, {1}, 9, 5).GetStringForScheduledScanStartTime(), "09:05");
    EXPECT_EQ(Repeating(ScheduledScan::kWeekly, {1}, 9, 5).GetStringForScheduledScanStartTimeHours(), "09");
    EXPECT_EQ(Repeating(ScheduledScan::kWeekly, {1}, 9, 5).GetStringForScheduledScanStartTimeMinutes(), "05");
    EXPECT_EQ(Repeating(ScheduledScan::kWeekly, {1}).GetStringForScheduledScanFrequency(), "Weekly");
    EXPECT_EQ(Repeating(ScheduledScan::kMonthly, {1}).GetStringForScheduledScanFrequency(), "Monthly");
    // A frequency that is neither weekly nor monthly yields an empty name, not a fallback to one
    // of the two.
    EXPECT_EQ(Repeating(7, {1}).GetStringForScheduledScanFrequency(), "");
}

TEST(ScheduledScan, IntervalsOfRepeatingSchedules)
{
    // A day out of range contributes nothing; the others stay.
    const CalendarInterval weekly =
        Repeating(ScheduledScan::kWeekly, {2, 8}).GetCalendarIntervalForScheduledScan();
    EXPECT_FALSE(weekly.once);
    ASSERT_EQ(weekly.entries.size(), 1u);
    EXPECT_EQ(weekly.entries[0], (CalendarIntervalEntry{std::nullopt, std::nullopt, std::nullopt, 2, 9, 30}));
    const CalendarInterval monthly =
        Repeating(ScheduledScan::kMonthly, {1, 28, 29}).GetCalendarIntervalForScheduledScan();
    // Of 1, 28 and 29 the last is dropped, which leaves two entries in the given order, so index 1
    // is the 28th.
    ASSERT_EQ(monthly.entries.size(), 2u);
    EXPECT_EQ(monthly.entries[1],
              (CalendarIntervalEntry{std::nullopt, std::nullopt, 28, std::nullopt, 9, 30}));
    // An hour of 24 leaves nothing to schedule, whatever the frequency.
    EXPECT_TRUE(
        Repeating(ScheduledScan::kWeekly, {1}, 24, 0).GetCalendarIntervalForScheduledScan().IsEmpty());
    EXPECT_TRUE(
        Repeating(ScheduledScan::kMonthly, {1}, 24, 0).GetCalendarIntervalForScheduledScan().IsEmpty());
    EXPECT_TRUE(ScheduledScan(2031y / March / 5d, 24, 0, "/r.site", std::nullopt, std::nullopt)
                    .GetCalendarIntervalForScheduledScan()
                    .IsEmpty());
    EXPECT_TRUE(Repeating(ScheduledScan::kWeekly, {}).GetCalendarIntervalForScheduledScan().IsEmpty());
    EXPECT_TRUE(Repeating(5, {1}).GetCalendarIntervalForScheduledScan().IsEmpty());
}

TEST(ScheduledScan, SiteAndReportTexts)
{
    const ScheduledScan bare = Repeating(ScheduledScan::kWeekly, {1});
    EXPECT_EQ(bare.GetFullStringForScheduledScanSiteURL(), "");
    EXPECT_EQ(bare.GetShortStringForScheduledScanSiteURL(), "");
    EXPECT_EQ(bare.GetFullStringForScheduledScanSiteTitle(), "");
    EXPECT_EQ(bare.GetShortStringForScheduledScanSiteTitle(), "");
    const std::string longPath = "/home/someone/Documents/Reports/" + std::string(40, 'x') + ".site";
    const ScheduledScan scan(ScheduledScan::kWeekly, {1}, 1, 0, longPath,
                             "https://" + std::string(60, 'a') + ".org/", std::string(40, 't'));
    const std::string shortPath = scan.GetShortStringForScheduledScanReportLocation();
    // The path has 32 + 40 + 5 = 77 characters. The short form keeps the first 27 and the last 26
    // around one ellipsis, 54 in all, so the start of the folder and the file's ending both stay
    // readable.
    EXPECT_EQ(shortPath, longPath.substr(0, 27) + "\u2026" + longPath.substr(longPath.size() - 26));
    // Lengths are counted in characters, not bytes, since an ellipsis is one character but three
    // bytes in UTF-8. The 73-character address must shrink to 50 and the 40-character title to 36.
    EXPECT_EQ(g_utf8_strlen(scan.GetShortStringForScheduledScanSiteURL().c_str(), -1), 50);
    EXPECT_EQ(g_utf8_strlen(scan.GetShortStringForScheduledScanSiteTitle().c_str(), -1), 36);
}
} // namespace
