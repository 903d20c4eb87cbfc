// What a thread hands back to an inbox is destroyed where its owner drains
// or closes it, never where it was released; a full or closed inbox leaves
// the object with the caller.
#include "Foundation/Threads/ReleaseInbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{

// Notes the thread it is destroyed on.
struct CNoted
{
    explicit CNoted(std::vector<std::thread::id>& endedOn) : m_endedOn(endedOn) {}
    ~CNoted() { m_endedOn.push_back(std::this_thread::get_id()); }
    std::vector<std::thread::id>& m_endedOn;
};

TEST(ReleaseInbox, TheOwnerDestroysWhatWaitsAndAFullOrClosedInboxLeavesItWithTheCaller)
{
    std::vector<std::thread::id> endedOn;
    int wakes = 0;
    CReleaseInbox inbox([&wakes] { ++wakes; }, 2);
    EXPECT_FALSE(inbox.HasWaiting());

    // Released on other threads; the third finds the inbox full.
    bool taken[3] = {};
    std::unique_ptr<CNoted> left;
    std::thread(
        [&]
        {
            for (bool& each : taken)
            {
                auto object = std::make_unique<CNoted>(endedOn);
                each = inbox.Release(object);
                if (!each)
                    left = std::move(object);
            }
        })
        .join();
    EXPECT_TRUE(taken[0]);
    EXPECT_TRUE(taken[1]);
    EXPECT_FALSE(taken[2]);
    ASSERT_NE(left, nullptr) << "left with the caller";
    EXPECT_EQ(wakes, 2);
    EXPECT_TRUE(inbox.HasWaiting());
    EXPECT_TRUE(endedOn.empty());

    inbox.Drain();
    EXPECT_FALSE(inbox.HasWaiting());
    EXPECT_EQ(endedOn, (std::vector<std::thread::id>(2, std::this_thread::get_id())));

    auto waiting = std::make_unique<CNoted>(endedOn);
    ASSERT_TRUE(inbox.Release(waiting));
    inbox.Close();
    EXPECT_EQ(endedOn.size(), 3u) << "the close destroys what waited";
    EXPECT_FALSE(inbox.Release(left));
    EXPECT_NE(left, nullptr);
    EXPECT_EQ(wakes, 3) << "no wake once closed";
}

TEST(ReleaseInbox, AScopeMakesItsInboxItsThreadsCurrentOneUntilItEnds)
{
    EXPECT_EQ(CReleaseInbox::Current(), nullptr);
    const auto outer = std::make_shared<CReleaseInbox>([] {}, 1);
    const auto inner = std::make_shared<CReleaseInbox>([] {}, 1);
    {
        const CReleaseInbox::CScope first(outer);
        EXPECT_EQ(CReleaseInbox::Current(), outer);
        std::thread([] { EXPECT_EQ(CReleaseInbox::Current(), nullptr) << "another thread's own"; }).join();
        {
            const CReleaseInbox::CScope second(inner);
            EXPECT_EQ(CReleaseInbox::Current(), inner);
        }
        EXPECT_EQ(CReleaseInbox::Current(), outer);
    }
    EXPECT_EQ(CReleaseInbox::Current(), nullptr);
}

} // namespace
