/*
 * Checks how host calls move the shared state CrawlerHostState from each of seven starting values.
 * The starting value is stored directly before every call, so no result depends on the row before
 * it. A second test checks that stopping busy reaches the host even when the state itself has to
 * stay.
 */
#include "Host/HostTestSupport.h"

#include <array>

using HostStateTest = HostFixture;

TEST_F(HostStateTest, TransitionsFromEveryState)
{
    struct Row
    {
        const char* name;
        void (*call)();
        // The state after the call, by the state before it (0 to 6).
        std::array<int32_t, 7> after;
    };
    // The column is the starting state: AppCancelScan from 2 must give after[2], which is 3. Only
    // 2 and 6 change in that row.
    const Row rows[] = {
        {"AppSetBusy", AppSetBusy, {0, 5, 5, 3, 4, 5, 6}},
        {"AppStopBusy", AppStopBusy, {1, 1, 1, 1, 4, 1, 1}},
        {"AppCancelScan", AppCancelScan, {0, 1, 3, 3, 4, 5, 3}},
        {"AppPauseScan", AppPauseScan, {6, 6, 6, 6, 6, 6, 6}},
        {"AppResumeScan", AppResumeScan, {2, 2, 2, 2, 2, 2, 2}},
        {"AppSetStateMapping", AppSetStateMapping, {2, 2, 2, 2, 2, 2, 2}},
        {"AppSetStateTerminating", AppSetStateTerminating, {4, 4, 4, 4, 4, 4, 4}},
        {"AppSetStateIdle", AppSetStateIdle, {1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Row& row : rows)
        for (int32_t before = 0; before < 7; ++before)
        {
            CrawlerHostState.store(before);
            row.call();
            EXPECT_EQ(AppGetState(), row.after[before]) << row.name << " from " << before;
        }
}

TEST_F(HostStateTest, StopBusyClosesTheBusyDisplays)
{
    CrawlerHostState.store(kHostBusy);
    AppStopBusy();
    EXPECT_EQ(m_host.GetStopBusyCount(), 1);
    CrawlerHostState.store(kHostTerminating);
    // The host is told again, so the count rises to 2, but terminating is not left for idle.
    AppStopBusy();
    EXPECT_EQ(m_host.GetStopBusyCount(), 2);
    EXPECT_EQ(AppGetState(), kHostTerminating);
}
