#pragma once
// Runs a call on a thread of its own, as the engine's scan thread would
// make it, while the main loop turns for the work it hands to the main
// thread; returns the call's result.
#include "App/MainThread.h"

#include <glib.h>

#include <atomic>
#include <thread>

template <typename Call> auto CallOffMainThread(Call call)
{
    std::atomic<bool> finished{false};
    decltype(call()) result{};
    std::thread worker(
        [&]
        {
            result = call();
            finished = true;
            g_main_context_wakeup(nullptr);
        });
    RunMainLoopUntil([&] { return finished.load(); });
    worker.join();
    return result;
}
