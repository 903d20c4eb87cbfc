/*
 * Drives the schedule editor's model without a window: a test sets a stopped clock, opens the
 * editor for a new or a stored schedule, then clicks, pages and toggles as a user would. It checks
 * the texts and enabled states the model offers and the schedule it builds for saving. The clock
 * sets the first schedulable time, on which the selectable days, the paging and the start time of
 * a once schedule depend. The model asks the clock again later, so moving it while the editor is
 * open has an effect.
 */
#include "Schedules/ScheduledScanEditorModel.h"

#include <gtest/gtest.h>

namespace
{
using namespace std::chrono;
using Tab = ScheduledScanEditorModel::Tab;
using TimeButton = ScheduledScanEditorModel::TimeButton;

// A clock stopped at a moment; local time is UTC, or UTC+1 from a given
// moment on (the clocks going forward an hour there).
class FakeClock final : public ScheduleClock
{
public:
    void Set(int year, int month, int day, int hour, int minute, int second = 0)
    {
        // The values are taken as UTC. They are also the local time as long as no summer time has
        // been set or reached.
        m_now =
            sys_days(std::chrono::year(year) / month / day) + hours(hour) + minutes(minute) + seconds(second);
    }
    void SetSummerTimeFrom(system_clock::time_point moment) { m_summerFrom = moment; }
    system_clock::time_point Now() const override { return m_now; }
    LocalTime ToLocal(system_clock::time_point moment) const override
    {
        // From the given moment on, local time runs an hour ahead. The moment itself already
        // counts, so 02:00 UTC is shown as 03:00 local.
        if (m_summerFrom && moment >= *m_summerFrom)
            moment += hours(1);
        // Rounding down to whole days gives the date, and what is left over is the time of day.
        const auto day = floor<days>(moment);
        const year_month_day date{day};
        const hh_mm_ss time{floor<seconds>(moment - day)};
        return {static_cast<int>(date.year()),
                static_cast<int>(static_cast<unsigned>(date.month())),
                static_cast<int>(static_cast<unsigned>(date.day())),
                static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count())};
    }

private:
    system_clock::time_point m_now;
    std::optional<system_clock::time_point> m_summerFrom;
};

class EditorModelTest : public ::testing::Test
{
protected:
    // A new schedule with a report to rescan.
    void OpenNew()
    {
        m_model.OpenForScheduledScan(std::nullopt);
        m_model.SetReportToUpdate("/home/u/reports/site.site", "https://www.example.org/start");
    }

    FakeClock m_clock;
    // Must be declared after m_clock: members are constructed in order of declaration, and the
    // model is handed the clock here and reads it later.
    ScheduledScanEditorModel m_model{m_clock};
};

// "now" is year, month, day, hour, minute and second; "first" is the same without the second.
struct FirstCase
{
    int now[6];
    int first[5];
};

// The time is always later than now, even when now is a whole five minutes: 10:00:00 gives 10:05.
// Carrying over goes up to the year, as 23:57 on 31 December gives 00:00 on 1 January.
TEST_F(EditorModelTest, TheFirstSchedulableTimeIsTheNextWholeFiveMinutes)
{
    const FirstCase cases[] = {
        {{2030, 6, 1, 10, 2, 40}, {2030, 6, 1, 10, 5}},
        {{2030, 6, 1, 10, 5, 10}, {2030, 6, 1, 10, 10}},
        {{2030, 6, 1, 10, 0, 0}, {2030, 6, 1, 10, 5}},
        {{2030, 6, 1, 10, 59, 59}, {2030, 6, 1, 11, 0}},
        {{2030, 12, 31, 23, 57, 0}, {2031, 1, 1, 0, 0}},
        {{2028, 2, 28, 23, 58, 0}, {2028, 2, 29, 0, 0}}, // a leap year
        {{2027, 2, 28, 23, 58, 0}, {2027, 3, 1, 0, 0}},
        {{2100, 2, 28, 23, 55, 0}, {2100, 3, 1, 0, 0}}, // no leap year
        {{2030, 4, 30, 23, 59, 0}, {2030, 5, 1, 0, 0}},
    };
    for (const FirstCase& c : cases)
    {
        m_clock.Set(c.now[0], c.now[1], c.now[2], c.now[3], c.now[4], c.now[5]);
        const LocalTime first = m_model.GetFirstSchedulableDate();
        EXPECT_EQ((std::array<int, 5>{first.year, first.month, first.day, first.hour, first.minute}),
                  (std::array<int, 5>{c.first[0], c.first[1], c.first[2], c.first[3], c.first[4]}))
            << c.now[0] << "-" << c.now[1] << "-" << c.now[2] << " " << c.now[3] << ":" << c.now[4];
    }
}

TEST_F(EditorModelTest, TheClocksGoingForwardAreCountedInRealMinutes)
{
    // 01:57 local, the clocks go from 02:00 to 03:00: three minutes on is 03:00.
    m_clock.Set(2030, 3, 31, 1, 57);
    // Three minutes after 01:57 is the moment 02:00 UTC, where the extra hour begins. Adding to
    // the local fields instead would give 02:00, a time that does not exist that night.
    m_clock.SetSummerTimeFrom(sys_days(2030y / March / 31d) + hours(2));
    const LocalTime first = m_model.GetFirstSchedulableDate();
    EXPECT_EQ(first.hour, 3);
    EXPECT_EQ(first.minute, 0);
}

// The column counts from Monday as 0: 1 March 2031 is a Saturday, hence 5, and 1 December 2030 a
// Sunday, hence 6.
struct MonthCase
{
    int year, month;
    int column, days;
};

TEST_F(EditorModelTest, TheMonthCalendar)
{
    m_clock.Set(2026, 1, 10, 12, 0);
    m_model.OpenForScheduledScan(std::nullopt);
    const MonthCase cases[] = {
        {2031, 3, 5, 31}, {2027, 2, 0, 28}, {2028, 2, 1, 29},  {2100, 2, 0, 28},
        {2000, 2, 1, 29}, {2030, 4, 0, 30}, {2030, 12, 6, 31}, {2031, 1, 2, 31},
    };
    for (const MonthCase& c : cases)
    {
        // The step is a difference in months, counted from the month now displayed: from January
        // 2026 to March 2031 it is 5 x 12 + 3 - 1 = 62. As it starts from the model's own state, a
        // step that was not carried out does not upset the next case.
        m_model.ChangeMonth((c.year - m_model.GetDisplayedYear()) * 12 + c.month -
                            m_model.GetDisplayedMonth());
        if (m_model.GetDisplayedYear() != c.year)
            continue; // 2000 lies before the first schedulable month
        EXPECT_EQ(m_model.GetDisplayedMonth(), c.month);
        EXPECT_EQ(m_model.GetFirstDayColumnOfDisplayedMonth(), c.column) << c.year << "-" << c.month;
        EXPECT_EQ(m_model.GetNumberOfDaysOfDisplayedMonth(), c.days) << c.year << "-" << c.month;
        EXPECT_EQ(m_model.IsOnceDayShown(31), c.days == 31);
        // The months checked here lie after the current one, so their days are selectable from the
        // 1st.
        EXPECT_EQ(m_model.GetFirstSelectableDayOfDisplayedMonth(), 1);
    }
    // The last row of the table; its month is still displayed after the loop.
    EXPECT_EQ(m_model.GetDisplayedMonthText(), "January 2031");
}

TEST_F(EditorModelTest, PagingAndTheFirstSelectableDay)
{
    m_clock.Set(2030, 12, 20, 9, 0);
    m_model.OpenForScheduledScan(std::nullopt);
    EXPECT_EQ(m_model.GetDisplayedMonthText(), "December 2030");
    EXPECT_FALSE(m_model.IsPreviousMonthEnabled());
    // At 09:00 on the 20th the first schedulable time is 09:05 the same day, so today is still
    // selectable.
    EXPECT_EQ(m_model.GetFirstSelectableDayOfDisplayedMonth(), 20);
    EXPECT_FALSE(m_model.IsOnceDayEnabled(19));
    EXPECT_TRUE(m_model.IsOnceDayEnabled(20));
    // Paging back from the first schedulable month does nothing; the model itself holds this
    // limit, not just the state of the button.
    m_model.ChangeMonth(-1);
    EXPECT_EQ(m_model.GetDisplayedMonthText(), "December 2030");
    m_model.ChangeMonth(1);
    EXPECT_EQ(m_model.GetDisplayedMonthText(), "January 2031");
    EXPECT_TRUE(m_model.IsPreviousMonthEnabled());
    EXPECT_TRUE(m_model.IsOnceDayEnabled(1));
    m_model.ChangeMonth(-1);
    EXPECT_EQ(m_model.GetDisplayedMonthText(), "December 2030");
}

TEST_F(EditorModelTest, AnOlderOnceScheduleShowsItsOwnMonth)
{
    m_clock.Set(2031, 1, 3, 8, 0);
    m_model.OpenForScheduledScan(
        ScheduledScan(2030y / December / 12d, 7, 15, "/r.site", std::nullopt, std::nullopt));
    EXPECT_EQ(m_model.GetSelectedTab(), Tab::Once);
    EXPECT_EQ(m_model.GetDisplayedMonthText(), "December 2030");
    EXPECT_TRUE(m_model.IsOnceDaySelected(12));
    // One more than the longest month has, so no day qualifies: the displayed month lies wholly
    // before the first schedulable time.
    EXPECT_EQ(m_model.GetFirstSelectableDayOfDisplayedMonth(), 32);
    // The stored day is shown as selected although it can no longer be chosen.
    EXPECT_FALSE(m_model.IsOnceDayEnabled(12));
    EXPECT_FALSE(m_model.IsPreviousMonthEnabled());
    EXPECT_TRUE(m_model.IsDeleteShown());
    EXPECT_EQ(m_model.GetHoursText(), "07");
    EXPECT_EQ(m_model.GetMinutesText(), "15");

    // A new schedule afterwards has no Once date, also in that month.
    m_model.OpenForScheduledScan(std::nullopt);
    EXPECT_FALSE(m_model.IsPreviousMonthEnabled());
    // The model object is the same as before, so this shows that opening it again clears the day
    // left by the previous schedule.
    m_model.SelectTab(Tab::Once);
    for (int day = 1; day <= 31; ++day)
        EXPECT_FALSE(m_model.IsOnceDaySelected(day));
    EXPECT_FALSE(m_model.IsDeleteShown());
}

// Saving needs both a report and at least one day on the visible tab. The test supplies them one
// at a time and watches IsSaveEnabled change.
TEST_F(EditorModelTest, ANewScheduleStartsOnWeeklyAtTheFirstSchedulableTime)
{
    m_clock.Set(2030, 6, 3, 10, 2);
    m_model.OpenForScheduledScan(std::nullopt);
    EXPECT_EQ(m_model.GetSelectedTab(), Tab::Weekly);
    EXPECT_EQ(m_model.GetHoursText(), "10");
    EXPECT_EQ(m_model.GetMinutesText(), "05");
    EXPECT_EQ(m_model.GetReportToUpdateFilePathText(), "No file selected");
    EXPECT_FALSE(m_model.IsDeleteShown());
    m_model.ToggleWeekday(5);
    EXPECT_FALSE(m_model.IsSaveEnabled()); // no report yet
    m_model.SetReportToUpdate("/home/u/reports/site.site", "https://www.example.org/start");
    EXPECT_TRUE(m_model.IsSaveEnabled());
    m_model.ToggleWeekday(1);
    const std::optional<ScheduledScan> scan = m_model.BuildScheduledScan();
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->GetFrequency(), ScheduledScan::kWeekly);
    // Friday was toggled first and Monday second, yet the built schedule lists the days in
    // ascending order.
    EXPECT_EQ(scan->GetScheduledScanDays(), (std::vector<int>{1, 5}));
    EXPECT_EQ(scan->GetFullStringForScheduledScanReportLocation(), "/home/u/reports/site.site");
    EXPECT_EQ(scan->GetFullStringForScheduledScanSiteURL(), "https://www.example.org/start");
    // No title was given; it is the host name of the start address.
    EXPECT_EQ(scan->GetFullStringForScheduledScanSiteTitle(), "www.example.org");
    // Only the visible tab counts.
    m_model.SelectTab(Tab::Monthly);
    EXPECT_FALSE(m_model.IsSaveEnabled());
    m_model.ToggleMonthDay(28);
    EXPECT_EQ(m_model.BuildScheduledScan()->GetScheduledScanDays(), (std::vector<int>{28}));
    m_model.SelectTab(Tab::Weekly);
    // Each tab keeps its own days, so a visit to Monthly does not lose the weekdays.
    EXPECT_TRUE(m_model.IsWeekdaySelected(1));
}

TEST_F(EditorModelTest, OnceDaysAndTheirStartTime)
{
    m_clock.Set(2031, 3, 5, 14, 31);
    OpenNew();
    m_model.SelectTab(Tab::Once);
    EXPECT_FALSE(m_model.IsSaveEnabled());
    // At 14:31 today can still be chosen. The start time stays at the first schedulable one,
    // 14:35.
    m_model.ClickOnceDay(5);
    EXPECT_TRUE(m_model.IsSaveEnabled());
    std::optional<ScheduledScan> scan = m_model.BuildScheduledScan();
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->GetFrequency(), ScheduledScan::kOnce);
    EXPECT_EQ(*scan->GetScheduledScanDate(), 2031y / March / 5d);
    EXPECT_EQ(scan->GetStringForScheduledScanStartTime(), "14:35");
    // Clicking the chosen day again leaves none.
    m_model.ClickOnceDay(5);
    EXPECT_FALSE(m_model.IsSaveEnabled());
    // A day gone by cannot be chosen.
    m_model.ClickOnceDay(4);
    EXPECT_FALSE(m_model.IsSaveEnabled());
    // The chosen day paged away is not saved; paged back it is again.
    m_model.ClickOnceDay(9);
    m_model.ChangeMonth(1);
    EXPECT_FALSE(m_model.IsSaveEnabled());
    m_model.ChangeMonth(-1);
    EXPECT_TRUE(m_model.IsOnceDaySelected(9));
}

struct IntoLineCase
{
    int hours, minutes;
    const char* result;
};

// Hour and minute are raised one after the other, each only if too early. 9:50 gets the hour 14
// and keeps 50, giving 14:50; 3:00 becomes 14:00, still too early, and so 14:35; 16:10 is late
// enough and stays.
TEST_F(EditorModelTest, ChoosingTheFirstDayBringsTheStartTimeIntoLine)
{
    m_clock.Set(2031, 3, 5, 14, 31); // first schedulable 14:35
    const IntoLineCase cases[] = {{9, 50, "14:50"}, {14, 20, "14:35"}, {16, 10, "16:10"}, {3, 0, "14:35"}};
    for (const IntoLineCase& c : cases)
    {
        m_model.OpenForScheduledScan(ScheduledScan(ScheduledScan::kWeekly, {1}, c.hours, c.minutes, "/r.site",
                                                   std::nullopt, std::nullopt));
        // The stored time is too early for today but valid for Weekly. It is choosing the first
        // schedulable day on the Once tab that corrects it.
        m_model.SelectTab(Tab::Once);
        m_model.ClickOnceDay(5);
        EXPECT_EQ(m_model.GetHoursText() + ":" + m_model.GetMinutesText(), c.result);
    }
}

TEST_F(EditorModelTest, StartTimeButtons)
{
    // Weekly and Monthly: every button, wrapping both ways.
    m_clock.Set(2031, 3, 5, 23, 52);
    OpenNew();
    for (const TimeButton button :
         {TimeButton::HoursPlus, TimeButton::HoursMinus, TimeButton::MinutesPlus, TimeButton::MinutesMinus})
        EXPECT_TRUE(m_model.IsTimeButtonEnabled(button));
    EXPECT_EQ(m_model.GetHoursText() + ":" + m_model.GetMinutesText(), "23:55");
    m_model.ChangeHours(1);
    EXPECT_EQ(m_model.GetHoursText(), "00");
    m_model.ChangeMinutes(5);
    // Minutes wrap within the hour: 55 + 5 gives 00 and the hour is not carried. The step back
    // likewise gives 55 with the hour unchanged.
    EXPECT_EQ(m_model.GetHoursText() + ":" + m_model.GetMinutesText(), "00:00");
    m_model.ChangeMinutes(-5);
    EXPECT_EQ(m_model.GetHoursText() + ":" + m_model.GetMinutesText(), "00:55");

    // The first schedulable day at 23:55 with 23:55 shown: nothing may move.
    m_model.OpenForScheduledScan(std::nullopt);
    m_model.SetReportToUpdate("/r.site", "");
    m_model.SelectTab(Tab::Once);
    m_model.ClickOnceDay(5);
    for (const TimeButton button :
         {TimeButton::HoursPlus, TimeButton::HoursMinus, TimeButton::MinutesPlus, TimeButton::MinutesMinus})
        EXPECT_FALSE(m_model.IsTimeButtonEnabled(button));
    // Calling the change directly, past the disabled buttons, has no effect either.
    m_model.ChangeHours(1);
    m_model.ChangeMinutes(-5);
    EXPECT_EQ(m_model.GetHoursText() + ":" + m_model.GetMinutesText(), "23:55");

    // First schedulable 00:05: hours minus wraps to 23 (later); minutes minus stops at 05.
    m_clock.Set(2031, 3, 6, 0, 0);
    m_model.OpenForScheduledScan(std::nullopt);
    m_model.SetReportToUpdate("/r.site", "");
    m_model.SelectTab(Tab::Once);
    m_model.ClickOnceDay(6);
    EXPECT_EQ(m_model.GetHoursText() + ":" + m_model.GetMinutesText(), "00:05");
    // From 00:05 the hour wraps to 23:05 on the same day, which is later than the first
    // schedulable time. The minute would go to 00:00, which is earlier, so that button is
    // disabled.
    EXPECT_TRUE(m_model.IsTimeButtonEnabled(TimeButton::HoursMinus));
    EXPECT_FALSE(m_model.IsTimeButtonEnabled(TimeButton::MinutesMinus));
    EXPECT_TRUE(m_model.IsTimeButtonEnabled(TimeButton::MinutesPlus));
    EXPECT_TRUE(m_model.IsTimeButtonEnabled(TimeButton::HoursPlus));

    // Stepping the hour down to the first hour never goes before the first minute.
    m_clock.Set(2031, 3, 5, 14, 31); // first 14:35
    m_model.OpenForScheduledScan(std::nullopt);
    m_model.SetReportToUpdate("/r.site", "");
    m_model.SelectTab(Tab::Once);
    m_model.ClickOnceDay(5);
    m_model.ChangeHours(1);
    m_model.ChangeMinutes(-5);
    m_model.ChangeMinutes(-5);
    m_model.ChangeMinutes(-5);
    m_model.ChangeMinutes(-5);
    EXPECT_EQ(m_model.GetHoursText() + ":" + m_model.GetMinutesText(), "15:15");
    // 15:15 less an hour would be 14:15, before the first schedulable 14:35, so the minute is
    // raised to 35.
    m_model.ChangeHours(-1);
    EXPECT_EQ(m_model.GetHoursText() + ":" + m_model.GetMinutesText(), "14:35");

    // The clock passing the start time while the editor is open: Save takes the first schedulable time.
    m_clock.Set(2031, 3, 5, 14, 41);
    // The editor still holds 14:35, which is past at 14:41. Building the schedule compares it with
    // the clock once more and takes 14:45.
    EXPECT_EQ(m_model.BuildScheduledScan()->GetStringForScheduledScanStartTime(), "14:45");
}

// Reading a stored list of days stops at the first number that is out of range: in {1, 9, 3} the 9
// is no weekday, so the valid 3 after it is dropped as well.
TEST_F(EditorModelTest, StoredDaysEndAtTheFirstOutOfRange)
{
    m_clock.Set(2031, 3, 5, 9, 0);
    m_model.OpenForScheduledScan(
        ScheduledScan(ScheduledScan::kWeekly, {1, 9, 3}, 8, 0, "/r.site", std::nullopt, std::nullopt));
    EXPECT_TRUE(m_model.IsWeekdaySelected(1));
    EXPECT_FALSE(m_model.IsWeekdaySelected(3));
    m_model.OpenForScheduledScan(
        ScheduledScan(ScheduledScan::kMonthly, {2, 28}, 8, 0, "/r.site", std::nullopt, std::nullopt));
    EXPECT_EQ(m_model.GetSelectedTab(), Tab::Monthly);
    EXPECT_TRUE(m_model.IsMonthDaySelected(2));
    EXPECT_TRUE(m_model.IsMonthDaySelected(28));
    // Monday was selected by the schedule opened before; opening the monthly one has cleared it.
    EXPECT_FALSE(m_model.IsWeekdaySelected(1));
    EXPECT_TRUE(m_model.IsSaveEnabled());
}

TEST_F(EditorModelTest, ReportPathsAreShortenedInTheMiddle)
{
    m_clock.Set(2031, 3, 5, 9, 0);
    m_model.OpenForScheduledScan(std::nullopt);
    const std::string path = "/home/someone/Documents/" + std::string(50, 'r') + ".site";
    m_model.SetReportToUpdate(path, "");
    // The path has 79 characters. The first 27 and the last 26 are kept around the ellipsis, which
    // makes 54 in all and leaves both the folder and the extension readable.
    EXPECT_EQ(m_model.GetReportToUpdateFilePathText(),
              path.substr(0, 27) + "\u2026" + path.substr(path.size() - 26));
    // Shortening is for display only; the location to be saved remains the full path.
    EXPECT_EQ(*m_model.GetReportLocation(), path);
    m_model.SetReportToUpdate("/home/u/reports/a-report-of-forty-chars.site", "");
    EXPECT_EQ(m_model.GetReportToUpdateFilePathText(), "/home/u/reports/a-report-of-forty-chars.site");
    // Only a report that is there can be shown in the file manager.
    EXPECT_FALSE(m_model.ReportToUpdateCanBeDisplayedInFileManager());
    // The macro is a string literal, so the compiler joins it with the rest of the path. The
    // answer turns true because this file exists on disk, unlike the one before.
    m_model.SetReportToUpdate(QUORV_TEST_SOURCE_DIR "/Gui/damaged.site", "");
    EXPECT_TRUE(m_model.ReportToUpdateCanBeDisplayedInFileManager());
}
} // namespace
