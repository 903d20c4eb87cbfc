#pragma once
// One condition for the crawl's waits: download threads waiting for pages,
// the scan thread waiting for a page another thread is downloading, and any
// loop held by a pause. Whoever changes what they wait for (a page queued or
// downloaded, the host state changed, a thread told to stop) calls Notify;
// a waiter notes the count, tests its condition and waits for the count to
// move on, so a change between the test and the wait is never missed.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class CWakeSignal
{
public:
    uint64_t GetCount() const;
    void Notify();
    // Returns once the count differs from the one seen, or when the longest
    // wait has passed (a guard against a change made without a Notify).
    void WaitPast(uint64_t seen, std::chrono::milliseconds longest) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    uint64_t m_count = 0;
};

// The process's one crawl signal.
CWakeSignal& CrawlWakeSignal();
