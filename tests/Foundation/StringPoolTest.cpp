#include "Foundation/Text/StringPool.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{

using LockedPool = CStringPool<utfstring, CThreadLock>;
using UnlockedPool = CStringPool<utfstring, CNoLock>;

template <class Pool> class StringPoolTest : public ::testing::Test
{
protected:
    Pool m_pool;
};

using PoolKinds = ::testing::Types<LockedPool, UnlockedPool>;
TYPED_TEST_SUITE(StringPoolTest, PoolKinds);

TYPED_TEST(StringPoolTest, EntriesAreCountedAndKeptAtZero)
{
    auto& pool = this->m_pool;
    const auto first = pool.Intern("abc");
    const auto second = pool.Intern("abc");
    EXPECT_EQ(first, second);
    EXPECT_EQ(*first, "abc");
    EXPECT_EQ(pool.GetRefCount(first), 2);
    pool.Release(first);
    EXPECT_EQ(pool.GetRefCount(first), 1);
    pool.Release(second);
    EXPECT_EQ(pool.GetRefCount(first), 0);
    EXPECT_EQ(pool.GetEntryCount(), 1u);
    const int64_t bytes = pool.GetByteCount();
    EXPECT_EQ(pool.Intern("abc"), first);
    EXPECT_EQ(pool.GetRefCount(first), 1);
    EXPECT_EQ(pool.GetByteCount(), bytes);
    // Different texts, including ones that differ only in case or by a
    // zero byte, are different entries.
    EXPECT_NE(pool.Intern("ABC"), first);
    EXPECT_NE(pool.Intern(std::string_view("abc\0", 4)), first);
    EXPECT_EQ(pool.GetEntryCount(), 3u);
}

TYPED_TEST(StringPoolTest, ByteEstimateGrowsByEntrySize)
{
    auto& pool = this->m_pool;
    struct Row
    {
        size_t length;
        int64_t bytes;
    };
    const Row rows[] = {{1, 78},       {22, 78},      {23, 55 + 32},  {30, 55 + 32},
                        {31, 55 + 32}, {32, 55 + 48}, {100, 55 + 112}};
    for (const Row& row : rows)
    {
        const int64_t before = pool.GetByteCount();
        pool.Intern(std::string(row.length, 'q'));
        EXPECT_EQ(pool.GetByteCount() - before, row.bytes) << row.length;
        // A second intern of the same text costs nothing, a release gives
        // nothing back.
        const auto handle = pool.Intern(std::string(row.length, 'q'));
        pool.Release(handle);
        pool.Release(handle);
        EXPECT_EQ(pool.GetByteCount() - before, row.bytes) << row.length;
    }
}

TYPED_TEST(StringPoolTest, EmptyTextsAreTheSharedEmptyString)
{
    auto& pool = this->m_pool;
    auto handle = pool.Empty();
    EXPECT_EQ(*handle, "");
    const struct
    {
        const char* text;
        ptrdiff_t length;
    } empties[] = {{"", -1}, {"abc", 0}, {"\0abc", 4}, {nullptr, -1}};
    for (const auto& empty : empties)
    {
        EXPECT_EQ(pool.Assign(handle, empty.text, empty.length), pool.Empty());
        EXPECT_EQ(handle, pool.Empty());
    }
    EXPECT_EQ(pool.GetEntryCount(), 0u);
    EXPECT_EQ(pool.GetByteCount(), 0);
    pool.Release(pool.Empty());
    EXPECT_EQ(pool.GetRefCount(pool.Empty()), 0);
}

TYPED_TEST(StringPoolTest, AssignMovesAReferenceFromTheOldEntryToTheNew)
{
    auto& pool = this->m_pool;
    auto handle = pool.Empty();
    const auto html = pool.Assign(handle, "text/html");
    EXPECT_EQ(*handle, "text/html");
    EXPECT_EQ(pool.GetRefCount(html), 1);
    // A length takes that many bytes, zero bytes included.
    const auto css = pool.Assign(handle, "text/css; charset", 8);
    EXPECT_EQ(*handle, "text/css");
    EXPECT_EQ(pool.GetRefCount(html), 0);
    EXPECT_EQ(pool.GetRefCount(css), 1);
    // Assigning the text the handle holds keeps one reference.
    pool.Assign(handle, "text/css");
    EXPECT_EQ(handle, css);
    EXPECT_EQ(pool.GetRefCount(css), 1);
    pool.Assign(handle, "");
    EXPECT_EQ(pool.GetRefCount(css), 0);
}

TYPED_TEST(StringPoolTest, CopyingAHandleSharesItsEntry)
{
    auto& pool = this->m_pool;
    auto source = pool.Empty();
    auto target = pool.Empty();
    pool.Assign(source, "charset");
    pool.Assign(target, "old");
    const auto old = target;
    pool.Copy(target, source);
    EXPECT_EQ(target, source);
    EXPECT_EQ(pool.GetRefCount(source), 2);
    EXPECT_EQ(pool.GetRefCount(old), 0);
    // Onto itself and empty onto empty change nothing.
    pool.Copy(target, target);
    EXPECT_EQ(pool.GetRefCount(source), 2);
    auto empty = pool.Empty();
    pool.Copy(empty, pool.Empty());
    EXPECT_EQ(empty, pool.Empty());
    pool.Copy(target, pool.Empty());
    EXPECT_EQ(target, pool.Empty());
    EXPECT_EQ(pool.GetRefCount(source), 1);
}

// A release or copy reaches a handle's entry through the handle itself; a
// handle of another pool (of either kind) or another pool's empty string is
// none of this pool's, and its own pool's count stays as it was.
TYPED_TEST(StringPoolTest, AHandleOfAnotherPoolIsNotThisPools)
{
    auto& pool = this->m_pool;
    LockedPool otherLocked;
    UnlockedPool otherUnlocked;
    const auto lockedHandle = otherLocked.Intern("shared text");
    const auto unlockedHandle = otherUnlocked.Intern("shared text");
    const auto own = pool.Intern("shared text");
    for (const auto foreign : {lockedHandle, unlockedHandle, otherLocked.Empty(), otherUnlocked.Empty()})
    {
        EXPECT_EQ(pool.GetRefCount(foreign), 0);
        pool.Release(foreign);
        auto target = own;
        pool.Copy(target, foreign);
        EXPECT_EQ(target, pool.Empty()) << "a foreign source copies as the empty string";
        // The copy took the target's reference away; give it back.
        pool.Copy(target, own);
    }
    EXPECT_EQ(pool.GetRefCount(own), 1);
    EXPECT_EQ(otherLocked.GetRefCount(lockedHandle), 1);
    EXPECT_EQ(otherUnlocked.GetRefCount(unlockedHandle), 1);
    // Many texts keep their own entries as the set grows and rehashes.
    std::vector<typename TypeParam::Handle> handles;
    for (int i = 0; i < 5000; ++i)
        handles.push_back(pool.Intern("text " + std::to_string(i)));
    for (int i = 0; i < 5000; ++i)
    {
        EXPECT_EQ(*handles[i], "text " + std::to_string(i));
        pool.Release(handles[i]);
        ASSERT_EQ(pool.GetRefCount(handles[i]), 0) << i;
    }
}

TEST(StringPoolThreadsTest, CountsAndBytesStayExactUnderEightThreads)
{
    // Every thread interns the same 200 texts (half short, half long) and
    // keeps a handle on each through Assign, then lets half of them go.
    constexpr int kThreads = 8;
    constexpr int kTexts = 200;
    constexpr int kRounds = 50;
    LockedPool pool;
    auto text = [](int i) { return (i % 2 ? std::string(40, 'L') : std::string("s")) + std::to_string(i); };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&]
            {
                std::vector<LockedPool::Handle> handles(kTexts, pool.Empty());
                for (int round = 0; round < kRounds; ++round)
                    for (int i = 0; i < kTexts; ++i)
                        pool.Assign(handles[i], text(i).c_str());
                for (int i = 0; i < kTexts; i += 2)
                    pool.Release(handles[i]);
            });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(pool.GetEntryCount(), static_cast<size_t>(kTexts));
    int64_t bytes = 0;
    for (int i = 0; i < kTexts; ++i)
    {
        bytes += PoolEntryBytes(text(i).size());
        const auto handle = pool.Intern(text(i));
        EXPECT_EQ(pool.GetRefCount(handle), (i % 2 ? kThreads : 0) + 1) << i;
    }
    EXPECT_EQ(pool.GetByteCount(), bytes);
}

TEST(SharedStringPoolTest, GlobalPoolsAreDistinctAndCopyGoesThroughTheSharedOne)
{
    SharedPool& shared = SharedStringPool();
    EXPECT_EQ(&shared, &SharedStringPool());
    EXPECT_NE(static_cast<const void*>(shared.Empty()),
              static_cast<const void*>(StyleSheetStringPool().Empty()));
    PooledString source = shared.Empty();
    PooledString target = shared.Empty();
    shared.Assign(source, "shared-pool-test-text");
    AssignPooledString(target, source);
    EXPECT_EQ(target, source);
    EXPECT_EQ(shared.GetRefCount(source), 2);
    shared.Release(source);
    shared.Release(target);
    EXPECT_EQ(shared.GetRefCount(source), 0);
}

TEST(PoolHashTest, IsDjb2OverUnsignedBytes)
{
    EXPECT_EQ(PoolHash(""), 5381u);
    EXPECT_EQ(PoolHash("a"), 5381u * 33 + 'a');
    EXPECT_EQ(PoolHash("\xff"), 5381u * 33 + 255);
}

} // namespace
