// COperationQueue over std::thread.
#include "Foundation/Threads/OperationQueue.h"

#include <pthread.h>

COperationQueue::COperationQueue(std::string name) : m_name(std::move(name)) {}

COperationQueue::~COperationQueue()
{
    WaitUntilAllOperationsAreFinished();
    {
        std::lock_guard hold(m_mutex);
        m_stopping = true;
    }
    m_workReady.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void COperationQueue::AddOperation(std::function<void()> operation)
{
    std::vector<std::function<void()>> operations;
    operations.push_back(std::move(operation));
    AddOperations(std::move(operations));
}

void COperationQueue::AddOperations(std::vector<std::function<void()>> operations)
{
    bool wake = false;
    {
        std::lock_guard hold(m_mutex);
        wake = Queue(operations);
    }
    // Woken once the lock is free, so that the thread does not wake only to
    // wait for it while it keeps the caller from running.
    if (wake)
        m_workReady.notify_one();
}

bool COperationQueue::Queue(std::vector<std::function<void()>>& operations)
{
    for (std::function<void()>& operation : operations)
    {
        m_pending.push_back(std::move(operation));
        ++m_unfinished;
    }
    // The idle threads take what they can; a new thread for each of the rest.
    while (m_pending.size() > m_idle + m_starting)
    {
        m_threads.emplace_back([this] { Work(); });
        ++m_starting;
        // Thread names are limited to 15 bytes.
        pthread_setname_np(m_threads.back().native_handle(), m_name.substr(0, 15).c_str());
    }
    return m_idle > 0;
}

void COperationQueue::WaitUntilAllOperationsAreFinished()
{
    std::unique_lock hold(m_mutex);
    m_allDone.wait(hold, [this] { return m_unfinished == 0; });
}

size_t COperationQueue::GetOperationCount() const
{
    std::lock_guard hold(m_mutex);
    return m_unfinished;
}

void COperationQueue::Work()
{
    std::unique_lock hold(m_mutex);
    --m_starting;
    for (;;)
    {
        ++m_idle;
        m_workReady.wait(hold, [this] { return m_stopping || !m_pending.empty(); });
        --m_idle;
        if (m_pending.empty())
            return;
        std::function<void()> operation = std::move(m_pending.front());
        m_pending.pop_front();
        // The caller woke one thread: the next operation wakes the next.
        const bool wakeNext = !m_pending.empty() && m_idle > 0;
        hold.unlock();
        if (wakeNext)
            m_workReady.notify_one();
        operation();
        operation = nullptr;
        hold.lock();
        if (--m_unfinished == 0)
            m_allDone.notify_all();
    }
}
