/*
 * Posted objects go into a bounded deque, and one thread, started by the first post, pops and
 * destroys them. m_lock guards the deque and the stop flag, and m_changed signals a change in
 * either. Objects are destroyed with the lock free, so a slow destructor does not block Post.
 */
#include "Foundation/Threads/BackgroundRelease.h"

#include <system_error>
#include <utility>

CBackgroundRelease::CBackgroundRelease(size_t mostWaiting) : m_mostWaiting(mostWaiting) {}

CBackgroundRelease::~CBackgroundRelease()
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // Left when the thread could not be started.
    m_waiting.clear();
}

void CBackgroundRelease::Post(std::unique_ptr<CHeld> held)
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        // With a limit of 2, two objects can wait while Work destroys a third, already popped; a
        // fourth is destroyed by its poster.
        if (!m_stopping && m_waiting.size() < m_mostWaiting)
        {
            if (!m_thread.joinable())
            {
                try
                {
                    m_thread = std::thread([this] { Work(); });
                }
                catch (const std::system_error&)
                {
                    // No thread to be had: the caller releases it.
                    m_stopping = true;
                }
            }
            if (m_thread.joinable())
            {
                m_waiting.push_back(std::move(held));
                m_changed.notify_one();
                return;
            }
        }
    }
    held.reset();
}

void CBackgroundRelease::Work()
{
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;)
    {
        m_changed.wait(hold, [this] { return m_stopping || !m_waiting.empty(); });
        // Tests the deque rather than m_stopping, so objects still waiting at shutdown are
        // destroyed first.
        if (m_waiting.empty())
            break;
        std::unique_ptr<CHeld> next = std::move(m_waiting.front());
        m_waiting.pop_front();
        hold.unlock();
        next.reset();
        hold.lock();
    }
}
