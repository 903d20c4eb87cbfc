// What a log entry costs. A level that is off must cost one load of the
// mask: no lock and no formatting. The "LockHeld" runs prove the first (a
// thread holds the log's lock all the while; taking it would hang them), the
// argument size of the "Off" runs the second (their time does not grow with
// the text they would format).
#include "Foundation/LogContext.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

namespace
{

// A log file in a private temporary folder, never in the user's data folder.
class BenchLog
{
public:
    explicit BenchLog(uint32_t mask)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorv-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_folder = pattern;
        g_theLog.Start(mask, (m_folder / "Quorv.log").wstring().c_str());
    }
    ~BenchLog()
    {
        g_theLog.Stop();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::filesystem::path m_folder;
};

// A held lock for the life of the object, on a thread of its own.
class LockHolder
{
public:
    LockHolder()
    {
        m_thread = std::thread(
            [this]
            {
                CCriticalSectionLock hold(g_theLog.GetLock());
                m_holding.set_value();
                m_release.get_future().wait();
            });
        m_holding.get_future().wait();
    }
    ~LockHolder()
    {
        m_release.set_value();
        m_thread.join();
    }

private:
    std::thread m_thread;
    std::promise<void> m_holding;
    std::promise<void> m_release;
};

void BM_LogLevelOff(benchmark::State& state)
{
    BenchLog log(kLogCrawl);
    const std::wstring text(static_cast<size_t>(state.range(0)), L'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(g_theLog.Log(kLogTrace, "CBench::Off %ls %d\n", text.c_str(), 42));
}
BENCHMARK(BM_LogLevelOff)->Arg(16)->Arg(1 << 20);

void BM_LogLevelOffLockHeld(benchmark::State& state)
{
    BenchLog log(kLogCrawl);
    LockHolder holder;
    const std::wstring text(static_cast<size_t>(state.range(0)), L'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(g_theLog.Log(kLogTrace, "CBench::Off %ls %d\n", text.c_str(), 42));
}
BENCHMARK(BM_LogLevelOffLockHeld)->Arg(16)->Arg(1 << 20);

void BM_LogStoppedLockHeld(benchmark::State& state)
{
    g_theLog.Stop();
    LockHolder holder;
    for (auto _ : state)
        benchmark::DoNotOptimize(g_theLog.Log(kLogAll, "CBench::Stopped %hs %d\n", "text", 42));
}
BENCHMARK(BM_LogStoppedLockHeld);

// For comparison: an entry that is written and flushed.
void BM_LogLevelOn(benchmark::State& state)
{
    BenchLog log(kLogCrawl);
    const std::wstring text(static_cast<size_t>(state.range(0)), L'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(g_theLog.Log(kLogCrawl, "CBench::On %ls %d\n", text.c_str(), 42));
}
BENCHMARK(BM_LogLevelOn)->Arg(16)->Arg(1 << 12);

void BM_TimerWhileLogOff(benchmark::State& state)
{
    g_theLog.Stop();
    CLogTimer timer;
    for (auto _ : state)
    {
        timer.Start();
        timer.Stop();
        benchmark::DoNotOptimize(timer);
    }
}
BENCHMARK(BM_TimerWhileLogOff);

} // namespace

BENCHMARK_MAIN();
