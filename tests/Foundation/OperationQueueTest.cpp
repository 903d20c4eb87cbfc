// Operations added together all run at once, each on a thread of its own,
// whether the queue has to make the threads or wakes the ones it kept, and
// however many of them are idle.
#include "Foundation/Threads/OperationQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{

// Operations that each wait until all of them have started, so they finish
// only when every one of them runs on a thread of its own at the same time.
class CTogether
{
public:
    explicit CTogether(size_t count) : m_count(count) {}

    std::vector<std::function<void()>> Operations()
    {
        return std::vector<std::function<void()>>(m_count, [this] { Arrive(); });
    }

    // Whether every operation started before the wait gave up (a guard
    // against a hang, never reached when the queue works); giving up lets
    // the started ones end.
    bool AllStarted()
    {
        std::unique_lock hold(m_lock);
        if (m_changed.wait_for(hold, std::chrono::seconds(60),
                               [this] { return m_threads.size() == m_count; }))
            return true;
        m_gaveUp = true;
        m_changed.notify_all();
        return false;
    }

    size_t CountThreads()
    {
        std::lock_guard hold(m_lock);
        return m_threads.size();
    }

private:
    void Arrive()
    {
        std::unique_lock hold(m_lock);
        m_threads.insert(std::this_thread::get_id());
        m_changed.notify_all();
        m_changed.wait(hold, [this] { return m_gaveUp || m_threads.size() >= m_count; });
    }

    const size_t m_count;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::set<std::thread::id> m_threads;
    bool m_gaveUp = false;
};

TEST(OperationQueue, OperationsAddedTogetherRunAtOnceOnThreadsMadeOrWoken)
{
    COperationQueue queue("Together");
    // Batches that find no thread, all threads idle, fewer idle than they
    // need, and one operation added on its own.
    for (const size_t count : {4u, 4u, 6u, 2u, 1u})
    {
        CTogether together(count);
        if (count == 1)
            queue.AddOperation(together.Operations().front());
        else
            queue.AddOperations(together.Operations());
        EXPECT_TRUE(together.AllStarted())
            << count << " operations: " << together.CountThreads() << " started";
        queue.WaitUntilAllOperationsAreFinished();
        EXPECT_EQ(together.CountThreads(), count);
        EXPECT_EQ(queue.GetOperationCount(), 0u);
    }
}

TEST(OperationQueue, SeparateAdditionsWhileThreadsWakeStillRunAtOnce)
{
    COperationQueue queue("Separate");
    for (int round = 0; round < 50; ++round)
    {
        CTogether together(3);
        for (std::function<void()>& operation : together.Operations())
            queue.AddOperation(std::move(operation));
        const bool allStarted = together.AllStarted();
        queue.WaitUntilAllOperationsAreFinished();
        ASSERT_TRUE(allStarted) << "round " << round;
    }
}

} // namespace
