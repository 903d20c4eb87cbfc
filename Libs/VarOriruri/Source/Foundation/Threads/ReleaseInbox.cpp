/*
 * Objects wait in a locked deque until Drain destroys them, one by one, on the thread that calls
 * it. A thread-local pointer holds the current inbox; CScope swaps one in and later restores the
 * former, so scopes must end in reverse order on their own thread.
 */
#include "Foundation/Threads/ReleaseInbox.h"

#include <utility>

namespace
{
thread_local std::shared_ptr<CReleaseInbox> t_current;
} // namespace

CReleaseInbox::CReleaseInbox(std::function<void()> wake, size_t mostWaiting)
    : m_wake(std::move(wake)), m_mostWaiting(mostWaiting)
{
}

CReleaseInbox::~CReleaseInbox() = default;

void CReleaseInbox::Drain()
{
    for (;;)
    {
        std::unique_ptr<CHeld> next;
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            if (m_waiting.empty())
                return;
            next = std::move(m_waiting.front());
            m_waiting.pop_front();
            m_count.store(m_waiting.size());
        }
        // Destroyed outside the lock: a release meanwhile does not wait.
        next.reset();
    }
}

bool CReleaseInbox::HasWaiting() const
{
    // Reads the count without the lock, so the answer may already be outdated.
    return m_count.load() != 0;
}

void CReleaseInbox::Close()
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_closed = true;
    }
    // Runs after the lock is freed, since Drain takes the same non-recursive mutex.
    Drain();
}

std::shared_ptr<CReleaseInbox> CReleaseInbox::Current()
{
    return t_current;
}

CReleaseInbox::CScope::CScope(std::shared_ptr<CReleaseInbox> inbox)
    : m_before(std::exchange(t_current, std::move(inbox)))
{
}

CReleaseInbox::CScope::~CScope()
{
    t_current = std::move(m_before);
}
