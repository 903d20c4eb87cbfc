/*
 * Checks the log behind the global g_theLog: its file, level mask, text formatting, locking,
 * timers and per-thread captures. The log is shared by the whole process, so LogFixture stops it
 * before and after each test, and a test begins with a mask of 0 until it calls Start. Most tests
 * then write through Log and read the file back with Entries, which strips the time and thread
 * prefixes. With a mask other than 0 the first entry is the start line, so a test's own entries
 * begin at index 1.
 */
#include "Foundation/LogContext.h"
#include "Foundation/LogTestSupport.h"
#include "Foundation/Text/TextConversion.h"
#include "Platform/AppHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

using LogContextTest = LogFixture;

TEST_F(LogContextTest, StartCreatesTheFileEmptyInTheDataFolder)
{
    std::filesystem::create_directories(m_home.DataFolder());
    {
        // The inner scope closes this stream, so the old line is on disk before Start opens the
        // same file.
        std::ofstream old(LogPath());
        old << "left over from last time\n";
    }
    g_theLog.Start(kLogAll);
    EXPECT_EQ(g_theLog.GetPath(), LogPath().wstring());
    EXPECT_EQ(g_theLog.GetLevelMask(), kLogAll);
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], "Start logging " + AppGetVersion() + " webview=2\n");
}

TEST_F(LogContextTest, WritesOnlyLevelsInTheMask)
{
    g_theLog.Start(kLogCrawl | kLogError | kLogStartup);
    EXPECT_EQ(g_theLog.Log(kLogTrace, "CTest::Off: %d\n", 1), 0);
    EXPECT_EQ(g_theLog.Log(kLogTiming, "CTest::Off: %d\n", 2), 0);
    EXPECT_GT(g_theLog.Log(kLogStartup, "CTest::On: %d\n", 3), 0);
    // One shared bit is enough: kLogTrace is off here, but kLogError is on, so the entry is
    // written. The error bit also brings the row of stars before the text.
    EXPECT_GT(g_theLog.Log(kLogError | kLogTrace, "CTest::Error: %ld\n", 4L), 0);
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1], "CTest::On: 3\n");
    EXPECT_EQ(entries[2], "************ERROR************CTest::Error: 4\n");
}

TEST_F(LogContextTest, FormatsNarrowAndWideTextAndCountsCharacters)
{
    g_theLog.Start(kLogAll);
    const int count = g_theLog.Log(kLogCrawl, "CTest::Text: %hs|%ls|%ld|%d\n", "n\xC3\xA4rrow",
                                   L"w\u00EFde\u4E2D", -5L, 42);
    const std::string text = ReadWholeFile(LogPath());
    const auto entries = LogEntries(text);
    ASSERT_EQ(entries.size(), 2u);
    // The literal is split because "d" and "e" are hex digits and would otherwise be read as part
    // of the \xAF escape.
    EXPECT_EQ(entries[1], "CTest::Text: n\xC3\xA4rrow|w\xC3\xAF"
                          "de\xE4\xB8\xAD|-5|42\n");
    // The count is in characters: the last entry's prefix and message.
    const size_t lastPrefix = text.rfind('[');
    // The message has no "[", so the last one found opens the final prefix. Converting back to
    // wide text matters for the count: the two accented letters take two bytes each and the
    // Chinese character three, so the UTF-8 form is four units longer than the number Log
    // returned.
    const OsString lastEntry = Utf8ToOs(text.substr(lastPrefix));
    EXPECT_EQ(count, static_cast<int>(lastEntry.size()));
}

TEST_F(LogContextTest, WithMaskZeroNothingIsWrittenEvenWithAnOpenFile)
{
    // A zero mask still opens the file but suppresses even the start line, so the file stays
    // empty.
    g_theLog.Start(0);
    EXPECT_TRUE(g_theLog.HasFile());
    EXPECT_EQ(g_theLog.Log(kLogAll, "CTest::Nothing\n"), 0);
    EXPECT_EQ(ReadWholeFile(LogPath()), "");
}

TEST_F(LogContextTest, StartTwiceThenStopGivesOneFileTwoStartLinesAndOneDump)
{
    g_theLog.Start(kLogAll);
    // The second Start carries on in the same file; had it emptied the file, the first start line
    // would be missing below.
    g_theLog.Start(kLogAll);
    g_theLog.Stop();
    EXPECT_EQ(g_theLog.GetLevelMask(), 0u);
    EXPECT_FALSE(g_theLog.HasFile());
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 4u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(entries[0].rfind("Start logging ", 0), 0u);
    EXPECT_EQ(entries[1].rfind("Start logging ", 0), 0u);
    EXPECT_EQ(entries[2], "#########Dumping CPrefs##########\n");
    // After Stop nothing more is written.
    EXPECT_EQ(g_theLog.Log(kLogAll, "CTest::Late\n"), 0);
    EXPECT_EQ(Entries().size(), 4u);
}

TEST_F(LogContextTest, ExplicitPathReplacesTheDataFolderAndAnUnopenableOneStaysSilent)
{
    const auto own = m_home.Root() / "own.log";
    g_theLog.Start(kLogAll, own.wstring().c_str());
    EXPECT_EQ(g_theLog.GetPath(), own.wstring());
    g_theLog.Log(kLogCrawl, "CTest::Own\n");
    EXPECT_EQ(LogEntries(ReadWholeFile(own)).size(), 2u);
    g_theLog.Stop();

    // Neither folder exists and Start does not create them, so the log runs without a file and Log
    // returns 0.
    const auto nowhere = m_home.Root() / "missing" / "folder" / "x.log";
    g_theLog.Start(kLogAll, nowhere.wstring().c_str());
    EXPECT_FALSE(g_theLog.HasFile());
    EXPECT_EQ(g_theLog.Log(kLogCrawl, "CTest::Lost\n"), 0);
}

TEST_F(LogContextTest, AddressBuffersKeepAtMost4095Bytes)
{
    const std::string address(5000, 'a');
    // Of the 5000 bytes the first 4095 are kept and the other 905 dropped. The page address is set
    // afterwards to show that the two texts do not disturb each other.
    g_theLog.SetCrawlUrl(address.c_str());
    g_theLog.SetPageUrl("https://example.test/page");
    EXPECT_EQ(std::string(g_theLog.GetCrawlUrl()), address.substr(0, 4095));
    EXPECT_STREQ(g_theLog.GetPageUrl(), "https://example.test/page");
    g_theLog.SetCrawlUrl(nullptr);
    EXPECT_STREQ(g_theLog.GetCrawlUrl(), "");
}

TEST_F(LogContextTest, ADisabledLevelTakesNoLock)
{
    g_theLog.Start(kLogCrawl);
    // The first promise tells the test that the lock is taken, the second tells the holder to let
    // it go.
    std::promise<void> holding, release;
    std::thread holder(
        [&]
        {
            CCriticalSectionLock hold(g_theLog.GetLock());
            holding.set_value();
            release.get_future().wait();
        });
    // Without this wait the entry could be logged before the lock is held, and the test would
    // prove nothing.
    holding.get_future().wait();
    // With the lock held elsewhere, an entry at a level that is off must not wait.
    auto logged =
        std::async(std::launch::async, [] { return g_theLog.Log(kLogTrace, "CTest::Off %d\n", 1); });
    // A timed wait, because get() would hang the test if Log were stuck on the lock.
    const auto status = logged.wait_for(5s);
    // The holder is released and joined before the ASSERT: leaving the function early would
    // destroy a thread that can still be joined, which ends the process.
    release.set_value();
    holder.join();
    ASSERT_EQ(status, std::future_status::ready);
    EXPECT_EQ(logged.get(), 0);
}

TEST_F(LogContextTest, EntriesFromManyThreadsNeverInterleave)
{
    g_theLog.Start(kLogAll);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < 200; ++i)
                    g_theLog.Log(kLogThread, "CTest::Thread: %d %d %hs\n", t, i, "0123456789abcdefghij");
            });
    for (auto& thread : threads)
        thread.join();
    const auto entries = Entries();
    // Eight threads with 200 entries each and the start line make 1601.
    ASSERT_EQ(entries.size(), 1u + 8 * 200);
    // regex_match must cover the whole entry, so a piece of another thread's text inside it fails.
    // One digit is enough for threads 0 to 7.
    const std::regex entry(R"(CTest::Thread: \d \d+ 0123456789abcdefghij\n)");
    for (size_t i = 1; i < entries.size(); ++i)
        ASSERT_TRUE(std::regex_match(entries[i], entry)) << entries[i];
}

TEST_F(LogContextTest, TimersRunOnlyWhileTheLogIsOn)
{
    CLogTimer timer;
    // 7000000 reads as 7 milliseconds, so the field counts nanoseconds. The log is off, so the 2
    // ms sleep between Start and Stop must leave it unchanged.
    timer.m_elapsed = 7000000;
    timer.Start();
    std::this_thread::sleep_for(2ms);
    timer.Stop();
    EXPECT_EQ(timer.m_start, 0u);
    EXPECT_EQ(timer.m_elapsed, 7000000u);
    EXPECT_EQ(timer.GetMilliseconds(), 7u);

    g_theLog.Start(kLogCrawl, (m_home.Root() / "t.log").wstring().c_str());
    CLogTimer running;
    running.Start();
    std::this_thread::sleep_for(3ms);
    running.Stop();
    // Just a lower bound, since a sleep may last longer than asked.
    EXPECT_GE(running.GetMilliseconds(), 3u);

    CLogTimer sum{10, 20};
    // Add sums both fields: 10 + 1 is 11 and 20 + 2 is 22.
    sum.Add(CLogTimer{1, 2});
    EXPECT_EQ(sum.m_start, 11u);
    EXPECT_EQ(sum.m_elapsed, 22u);
}

TEST_F(LogContextTest, ACaptureKeepsItsThreadsEntriesOfTheLevelsOnUntilTheyAreWritten)
{
    g_theLog.Start(kLogCrawl | kLogError);
    std::vector<std::pair<uint32_t, std::string>> kept;
    std::thread worker(
        [&kept]
        {
            CLogCapture outer([&kept](uint32_t level, std::string text) { kept.emplace_back(level, text); });
            EXPECT_EQ(CLogCapture::Current(), &outer);
            EXPECT_EQ(g_theLog.Log(kLogTrace, "CTest::Off: %d\n", 1), 0);
            // The 18 counts characters of the message alone, without a time prefix: 13 up to and
            // including the space after the colon, then "2", a space, "w", the accented letter and
            // the line feed.
            EXPECT_EQ(g_theLog.Log(kLogError, "CTest::Kept: %d %ls\n", 2, L"w\u00EF"), 18);
            {
                // The newest capture takes the entries; the one before it
                // takes them again once it goes.
                std::vector<std::string> inner;
                CLogCapture nested([&inner](uint32_t, std::string text) { inner.push_back(text); });
                g_theLog.Log(kLogCrawl, "CTest::Inner\n");
                EXPECT_EQ(inner, std::vector<std::string>{"CTest::Inner\n"});
            }
            g_theLog.Log(kLogCrawl, "CTest::Kept: %hs\n", "last");
        });
    // Another thread's entries go to the file meanwhile.
    g_theLog.Log(kLogCrawl, "CTest::Written\n");
    // Joining comes before any look at kept, which the worker fills without a lock.
    worker.join();
    EXPECT_EQ(CLogCapture::Current(), nullptr);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], std::make_pair(kLogError, std::string("CTest::Kept: 2 w\xC3\xAF\n")));
    EXPECT_EQ(kept[1], std::make_pair(kLogCrawl, std::string("CTest::Kept: last\n")));
    for (const auto& [level, text] : kept)
        g_theLog.Log(level, "%hs", text.c_str());
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1], "CTest::Written\n");
    EXPECT_EQ(entries[2], "************ERROR************CTest::Kept: 2 w\xC3\xAF\n");
    EXPECT_EQ(entries[3], "CTest::Kept: last\n");
}
