// The host's memory check during a crawl: logs when the process's resident
// or virtual size first passes a threshold, then doubles that threshold.
#include "Host/InFlightCheck.h"

#include "Crawl/PageRes.h"
#include "Foundation/LogContext.h"
#include "Platform/AppHost.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <limits>
#include <unistd.h>

namespace
{

std::atomic<uint64_t> g_residentThresholdMb{500};
std::atomic<uint64_t> g_virtualThresholdMb{5000};

// The sizes are read at most this often: the crawl asks before every page,
// under the web's lock, and the sizes barely move between two pages.
constexpr std::chrono::milliseconds kReadInterval{100};
std::atomic<int64_t> g_lastReadTicks{std::numeric_limits<int64_t>::min()};

bool IsTimeToRead()
{
    const int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
    const int64_t interval =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(kReadInterval).count();
    int64_t last = g_lastReadTicks.load();
    if (last != std::numeric_limits<int64_t>::min() && now - last < interval)
        return false;
    return g_lastReadTicks.compare_exchange_strong(last, now);
}

// The virtual and resident sizes in bytes, from /proc/self/statm.
bool ReadMemorySizes(uint64_t* virtualBytes, uint64_t* residentBytes)
{
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return false;
    unsigned long long pages = 0, resident = 0;
    const bool read = std::fscanf(statm, "%llu %llu", &pages, &resident) == 2;
    std::fclose(statm);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (!read || pageSize <= 0)
        return false;
    *virtualBytes = pages * static_cast<uint64_t>(pageSize);
    *residentBytes = resident * static_cast<uint64_t>(pageSize);
    return true;
}

} // namespace

void SetInFlightThresholds(uint64_t residentMb, uint64_t virtualMb)
{
    g_residentThresholdMb.store(residentMb);
    g_virtualThresholdMb.store(virtualMb);
    g_lastReadTicks.store(std::numeric_limits<int64_t>::min());
}

int InFlightCheck(int /*unused*/)
{
    uint64_t virtualBytes = 0, residentBytes = 0;
    if (!IsTimeToRead() || !ReadMemorySizes(&virtualBytes, &residentBytes))
        return 0;
    const long webMb = static_cast<long>(g_theWeb.Sizeof() >> 20);
    const uint64_t residentMb = residentBytes >> 20;
    if (const uint64_t threshold = g_residentThresholdMb.load(); residentMb > threshold)
    {
        g_theLog.Log(kLogCrawl, "InFlightCheck %ld MB RAM g_theWeb.Sizeof=%ld MB\n",
                     static_cast<long>(residentMb), webMb);
        g_residentThresholdMb.store(threshold * 2);
    }
    const uint64_t virtualMb = virtualBytes >> 20;
    if (const uint64_t threshold = g_virtualThresholdMb.load(); virtualMb > threshold)
    {
        g_theLog.Log(kLogCrawl, "InFlightCheck %ld MB virtual memory g_theWeb.Sizeof=%ld MB\n",
                     static_cast<long>(virtualMb), webMb);
        g_virtualThresholdMb.store(threshold * 2);
    }
    return 0;
}
