#pragma once
// How the host functions reach the installed sink on the main thread. Each
// does nothing while no sink is installed; without a main queue the work
// runs in place.
#include "Host/HostSink.h"

#include <functional>

// Hands the work to the main thread and returns at once.
void PostToSink(std::function<void(CHostSink&)> work);
// Runs the work at once on the main thread; from another thread it posts.
void DeliverToSink(std::function<void(CHostSink&)> work);
// Runs the work on the main thread and waits for it.
void PerformOnSink(std::function<void(CHostSink&)> work);
// The installed sink, for the few questions a scan thread asks it directly
// (their answers must be safe to read from any thread); null when none.
CHostSink* GetHostSink();
