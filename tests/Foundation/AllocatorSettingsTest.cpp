#include <gtest/gtest.h>

#ifdef QUORV_JEMALLOC
#include <jemalloc/jemalloc.h>

#include <sys/types.h>

#include <cstdlib>

namespace
{

template <typename T> T Read(const char* name)
{
    T value{};
    size_t size = sizeof(value);
    EXPECT_EQ(mallctl(name, &value, &size, nullptr, 0), 0) << name;
    return value;
}

// The program's settings reach the allocator only when the program exports
// them under the allocator's name: a settings file left out of the link, or
// a symbol the loader cannot see, leaves every default in place silently.
TEST(AllocatorSettings, TheAllocatorRunsWithTheProgramsSettings)
{
    // An environment setting overrides ours; the test runs without one.
    if (const char* environment = std::getenv("MALLOC_CONF"); environment && *environment)
        GTEST_SKIP() << "MALLOC_CONF is set";
    EXPECT_EQ(Read<unsigned>("opt.narenas"), 1u);
    EXPECT_EQ(Read<size_t>("opt.tcache_max"), 4096u);
    EXPECT_TRUE(Read<bool>("opt.background_thread"));
    EXPECT_EQ(Read<ssize_t>("opt.dirty_decay_ms"), 100);
    EXPECT_EQ(Read<ssize_t>("opt.muzzy_decay_ms"), 0);
}

} // namespace
#endif
