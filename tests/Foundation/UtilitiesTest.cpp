#include "Foundation/Utilities.h"
#include "Platform/AppHost.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{

TEST(UtilitiesTest, TimeIsMillisecondsSince1970)
{
    using namespace std::chrono;
    const int64_t before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const int64_t now = GetTimeMs();
    const int64_t after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

TEST(UtilitiesTest, AdjustColourClampsEachChannel)
{
    struct Row
    {
        int32_t colour;
        int32_t amount;
        int32_t expected;
    };
    const Row rows[] = {
        {0xFFFFFF, 40, 0xFFFFFF}, {0x000000, -40, 0x000000},  {0x102030, 16, 0x203040},
        {0x10F005, 32, 0x30FF25}, {0x10F005, -32, 0x00D000},  {static_cast<int32_t>(0xAA102030), 0, 0x102030},
        {-1, 0, 0xFFFFFF},        {0x808080, 1000, 0xFFFFFF}, {0x808080, -1000, 0x000000},
    };
    for (const Row& row : rows)
        EXPECT_EQ(AdjustColour(row.colour, row.amount), row.expected)
            << std::hex << row.colour << " " << row.amount;
}

TEST(UtilitiesTest, HostTextsComeAsUtf8)
{
    EXPECT_EQ(LoadStringUtf8(50036), "Unvisited");
    EXPECT_EQ(LoadStringUtf8(50003), "Links Found: %d  Checked: %d  \n(about %s remaining)");
    EXPECT_EQ(LoadStringUtf8(1), "TODO");
}

TEST(UtilitiesTest, RangeCheckIsOff)
{
    EXPECT_TRUE(DebugCheck(256, 0));
    EXPECT_TRUE(DebugCheck(256, 100000));
    EXPECT_TRUE(DebugCheck(256, -1));
}

} // namespace
