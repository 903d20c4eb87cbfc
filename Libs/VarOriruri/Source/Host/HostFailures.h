#pragma once
// Failures that escape engine work on a host thread (the scan thread, the
// unattended rescan, a main-queue job) end there: each kind is caught and
// logged at the error level as "<where>: caught <kind>".
#include "Platform/StringTypes.h"

#include <functional>

// Runs the work. Returns true when it ended normally; otherwise the failure
// was logged (an engine error also released) and, when a text is asked
// for, it receives what the failure says.
bool RunCatchingFailures(const char* where, const std::function<void()>& work, utfstring* text = nullptr);
