#include "Foundation/Threads/ThreadCriticalSection.h"
#include "Platform/WinPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <new>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

TEST(ThreadCriticalSection, IsRecursiveAndRecordsOwnerAndCount)
{
    CThreadCriticalSection lock;
    ASSERT_TRUE(lock.IsInitialised());
    EXPECT_EQ(lock.GetBuildError(), 0);
    EXPECT_EQ(lock.GetOwner(), 0u);

    lock.Lock();
    lock.Lock();
    lock.Unlock();
    EXPECT_EQ(lock.GetCount(), 1);
    EXPECT_EQ(lock.GetOwner(), GetThreadId());

    // Still held: another thread has to wait until the last Unlock.
    std::atomic<bool> entered{false};
    auto other = std::async(std::launch::async,
                            [&]
                            {
                                lock.Lock();
                                entered = true;
                                const uint64_t owner = lock.GetOwner();
                                lock.Unlock();
                                return owner;
                            });
    EXPECT_EQ(other.wait_for(50ms), std::future_status::timeout);
    EXPECT_FALSE(entered);
    lock.Unlock();
    EXPECT_NE(other.get(), GetThreadId());
    EXPECT_TRUE(entered);
    EXPECT_EQ(lock.GetCount(), 0);
    EXPECT_EQ(lock.GetOwner(), 0u);
}

TEST(ThreadCriticalSection, UnlockByAThreadThatDoesNotHoldItChangesNothing)
{
    CThreadCriticalSection lock;
    lock.Lock();
    std::thread([&] { lock.Unlock(); }).join();
    EXPECT_EQ(lock.GetCount(), 1);
    EXPECT_EQ(lock.GetOwner(), GetThreadId());
    lock.Unlock();
    lock.Unlock(); // one too many: ignored
    EXPECT_EQ(lock.GetCount(), 0);
}

namespace
{

// A static lock used before its constructor has run is all zero bytes, vtable
// pointer included; the sanitizer's type check would object to the call
// itself, which is the situation under test.
__attribute__((no_sanitize("vptr"))) void LockUnbuilt(CThreadCriticalSection* lock)
{
    lock->Lock();
}

__attribute__((no_sanitize("vptr"))) void UnlockUnbuilt(CThreadCriticalSection* lock)
{
    lock->Unlock();
}

} // namespace

TEST(ThreadCriticalSection, NeverBuiltLockDoesNothing)
{
    alignas(CThreadCriticalSection) unsigned char storage[sizeof(CThreadCriticalSection)];
    std::memset(storage, 0, sizeof storage);
    auto* lock = std::launder(reinterpret_cast<CThreadCriticalSection*>(storage));
    LockUnbuilt(lock);
    // It guards nothing: another thread gets through at once.
    auto other = std::async(std::launch::async, [&] { LockUnbuilt(lock); });
    EXPECT_EQ(other.wait_for(5s), std::future_status::ready);
    UnlockUnbuilt(lock);
    EXPECT_TRUE(std::all_of(storage + sizeof(void*), storage + sizeof storage,
                            [](unsigned char b) { return b == 0; }));
}

TEST(ThreadCriticalSection, ExcludesOtherThreads)
{
    CThreadCriticalSection lock;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    CCriticalSectionLock hold(lock);
                    CCriticalSectionLock again(lock);
                    ++counter;
                }
            });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 8 * 20000);
    EXPECT_EQ(lock.GetCount(), 0);
}
