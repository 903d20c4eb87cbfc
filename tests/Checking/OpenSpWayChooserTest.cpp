#include "Checking/OpenSpWayChooser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

namespace
{

using Way = COpenSpWayChooser::Way;
using std::chrono::milliseconds;

// Runs the chooser for the given number of runs, each way taking the time
// given; counts the runs each way.
std::map<Way, int> RunChooser(COpenSpWayChooser& chooser, int runs, milliseconds thread, milliseconds server)
{
    std::map<Way, int> taken;
    for (int i = 0; i < runs; ++i)
    {
        const Way way = chooser.Next();
        ++taken[way];
        chooser.Ran(way, way == Way::Thread ? thread : server);
    }
    return taken;
}

TEST(OpenSpWayChooser, AlternatesUntilEachWayIsTimedThenTakesTheFasterAndTriesTheOtherNowAndThen)
{
    struct Case
    {
        std::string name;
        milliseconds thread;
        milliseconds server;
        Way faster;
        uint64_t otherEvery;
    };
    const Case cases[] = {
        {"a fork costing more than the definition's reading", milliseconds(5), milliseconds(9), Way::Thread,
         COpenSpWayChooser::kTryOtherEvery},
        {"a fork costing far more", milliseconds(5), milliseconds(30), Way::Thread,
         COpenSpWayChooser::kTryFarSlowerEvery},
        {"a fork costing less", milliseconds(5), milliseconds(3), Way::Server,
         COpenSpWayChooser::kTryOtherEvery},
        {"a fork costing far less", milliseconds(5), milliseconds(2), Way::Server,
         COpenSpWayChooser::kTryFarSlowerEvery},
    };
    constexpr int kWarmUp = 2 * (COpenSpWayChooser::kTimedRuns + 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        COpenSpWayChooser chooser;
        // The server first, then each way in turn.
        EXPECT_EQ(chooser.Next(), Way::Server);
        const std::map<Way, int> warm = RunChooser(chooser, kWarmUp, c.thread, c.server);
        EXPECT_EQ(warm.at(Way::Thread), kWarmUp / 2);
        EXPECT_EQ(warm.at(Way::Server), kWarmUp / 2);
        const int runs = 2 * static_cast<int>(COpenSpWayChooser::kTryFarSlowerEvery);
        const std::map<Way, int> after = RunChooser(chooser, runs, c.thread, c.server);
        const Way slower = c.faster == Way::Thread ? Way::Server : Way::Thread;
        const int others = runs / static_cast<int>(c.otherEvery);
        EXPECT_EQ(after.at(slower), others);
        EXPECT_EQ(after.at(c.faster), runs - others);
    }
}

TEST(OpenSpWayChooser, LeavesOutEachWaysFirstRunAndFollowsAChange)
{
    COpenSpWayChooser chooser;
    // A slow first run each way (a server's start, a catalog's first
    // reading) does not count.
    for (int i = 0; i < 2 * static_cast<int>(COpenSpWayChooser::kTimedRuns + 1); ++i)
    {
        const Way way = chooser.Next();
        const bool first = i < 2;
        chooser.Ran(way, first && way == Way::Server
                             ? milliseconds(500)
                             : (way == Way::Server ? milliseconds(2) : milliseconds(5)));
    }
    EXPECT_EQ(chooser.Next(), Way::Server);
    // The server slows (the machine's forks grow costly): the runs the
    // other way now and then see the thread is faster.
    const std::map<Way, int> later = RunChooser(
        chooser, 20 * static_cast<int>(COpenSpWayChooser::kTryOtherEvery), milliseconds(5), milliseconds(20));
    EXPECT_GT(later.at(Way::Thread), later.at(Way::Server));
    EXPECT_EQ(chooser.Next(), Way::Thread);
}

} // namespace
