#pragma once
// The host of the program run without a window: what a window would show
// goes to the terminal. The progress of a scan is printed at most every
// five seconds; message boxes are logged and printed to standard error, never
// waited on.
#include "Host/HeadlessHost.h"

#include <chrono>
#include <cstdio>
#include <mutex>

class CConsoleHost : public CHeadlessHost
{
public:
    CConsoleHost(FILE* progress, FILE* messages) : CHeadlessHost(messages), m_progress(progress) {}

    void UpdateCounts(const utfstring& scanned, const utfstring& found,
                      const utfstring& secondsLeft) override;

private:
    FILE* m_progress;
    std::mutex m_printMutex;
    std::chrono::steady_clock::time_point m_lastPrint{};
};
