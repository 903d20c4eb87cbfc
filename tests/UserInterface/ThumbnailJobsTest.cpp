// The order in which the renderer takes thumbnails, what a claim gets, and
// the bounds on those nobody claims. A result is a text naming the work.
#include "Rendering/ThumbnailJobs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{

using Jobs = CThumbnailJobs<std::string>;

// The addresses of the next n works, each finished with its address as result.
std::vector<std::string> RenderNext(Jobs& jobs, int n)
{
    std::vector<std::string> order;
    for (int i = 0; i < n; ++i)
        if (const std::optional<Jobs::Work> work = jobs.Next())
        {
            order.push_back(work->address);
            jobs.Finished(work->id, "image of " + work->address);
        }
    return order;
}

TEST(ThumbnailJobs, StartedOnesRenderInOrderBehindClaimedOnes)
{
    Jobs jobs(8, 8);
    for (const char* address : {"a", "b", "c"})
        jobs.Start(address, 10, 10);
    std::vector<std::string> delivered;
    jobs.Claim("c", 10, 10, [&](std::string image) { delivered.push_back(image); });
    jobs.Claim("d", 10, 10, [&](std::string image) { delivered.push_back(image); });
    EXPECT_EQ(RenderNext(jobs, 5), (std::vector<std::string>{"c", "d", "a", "b"}));
    EXPECT_EQ(delivered, (std::vector<std::string>{"image of c", "image of d"}));
    EXPECT_FALSE(jobs.Next());
}

TEST(ThumbnailJobs, AClaimTakesAFinishedOrRunningRenderingOnce)
{
    Jobs jobs(8, 8);
    jobs.Start("a", 10, 10);
    jobs.Start("a", 10, 10); // already waiting: not twice
    const std::optional<Jobs::Work> work = jobs.Next();
    ASSERT_TRUE(work);
    jobs.Start("a", 10, 10); // being rendered: not again
    EXPECT_FALSE(jobs.Next());
    std::optional<std::string> delivered;
    jobs.Claim("a", 10, 10, [&](std::string image) { delivered = image; });
    EXPECT_FALSE(delivered);
    jobs.Finished(work->id, "pixels");
    EXPECT_EQ(delivered, "pixels");
    EXPECT_EQ(jobs.Size(), 0u);

    // Finished before the claim: delivered at once, and only to one claim.
    jobs.Start("b", 10, 10);
    EXPECT_EQ(RenderNext(jobs, 1), std::vector<std::string>{"b"});
    delivered.reset();
    jobs.Claim("b", 10, 10, [&](std::string image) { delivered = image; });
    EXPECT_EQ(delivered, "image of b");
    delivered.reset();
    jobs.Claim("b", 10, 10, [&](std::string image) { delivered = image; });
    EXPECT_FALSE(delivered);
    EXPECT_EQ(RenderNext(jobs, 1), std::vector<std::string>{"b"});
    EXPECT_EQ(delivered, "image of b");
}

TEST(ThumbnailJobs, AnotherSizeOrAStaleRenderingIsMadeAgain)
{
    Jobs jobs(8, 8);
    jobs.Start("a", 10, 10);
    EXPECT_EQ(RenderNext(jobs, 1), std::vector<std::string>{"a"});
    // The size changed: the claim renders its own.
    std::optional<std::string> delivered;
    jobs.Claim("a", 20, 15, [&](std::string image) { delivered = image; });
    EXPECT_FALSE(delivered);
    const std::optional<Jobs::Work> work = jobs.Next();
    ASSERT_TRUE(work);
    EXPECT_EQ(work->width, 20);
    EXPECT_EQ(work->height, 15);
    jobs.Finished(work->id, "big");
    EXPECT_EQ(delivered, "big");
    // Started again (the page was downloaded again): the kept one is stale.
    jobs.Start("a", 10, 10);
    EXPECT_EQ(RenderNext(jobs, 1), std::vector<std::string>{"a"});
}

TEST(ThumbnailJobs, UnclaimedOnesAreBoundedAndDroppedOldestFirst)
{
    Jobs jobs(2, 1);
    for (const char* address : {"a", "b", "c"})
        jobs.Start(address, 10, 10);
    // Only two wait: the third is rendered when claimed.
    EXPECT_EQ(RenderNext(jobs, 3), (std::vector<std::string>{"a", "b"}));
    // One finished is kept: b's, the newer.
    std::optional<std::string> delivered;
    jobs.Claim("b", 10, 10, [&](std::string image) { delivered = image; });
    EXPECT_EQ(delivered, "image of b");
    EXPECT_EQ(jobs.Size(), 0u);

    // The end of a crawl drops what nobody claimed, a rendering under way
    // included; a claimed one goes on.
    jobs.Start("d", 10, 10);
    jobs.Start("e", 10, 10);
    const std::optional<Jobs::Work> running = jobs.Next();
    ASSERT_TRUE(running);
    delivered.reset();
    jobs.Claim("f", 10, 10, [&](std::string image) { delivered = image; });
    jobs.DropUnclaimed();
    EXPECT_EQ(jobs.Size(), 1u);
    jobs.Finished(running->id, "late");
    EXPECT_EQ(RenderNext(jobs, 3), std::vector<std::string>{"f"});
    EXPECT_EQ(delivered, "image of f");
}

} // namespace
