#include "Checking/OpenSpWayChooser.h"

#include <algorithm>

namespace
{
// Each new time counts for this share of the average.
constexpr double kWeight = 1.0 / 8;
} // namespace

COpenSpWayChooser::Way COpenSpWayChooser::Next()
{
    // Until both are timed, the way with fewer runs; the server first.
    if (!IsTimed(m_thread) || !IsTimed(m_server))
        return m_thread.m_runs < m_server.m_runs ? Way::Thread : Way::Server;
    const Way faster = m_thread.m_average < m_server.m_average ? Way::Thread : Way::Server;
    const double fasterTime = std::min(m_thread.m_average, m_server.m_average);
    const double slowerTime = std::max(m_thread.m_average, m_server.m_average);
    const uint64_t every = slowerTime > 2 * fasterTime ? kTryFarSlowerEvery : kTryOtherEvery;
    if (++m_chosen % every != 0)
        return faster;
    return faster == Way::Thread ? Way::Server : Way::Thread;
}

void COpenSpWayChooser::Ran(Way way, std::chrono::nanoseconds took)
{
    CTimes& times = TimesOf(way);
    const double nanoseconds = static_cast<double>(took.count());
    // The first run of either way is not timed.
    if (times.m_runs == 1)
        times.m_average = nanoseconds;
    else if (times.m_runs > 1)
        times.m_average += (nanoseconds - times.m_average) * kWeight;
    ++times.m_runs;
}
