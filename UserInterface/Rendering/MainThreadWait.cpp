/*
 * Bridges a blocking caller and callback-driven work on the main loop. Both routes share a
 * DoneSignal that the done callback sets: an engine thread sleeps on its condition variable, while
 * the main thread keeps turning its loop and polls the flag. The deadline ends either wait, but it
 * does not cancel the work.
 */
#include "Rendering/MainThreadWait.h"

#include "App/MainThread.h"

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace
{

struct DoneSignal
{
    std::mutex mutex;
    std::condition_variable signal;
    std::atomic<bool> done{false};
};

// A timer that wakes the main loop at a time and goes with the object.
class LoopWakeUp
{
public:
    explicit LoopWakeUp(std::chrono::steady_clock::time_point when)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(when - std::chrono::steady_clock::now());
        // The cast drops fractions, so one millisecond is added: 10.6 ms left becomes 10, then 11,
        // and the deadline has passed when the loop wakes. A past deadline gives 1.
        m_source = g_timeout_source_new(static_cast<guint>(std::max<int64_t>(left.count(), 0) + 1));
        g_source_set_callback(
            m_source, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        g_source_attach(m_source, nullptr);
    }
    ~LoopWakeUp()
    {
        // Destroying is valid even after the timer fired and removed itself, because m_source
        // still holds a reference.
        g_source_destroy(m_source);
        g_source_unref(m_source);
    }
    LoopWakeUp(const LoopWakeUp&) = delete;
    LoopWakeUp& operator=(const LoopWakeUp&) = delete;

private:
    GSource* m_source = nullptr;
};

void RunMainLoopUntilOrAt(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline)
{
    // Without this timer an idle loop could sleep past the deadline, since the condition is tested
    // only when the loop turns.
    const LoopWakeUp wake(deadline);
    RunMainLoopUntil([&] { return done() || std::chrono::steady_clock::now() >= deadline; });
}

} // namespace

bool RunOnMainThreadAndWait(std::function<void(MainThreadDone)> work,
                            std::chrono::steady_clock::time_point deadline)
{
    const auto state = std::make_shared<DoneSignal>();
    MainThreadDone done = [state]
    {
        {
            // Setting the flag under the mutex keeps it from falling between the waiter's test and
            // its sleep, where the notification would be lost.
            std::lock_guard hold(state->mutex);
            state->done = true;
        }
        state->signal.notify_all();
    };
    // Posting and then blocking here would deadlock: this thread is the one that has to run the
    // work.
    if (IsOnMainThread())
    {
        work(std::move(done));
        RunMainLoopUntilOrAt([&state] { return state->done.load(); }, deadline);
        return state->done;
    }
    PostToMainThread([work = std::move(work), done = std::move(done)] { work(done); });
    std::unique_lock hold(state->mutex);
    return state->signal.wait_until(hold, deadline, [&state] { return state->done.load(); });
}

void WaitOnCallingThread(std::chrono::milliseconds time)
{
    if (time.count() <= 0)
        return;
    const auto until = std::chrono::steady_clock::now() + time;
    if (IsOnMainThread())
        RunMainLoopUntilOrAt([] { return false; }, until);
    else
        std::this_thread::sleep_until(until);
}
