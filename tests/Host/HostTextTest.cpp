/*
 * Checks the texts, counts and messages that the host calls hand to a headless host, and on which
 * thread they arrive. Most tests read back what the installed host recorded. One runs with no host
 * at all, and the last puts a hand-driven main queue between the calls and the host, so that
 * posted work can be told apart from work done at once.
 */
#include "Foundation/LogTestSupport.h"
#include "Foundation/Text/TextConversion.h"
#include "Host/HostTestSupport.h"

#include <chrono>
#include <deque>
#include <future>
#include <thread>

using namespace std::chrono_literals;

using HostTextTest = HostFixture;

TEST_F(HostTextTest, LoadStringCopiesBoundedAndFallsBackToTodo)
{
    struct Row
    {
        uint32_t id;
        size_t length;
        const wchar_t* text;
        size_t result;
    };
    const Row rows[] = {
        {50003, 10, L"Links Fou", 9},
        {50003, 256, L"Links Found: %d  Checked: %d  \n(about %s remaining)", 51},
        {50008, 256, L"at the of or to and in it &", 27},
        {50045, 256, L"SSL certificate has expired or is invalid", 41},
        {50058, 256, L"Unable to open the file %ls.\n", 29},
        {50070, 256, L"Server Error", 12},
        {50044, 256, L"TODO", 4},
        {1, 3, L"TO", 2},
        {50036, 1, L"", 0},
    };
    for (const Row& row : rows)
    {
        wchar_t buffer[256];
        // Filled with a visible character, so a terminator that is not right behind the text shows
        // up as # signs in the comparison.
        wmemset(buffer, L'#', 256);
        EXPECT_EQ(AppLoadString(row.id, buffer, row.length), row.result) << row.id;
        EXPECT_EQ(OsString(buffer), row.text) << row.id;
    }
    // With a length of 0 there is no room even for a terminator, so nothing may be written.
    wchar_t untouched = L'#';
    EXPECT_EQ(AppLoadString(50036, &untouched, 0), 0u);
    EXPECT_EQ(untouched, L'#');
}

TEST_F(HostTextTest, StatusTextsAreFormattedAndCut)
{
    AppStatus(50004, "http://example.test/\xC3\xA9");
    AppStatus(50003, 12, 5, "3 minutes");
    AppStatus(50006, 4);
    AppStatus(49999);
    AppStatusNow(50007);
    AppShowStatusText(L"Loading rules");
    AppShowStatusText(L"");
    // The whole text is cut to 511 characters: "Downloading " takes 12, so 499 of the 600 letters
    // remain.
    AppStatus(50005, std::string(600, 'z').c_str());
    const auto texts = m_host.GetStatusTexts();
    // Every call gives one text, the empty one included. This has to stop the test on a mismatch,
    // because the lines below index into the list.
    ASSERT_EQ(texts.size(), 8u);
    EXPECT_EQ(texts[0], L"Analyzing http://example.test/\u00E9");
    EXPECT_EQ(texts[1], L"Links Found: 12  Checked: 5  \n(about 3 minutes remaining)");
    EXPECT_EQ(texts[2], L"Server load delay (4 seconds remaining)");
    EXPECT_EQ(texts[3], L"TODO");
    EXPECT_EQ(texts[4], L"Looking for robots.txt...");
    EXPECT_EQ(texts[5], L"Loading rules");
    EXPECT_EQ(texts[6], L"");
    EXPECT_EQ(texts[7], L"Downloading " + OsString(511 - 12, L'z'));
}

// The arguments are scanned, found and seconds so far. The time left scales the time spent by what
// remains: 100 * 20 / 10 = 200, and 7 * 997 / 3 = 2326.3, cut to 2326. Both nothing left (10 of
// 10) and nothing scanned yet (0 of 5) expect 10.
TEST_F(HostTextTest, CountsEstimateTheTimeLeft)
{
    AppShowCounts(10, 10, 100);
    AppShowCounts(10, 30, 100);
    AppShowCounts(3, 1000, 7);
    AppShowCounts(0, 5, 10); // never called so, but must not divide by zero
    const auto counts = m_host.GetCounts();
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts[0].secondsLeft, "10");
    EXPECT_EQ(counts[1].scanned, "10");
    EXPECT_EQ(counts[1].found, "30");
    EXPECT_EQ(counts[1].secondsLeft, "200");
    EXPECT_EQ(counts[2].secondsLeft, "2326");
    EXPECT_EQ(counts[3].secondsLeft, "10");
}

TEST_F(HostTextTest, IdentityAndCapabilities)
{
    EXPECT_EQ(AppGetName(), "Quorv");
    EXPECT_FALSE(AppGetVersion().empty());
    EXPECT_EQ(AppGetBuild(), 1980u);
    EXPECT_EQ(AppGetBundleVersion(), "1980");
    EXPECT_EQ(AppGetProductId(), "Quorvane.Web");
    EXPECT_TRUE(AppCanLoadPrefs());
    EXPECT_TRUE(AppCanSavePrefs());
    EXPECT_TRUE(AppCanWriteIssues());
}

// Uses the log fixture to read back log entries, so the test has to make and install its own host.
class HostMessageTest : public LogFixture
{
};

TEST_F(HostMessageTest, HeadlessMessageBoxIsLoggedAndNeverWaits)
{
    CHeadlessHost host;
    host.Install();
    g_theLog.Start(kLogAll);
    // From another thread too: nobody answers, so it must come back at once.
    auto shown =
        std::async(std::launch::async, [] { return AppMessageBox(L"Disk full \u00E9", kMessageBoxError); });
    // Checked before get(), which would wait without a limit. Taking the result before the next
    // message also fixes the order of the two.
    ASSERT_EQ(shown.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(shown.get(), 0);
    EXPECT_EQ(AppMessageBox(L"Scan finished", kMessageBoxInformation), 0);
    const auto messages = host.GetMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "Disk full \xC3\xA9");
    EXPECT_EQ(messages[0].type, kMessageBoxError);
    const auto entries = Entries();
    // The first entry comes before both messages and is not compared. Only the error type carries
    // the banner in front of its line.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1],
              "************ERROR************CHeadlessHost::ReportMessage type=16: Disk full \xC3\xA9\n");
    EXPECT_EQ(entries[2], "CHeadlessHost::ReportMessage type=64: Scan finished\n");
}

// With neither host nor queue set, the calls must simply return, and a message box answers 0. No
// fixture cleans up here, so the closing reset also takes back the progress set just before it.
TEST(HostWithoutSink, CallsHaveNoEffect)
{
    AppSetHost(nullptr, nullptr);
    EXPECT_EQ(AppMessageBox(L"nobody", kMessageBoxError), 0);
    AppShowStatusText(L"nothing");
    AppStatus(50007);
    AppShowCounts(1, 2, 3);
    AppSetProgress(nullptr, 5);
    AppResetProgress();
}

namespace
{

// A main queue whose main thread is a test-driven one: posts wait in a list
// until Run, and only the thread that made it counts as the main thread.
class QueuedMain : public CHostMainQueue
{
public:
    bool IsMainThread() const override { return std::this_thread::get_id() == m_main; }
    // Locked because worker threads post while the test thread may be running the list.
    void Post(std::function<void()> work) override
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_posted.push_back(std::move(work));
    }
    // Runs the work on the calling thread and counts it, which is enough for a test that calls it
    // from its main thread.
    void PerformAndWait(std::function<void()> work) override
    {
        ++m_performed;
        work();
    }
    void Run()
    {
        std::deque<std::function<void()>> posted;
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            // The list is taken out under the lock and run after it is released. Work that posts
            // again therefore does not deadlock, and what it posts waits for the next Run.
            posted.swap(m_posted);
        }
        for (auto& work : posted)
            work();
    }

    // Set during construction, so the thread that creates the queue is the main one.
    std::thread::id m_main = std::this_thread::get_id();
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_posted;
    int m_performed = 0;
};

} // namespace

TEST_F(HostTextTest, WhatReachesTheSinkGoesThroughTheMainQueue)
{
    QueuedMain queue;
    // Replaces the direct delivery that the fixture installed; the same host now sits behind the
    // queue.
    AppSetHost(&m_host, &queue);

    // Progress, status and counts are posted and shown only when the main loop runs.
    AppSetProgress(nullptr, 10);
    // Both posted updates come out as 20 because the value is read when the work runs, not when it
    // is posted.
    AppSetProgress(nullptr, 20);
    AppStatus(50013);
    AppShowCounts(1, 1, 1);
    EXPECT_TRUE(m_host.GetProgress().empty());
    EXPECT_TRUE(m_host.GetStatusTexts().empty());
    queue.Run();
    // Both updates show the latest value.
    EXPECT_EQ(m_host.GetProgress(), (std::vector<double>{20, 20}));
    EXPECT_EQ(m_host.GetStatusTexts(), (std::vector<OsString>{L"Generating results..."}));
    EXPECT_EQ(m_host.GetCounts().size(), 1u);

    // A status text shown on the main thread arrives at once; from another thread it is posted.
    AppShowStatusText(L"main");
    // Joined before the check, so the post is known to be waiting in the queue while "main" is
    // still the last text shown.
    std::thread([] { AppShowStatusText(L"worker"); }).join();
    EXPECT_EQ(m_host.GetStatusTexts().back(), L"main");
    queue.Run();
    EXPECT_EQ(m_host.GetStatusTexts().back(), L"worker");

    // A message box is performed on the main thread and waited for.
    AppMessageBox(L"hello", kMessageBoxWarning);
    EXPECT_EQ(queue.m_performed, 1);
    EXPECT_EQ(m_host.GetMessages().size(), 1u);
    // The queue is a local that ends before TearDown makes its own host calls, so it must be
    // detached here.
    AppSetHost(nullptr, nullptr);
}
