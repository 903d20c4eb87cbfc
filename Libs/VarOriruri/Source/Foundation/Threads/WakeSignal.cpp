/*
 * Pairs a counter with a condition variable: Notify moves the count on and wakes every waiter, and
 * WaitPast sleeps only while the count still equals the one its caller read earlier.
 */
#include "Foundation/Threads/WakeSignal.h"

uint64_t CWakeSignal::GetCount() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_count;
}

void CWakeSignal::Notify()
{
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        ++m_count;
    }
    m_changed.notify_all();
}

void CWakeSignal::WaitPast(uint64_t seen, std::chrono::milliseconds longest) const
{
    std::unique_lock<std::mutex> hold(m_mutex);
    // The predicate is tested before sleeping, so a Notify that came after GetCount returns at
    // once.
    m_changed.wait_for(hold, longest, [&] { return m_count != seen; });
}

CWakeSignal& CrawlWakeSignal()
{
    // Never destroyed: threads may still notify while the process exits.
    static CWakeSignal* const signal = new CWakeSignal;
    return *signal;
}
