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
    std::lock_guard hold(m_mutex);
    m_pending.push_back(std::move(operation));
    ++m_unfinished;
    if (m_pending.size() > m_idle)
    {
        m_threads.emplace_back([this] { Work(); });
        // Thread names are limited to 15 bytes.
        pthread_setname_np(m_threads.back().native_handle(), m_name.substr(0, 15).c_str());
    }
    else
        m_workReady.notify_one();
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
    for (;;)
    {
        ++m_idle;
        m_workReady.wait(hold, [this] { return m_stopping || !m_pending.empty(); });
        --m_idle;
        if (m_pending.empty())
            return;
        std::function<void()> operation = std::move(m_pending.front());
        m_pending.pop_front();
        hold.unlock();
        operation();
        operation = nullptr;
        hold.lock();
        if (--m_unfinished == 0)
            m_allDone.notify_all();
    }
}
