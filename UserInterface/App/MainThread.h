#pragma once
// The main loop's thread: work handed to it from any thread runs there later.
#include <functional>

// Records the calling thread as the main thread (once, at start).
void RecordMainThread();
bool IsOnMainThread();
// Runs the work on the main thread on a later turn of its loop; safe from any thread.
void PostToMainThread(std::function<void()> work);
// Runs the main loop until the condition holds (for waits on the main thread).
void RunMainLoopUntil(const std::function<bool()>& done);
