/*
 * Turns SIGINT and SIGTERM into a callback on a dedicated thread. The constructor blocks the
 * signals and starts the thread, Run takes them one at a time with sigwait, and the destructor
 * wakes and joins the thread before it restores the caller's mask.
 */
#include "InterruptWatch.h"

#include <pthread.h>
#include <unistd.h>

namespace
{
// Sent by the watch to itself when it ends.
constexpr int kEndSignal = SIGUSR2;
} // namespace

CInterruptWatch::CInterruptWatch(std::function<void()> onStop) : m_onStop(std::move(onStop))
{
    sigemptyset(&m_watched);
    sigaddset(&m_watched, SIGINT);
    sigaddset(&m_watched, SIGTERM);
    sigaddset(&m_watched, kEndSignal);
    // Blocked before the thread starts, so that it inherits the mask: sigwait needs its signals
    // blocked.
    pthread_sigmask(SIG_BLOCK, &m_watched, &m_previousMask);
    m_thread = std::thread([this] { Run(); });
}

CInterruptWatch::~CInterruptWatch()
{
    pthread_kill(m_thread.native_handle(), kEndSignal);
    m_thread.join();
    pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
}

void CInterruptWatch::Run()
{
    for (;;)
    {
        int signal = 0;
        if (sigwait(&m_watched, &signal) != 0 || signal == kEndSignal)
            return;
        // exchange returns the old value: false at the first signal, true at the second.
        if (m_interrupted.exchange(true))
        {
            // The second time: the program ends as the signal would end it.
            std::signal(signal, SIG_DFL);
            sigset_t only;
            sigemptyset(&only);
            sigaddset(&only, signal);
            pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
            raise(signal);
            // Reached if raise returns; SIGINT (2) gives status 130.
            _exit(128 + signal);
        }
        static constexpr char kStopping[] = "\nStopping the scan (press Ctrl-C again to quit at once)...\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kStopping, sizeof kStopping - 1);
        if (m_onStop)
            m_onStop();
    }
}
