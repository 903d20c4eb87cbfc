// The allocator's return delay is lowered only while a checking crawl's run
// ahead is under way, and each end leaves it as the scope found it.
#include "Foundation/Threads/ThreadMemory.h"
#include "Checking/OpenSpRunAhead.h"

#include <gtest/gtest.h>

#ifdef QUORV_MIMALLOC
#include <mimalloc.h>

namespace
{

long ReturnDelay()
{
    return mi_option_get(mi_option_decommit_delay);
}

TEST(ThreadMemory, PromptReturnLowersTheDelayUntilTheLastEndAndRestoresIt)
{
    const long before = ReturnDelay();
    // An end without a begin (a crawl that checked nothing) changes nothing.
    EndPromptMemoryReturn();
    EXPECT_EQ(ReturnDelay(), before);
    BeginPromptMemoryReturn();
    const long prompt = ReturnDelay();
    EXPECT_LE(prompt, before);
    EXPECT_GT(prompt, 0);
    BeginPromptMemoryReturn();
    EndPromptMemoryReturn();
    EXPECT_EQ(ReturnDelay(), prompt);
    EndPromptMemoryReturn();
    EXPECT_EQ(ReturnDelay(), before);
}

TEST(ThreadMemory, ARunAheadLowersTheDelayWhileItRunsOnly)
{
    const bool enabled = COpenSpRunAhead::IsEnabled();
    COpenSpRunAhead::SetEnabled(true);
    const long before = ReturnDelay();
    COpenSpRunAhead::Begin();
    // A second begin of the same crawl's run ahead is no second scope.
    COpenSpRunAhead::Begin();
    EXPECT_LE(ReturnDelay(), before);
    COpenSpRunAhead::End();
    EXPECT_EQ(ReturnDelay(), before);
    COpenSpRunAhead::End();
    EXPECT_EQ(ReturnDelay(), before);
    COpenSpRunAhead::SetEnabled(enabled);
}

} // namespace
#endif
