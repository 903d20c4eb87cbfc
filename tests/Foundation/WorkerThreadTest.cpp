#include "Foundation/Threads/WorkerThread.h"
#include "Foundation/Threads/AsyncThread.h"
#include "Foundation/Error.h"
#include "Foundation/Threads/OperationQueue.h"
#include "Platform/AppHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

// A job whose work is a function given by the test.
template <class Base> class CTestJob : public Base
{
public:
    std::function<void(CTestJob&)> work = [](CTestJob&) {};
    std::atomic<int> runs{0};
    std::thread::id ranOn;
    std::string threadName;
    bool runningInside = false;

    using Base::SetPendingError;

protected:
    void ThreadProc() override
    {
        ranOn = std::this_thread::get_id();
        char name[16] = "";
        pthread_getname_np(pthread_self(), name, sizeof name);
        threadName = name;
        runningInside = this->IsRunning();
        ++runs;
        work(*this);
    }
};

using SyncJob = CTestJob<CWorkerThread>;
using AsyncJob = CTestJob<CAsyncThread>;

// Runs the call and returns the error it threw (null when none).
CError* Thrown(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (CError* error)
    {
        return error;
    }
    return nullptr;
}

TEST(WorkerThreadTest, RunsInPlaceWithTheRunningFlag)
{
    SyncJob job;
    job.RunThread();
    job.Wait();
    EXPECT_EQ(job.runs, 1);
    EXPECT_EQ(job.ranOn, std::this_thread::get_id());
    EXPECT_TRUE(job.runningInside);
    EXPECT_FALSE(job.IsRunning());
}

TEST(WorkerThreadTest, StoredErrorIsThrownOnceAndThenGone)
{
    SyncJob job;
    CError* stored = new CInternalError(__FILE__, __LINE__);
    job.work = [stored](SyncJob& self)
    {
        if (self.runs == 1)
            self.SetPendingError(stored);
    };
    CError* thrown = Thrown([&] { job.RunThread(); });
    EXPECT_EQ(thrown, stored);
    EXPECT_FALSE(job.HasPendingError());
    CError::Release(thrown);
    EXPECT_EQ(Thrown([&] { job.RunThread(); }), nullptr);
    EXPECT_EQ(job.runs, 2);
}

TEST(WorkerThreadTest, ErrorOfTheJobPassesStraightToTheCaller)
{
    SyncJob job;
    job.work = [](SyncJob&) { throw new CWarning(42, __FILE__, __LINE__); };
    CError* thrown = Thrown([&] { job.RunThread(); });
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->GetCode(), 42);
    CError::Release(thrown);
    EXPECT_FALSE(job.IsRunning());
    EXPECT_FALSE(job.HasPendingError());
}

TEST(WorkerThreadTest, PendingErrorNeverThrownIsReleasedWithTheWorker)
{
    // Under the sanitizers a leak here would be reported.
    SyncJob job;
    job.SetPendingError(new CInternalError(__FILE__, __LINE__));
    job.SetPendingError(new CInternalError(__FILE__, __LINE__));
    EXPECT_TRUE(job.HasPendingError());
}

class AsyncThreadTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(CAsyncThread::GetLiveCount(), 0); }
    void TearDown() override { EXPECT_EQ(CAsyncThread::GetLiveCount(), 0); }
};

TEST_F(AsyncThreadTest, RunsOnItsSlotsAsyncQueue)
{
    AsyncJob first;
    AsyncJob second;
    EXPECT_EQ(first.GetQueueSlot(), 0);
    EXPECT_EQ(second.GetQueueSlot(), 1);
    EXPECT_EQ(CAsyncThread::GetLiveCount(), 2);
    first.RunThread();
    second.RunThread();
    first.Wait();
    second.Wait();
    EXPECT_EQ(first.runs, 1);
    EXPECT_NE(first.ranOn, std::this_thread::get_id());
    EXPECT_EQ(first.threadName, "Async Queue");
    EXPECT_EQ(second.runs, 1);
    EXPECT_FALSE(first.IsRunning());
    ASSERT_NE(CAsyncThread::GetQueue(0), nullptr);
    EXPECT_EQ(CAsyncThread::GetQueue(0)->GetName(), kAsyncQueueName);
    EXPECT_NE(CAsyncThread::GetQueue(0), CAsyncThread::GetQueue(1));
}

TEST_F(AsyncThreadTest, WorkersBuiltAfterOthersWentShareTheirSlot)
{
    auto first = std::make_unique<AsyncJob>();
    auto second = std::make_unique<AsyncJob>();
    first.reset();
    // One worker alive: the next one takes slot 1, which second holds.
    AsyncJob third;
    EXPECT_EQ(third.GetQueueSlot(), second->GetQueueSlot());

    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    second->work = [gate](AsyncJob&) { gate.wait(); };
    second->RunThread();
    third.RunThread();
    // Wait on third also waits for second's job on the shared queue.
    auto waiting = std::async(std::launch::async, [&] { third.Wait(); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    release.set_value();
    waiting.get();
    EXPECT_EQ(second->runs, 1);
    EXPECT_EQ(third.runs, 1);
}

TEST_F(AsyncThreadTest, ThirtyLiveWorkersAreRefusedUntilOneGoes)
{
    std::vector<std::unique_ptr<AsyncJob>> workers;
    for (int i = 0; i < 30; ++i)
        workers.push_back(std::make_unique<AsyncJob>());
    for (const auto& worker : {workers.front().get(), workers.back().get()})
    {
        CError* thrown = Thrown([&] { worker->RunThread(); });
        EXPECT_EQ(thrown, CMemFullError::GetSafeError());
        ASSERT_NE(thrown, nullptr);
        EXPECT_EQ(thrown->GetCode(), kErrMemFull);
        CError::Release(thrown); // the static error survives this
        worker->Wait();
        EXPECT_EQ(worker->runs, 0);
    }
    // A 31st worker has no queue and is refused too.
    {
        AsyncJob extra;
        EXPECT_EQ(extra.GetQueueSlot(), 30);
        EXPECT_EQ(CAsyncThread::GetQueue(30), nullptr);
        EXPECT_EQ(Thrown([&] { extra.RunThread(); }), CMemFullError::GetSafeError());
    }
    workers.pop_back();
    EXPECT_EQ(Thrown([&] { workers.front()->RunThread(); }), nullptr);
    workers.front()->Wait();
    EXPECT_EQ(workers.front()->runs, 1);
}

TEST_F(AsyncThreadTest, JobErrorIsRethrownToItsOwnerOnce)
{
    AsyncJob job;
    CError* failure = nullptr;
    job.work = [&failure](AsyncJob& self)
    {
        if (self.runs == 1)
            throw failure = new CReadError(L"/x", 5, __FILE__, __LINE__);
    };
    // The failing run itself throws nothing to its owner.
    EXPECT_EQ(Thrown([&] { job.RunThread(); }), nullptr);
    job.Wait();
    EXPECT_TRUE(job.HasPendingError());

    // The next run is queued and then throws the stored error.
    CError* thrown = Thrown([&] { job.RunThread(); });
    EXPECT_EQ(thrown, failure);
    CError::Release(thrown);
    job.Wait();
    EXPECT_EQ(job.runs, 2);
    EXPECT_FALSE(job.HasPendingError());
    EXPECT_FALSE(job.IsRunning());

    // Nothing is left to throw a second time.
    EXPECT_EQ(Thrown([&] { job.RunThread(); }), nullptr);
    job.Wait();
    EXPECT_EQ(job.runs, 3);
}

TEST_F(AsyncThreadTest, OtherExceptionsBecomeInternalErrors)
{
    const std::vector<std::function<void()>> throwers = {
        [] { throw std::runtime_error("broken"); },
        [] { throw 0xE000D; },
    };
    for (const auto& thrower : throwers)
    {
        AsyncJob job;
        job.work = [&](AsyncJob& self)
        {
            if (self.runs == 1)
                thrower();
        };
        job.RunThread();
        job.Wait();
        CError* thrown = Thrown([&] { job.RunThread(); });
        ASSERT_NE(thrown, nullptr);
        EXPECT_NE(dynamic_cast<CInternalError*>(thrown), nullptr);
        EXPECT_EQ(thrown->GetCode(), kErrInternal);
        CError::Release(thrown);
        job.Wait();
    }
}

class WaitWhilePausedTest : public ::testing::Test
{
protected:
    void TearDown() override { CrawlerHostState.store(kHostUninitialised); }
};

TEST_F(WaitWhilePausedTest, ReturnsAtOnceUnlessPaused)
{
    for (const int32_t state : {kHostIdle, kHostMapping, kHostCancelRequested, kHostTerminating, kHostBusy})
    {
        CrawlerHostState.store(state);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(WaitWhilePaused(), state);
        // Not one pause step was slept.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    }
}

TEST_F(WaitWhilePausedTest, WaitsWhilePausedAndGoesOnWhenResumed)
{
    CrawlerHostState.store(kHostPaused);
    std::atomic<bool> returned{false};
    auto loop = std::async(std::launch::async,
                           [&]
                           {
                               const int32_t state = WaitWhilePaused();
                               returned = true;
                               return state;
                           });
    // Paused across more than one step.
    EXPECT_EQ(loop.wait_for(std::chrono::milliseconds(1700)), std::future_status::timeout);
    EXPECT_FALSE(returned);
    AppResumeScan();
    EXPECT_EQ(loop.get(), kHostMapping);
}

} // namespace
