#pragma once
// Ctrl-C (SIGINT) and SIGTERM while the program without a window scans: the
// first asks the scan to stop, so that the report of what was found is still
// saved; a second ends the program at once.
//
// Made before the engine starts any thread: the signals are blocked in this
// thread, every thread started afterwards inherits that, and one thread of
// the watch alone takes them.
#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

class CInterruptWatch
{
public:
    // onStop runs on the watch's own thread at the first signal.
    explicit CInterruptWatch(std::function<void()> onStop);
    ~CInterruptWatch();
    CInterruptWatch(const CInterruptWatch&) = delete;
    CInterruptWatch& operator=(const CInterruptWatch&) = delete;

    bool WasInterrupted() const { return m_interrupted.load(); }

private:
    void Run();

    std::function<void()> m_onStop;
    sigset_t m_watched{};
    sigset_t m_previousMask{};
    std::atomic<bool> m_interrupted{false};
    std::thread m_thread;
};
