#pragma once
// The largest heap the allocator had handed out while a sampler lived, and
// when: resident memory also counts the libraries' pages and what the
// allocator keeps aside, so the heap's own peak shows what the crawl held.
// jemalloc's figures, read every few milliseconds on a thread of the
// sampler's own; without jemalloc (sanitizer builds) nothing is sampled.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

#ifdef QUORV_JEMALLOC
#include <jemalloc/jemalloc.h>
#endif

class CHeapPeakSampler
{
public:
    CHeapPeakSampler()
    {
#ifdef QUORV_JEMALLOC
        m_thread = std::thread([this] { Sample(); });
#endif
    }
    ~CHeapPeakSampler()
    {
        Stop();
    }
    CHeapPeakSampler(const CHeapPeakSampler&) = delete;
    CHeapPeakSampler& operator=(const CHeapPeakSampler&) = delete;

    // Ends the sampling; the figures stay.
    void Stop()
    {
        m_stopping = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    bool HasSampled() const
    {
        return m_peakBytes > 0;
    }
    size_t GetPeakBytes() const
    {
        return m_peakBytes;
    }
    // Seconds from the sampler's start to the peak.
    double GetPeakSeconds() const
    {
        return m_peakSeconds;
    }

private:
#ifdef QUORV_JEMALLOC
    static size_t ReadAllocated()
    {
        // The statistics are refreshed when the epoch is advanced.
        uint64_t epoch = 1;
        size_t size = sizeof(epoch);
        mallctl("epoch", &epoch, &size, &epoch, size);
        size_t allocated = 0;
        size = sizeof(allocated);
        return mallctl("stats.allocated", &allocated, &size, nullptr, 0) == 0 ? allocated : 0;
    }

    void Sample()
    {
        const auto began = std::chrono::steady_clock::now();
        while (!m_stopping)
        {
            const size_t allocated = ReadAllocated();
            if (allocated > m_peakBytes)
            {
                m_peakBytes = allocated;
                m_peakSeconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
#endif

    std::atomic<bool> m_stopping{false};
    // Written by the sampling thread only, read once it has ended.
    size_t m_peakBytes = 0;
    double m_peakSeconds = 0;
    std::thread m_thread;
};
