#include "ConsoleHost.h"

namespace
{
constexpr std::chrono::seconds kPrintInterval{5};
}

void CConsoleHost::UpdateCounts(const utfstring& scanned, const utfstring& found,
                                const utfstring& secondsLeft)
{
    // Only the printing is done here: a long scan's counts are not kept.
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> hold(m_printMutex);
    if (m_lastPrint != std::chrono::steady_clock::time_point{} && now - m_lastPrint < kPrintInterval)
        return;
    m_lastPrint = now;
    std::fprintf(m_progress, "  %s of %s pages checked, about %s s left\n", scanned.c_str(), found.c_str(),
                 secondsLeft.c_str());
    std::fflush(m_progress);
}
