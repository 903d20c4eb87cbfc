#pragma once
// Hands work to the main loop's thread and waits for it, never without end:
// an engine thread blocks until the work reports done; on the main thread
// itself the work starts at once and the main loop turns meanwhile, so that
// the callbacks the work waits for can arrive.
#include <chrono>
#include <functional>

using MainThreadDone = std::function<void()>;

// Runs the work on the main thread; it calls done (at once or later, on
// the main thread) when it has finished. Returns whether done came before
// the deadline; the work may still finish later, and done is then harmless.
bool RunOnMainThreadAndWait(std::function<void(MainThreadDone)> work,
                            std::chrono::steady_clock::time_point deadline);

// Waits the time on the calling thread; on the main thread the main loop
// turns meanwhile.
void WaitOnCallingThread(std::chrono::milliseconds time);
