// The main window's browser texts: title, status text, find counter and
// download progress and notifications.
#include "Text/BrowserTexts.h"

#include <gtest/gtest.h>

#include <vector>

// Pins the texts the main window shows around a page: its title, the status line, the find counter
// and the download messages. The find tests work as a pair of calls: AdvanceFindState moves a
// FindState and says which kind of step it was, then BuildFindCounterText turns that state into
// "current/total". Between the two, the number of occurrences is filled in from outside, which the
// test does by hand. The download tests are tables of inputs and expected texts.
TEST(BrowserTextsTest, TheWindowTitleNamesThePageBeforeTheProduct)
{
    EXPECT_EQ(BuildMainWindowTitle(""), "Quorvane");
    EXPECT_EQ(BuildMainWindowTitle("Home"), "Home - Quorvane");
}

TEST(BrowserTextsTest, StatusTextsLongerThan120CharactersAreCut)
{
    // 120 characters is the longest text left whole; one more and the first 120 are kept with
    // three dots after them.
    const std::string exact(120, 'a');
    EXPECT_EQ(ShortenStatusText(exact), exact);
    EXPECT_EQ(ShortenStatusText(exact + "b"), exact + "...");
    // Characters, not bytes, are counted.
    std::string wide;
    for (int i = 0; i < 121; ++i)
        wide += "é";
    // Each "é" is two bytes in UTF-8, so the 120 characters kept are 240 bytes. Cutting at 120
    // bytes would leave only 60 of them.
    EXPECT_EQ(ShortenStatusText(wide), wide.substr(0, 240) + "...");
    EXPECT_EQ(ShortenStatusText(""), "");
}

TEST(BrowserTextsTest, FindCyclesThroughTheOccurrencesBothWays)
{
    FindState state;
    // A new text starts at its first occurrence even when searched backwards.
    EXPECT_EQ(AdvanceFindState(state, "ab", false, true), FindStep::New);
    // The index runs one ahead of the occurrence shown: index 2 with 3 occurrences reads "1/3".
    EXPECT_EQ(state.index, 2);
    state.occurrences = 3; // the page's answer
    EXPECT_EQ(BuildFindCounterText("ab", state), "1/3");
    struct Move
    {
        bool forward;
        FindStep step;
        const char* counter;
    };
    // The rows build on each other, so their order matters. The third step forward wraps from 3/3
    // to 1/3, and the first step back wraps from 1/3 to 3/3.
    const Move moves[] = {
        {true, FindStep::Next, "2/3"},      {true, FindStep::Next, "3/3"},
        {true, FindStep::Next, "1/3"},      {false, FindStep::Previous, "3/3"},
        {false, FindStep::Previous, "2/3"}, {false, FindStep::Previous, "1/3"},
    };
    for (const Move& move : moves)
    {
        EXPECT_EQ(AdvanceFindState(state, "ab", move.forward, true), move.step);
        EXPECT_EQ(BuildFindCounterText("ab", state), move.counter) << move.counter;
    }
    // Without moving, the current occurrence stays.
    EXPECT_EQ(AdvanceFindState(state, "ab", true, false), FindStep::Again);
    EXPECT_EQ(BuildFindCounterText("ab", state), "1/3");
    // A second letter restarts the count.
    EXPECT_EQ(AdvanceFindState(state, "abc", true, true), FindStep::New);
    EXPECT_EQ(state.index, 2);
    // Until the page answers for the new text, the count stands at 1 and not at the 3 left from
    // the old one.
    EXPECT_EQ(state.occurrences, 1);
    // An empty text resets everything.
    EXPECT_EQ(AdvanceFindState(state, "", true, true), FindStep::None);
    EXPECT_EQ(state.index, 0);
    EXPECT_EQ(state.occurrences, 0);
    EXPECT_EQ(state.lastSearchedWord, "");
}

TEST(BrowserTextsTest, TheFindCounterIsEmptyForLongTextsAndShowsNoMatches)
{
    FindState state{2, 0, "x"};
    // With no occurrences the counter reads "0/0", although the index alone would give a current
    // occurrence of 1.
    EXPECT_EQ(BuildFindCounterText("x", state), "0/0");
    EXPECT_EQ(BuildFindCounterText("", state), "");
    // 27 characters is the longest text that still gets a counter.
    EXPECT_EQ(BuildFindCounterText(std::string(27, 'x'), state), "0/0");
    EXPECT_EQ(BuildFindCounterText(std::string(28, 'x'), state), "");
}

TEST(BrowserTextsTest, DownloadPercentagesCombineWhatIsKnown)
{
    struct Case
    {
        const char* what;
        std::vector<DownloadProgress> downloads;
        int32_t percent;
    };
    // Each pair is bytes received and bytes expected, with -1 for an unknown size. Both sums run
    // over all downloads: 50 + 150 of 100 + 300 is 50 percent. An unknown size adds nothing to the
    // expected sum, so 200 of 100 gives 200. One of 8 is 12.5, rounded to 13. Without a positive
    // expected sum the result is -1.
    const Case cases[] = {
        {"none", {}, -1},
        {"two sizes known", {{50, 100}, {150, 300}}, 50},
        {"one size unknown: both received, one expected", {{50, 100}, {150, -1}}, 200},
        {"no size known", {{50, -1}}, -1},
        {"nothing expected", {{0, 0}}, -1},
        {"halves round away from zero", {{1, 8}}, 13},
        {"finished", {{300, 300}}, 100},
    };
    for (const Case& test : cases)
        EXPECT_EQ(CalculateDownloadCompletePercent(test.downloads), test.percent) << test.what;
    EXPECT_EQ(BuildDownloadCountText(1, 42), "1 file - 42% complete");
    // A percentage of -1 means unknown and drops that part of the text.
    EXPECT_EQ(BuildDownloadCountText(2, -1), "2 files");
}

TEST(BrowserTextsTest, DownloadNotificationsNameTheFileAndTheError)
{
    struct Case
    {
        std::optional<std::string_view> name;
        std::optional<int64_t> code;
        const char* title;
        const char* text;
    };
    // The four rows are all combinations of the two optionals: a code makes it a failure, and a
    // missing name selects the sentence without one.
    const Case cases[] = {
        {"a.zip", std::nullopt, "Download complete",
         "Download of \"a.zip\" has been completed successfully."},
        {std::nullopt, std::nullopt, "Download complete", "File has been downloaded successfully."},
        {"a.zip", 4, "Download failed", "Download of \"a.zip\" has failed (error code 4)."},
        {std::nullopt, 7, "Download failed", "The file has not been downloaded successfully (error code 7)."},
    };
    for (const Case& test : cases)
    {
        const DownloadNotification notification = BuildDownloadNotification(test.name, test.code);
        EXPECT_EQ(notification.title, test.title);
        EXPECT_EQ(notification.text, test.text);
    }
}
