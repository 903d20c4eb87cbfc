// Interns per second in the shared (locked) string pool from several threads
// at once, the way pages, links and headers of a crawl use it: each intern
// assigns a handle to a text, finding its entry (the texts repeat) and
// dropping a reference on the handle's previous one. "Short" texts fit in
// the string object (MIME types, charsets), "Long" ones do not (addresses).
// The unlocked pool gives the cost without the lock for comparison.
#include "Foundation/Text/StringPool.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

constexpr int kDistinctTexts = 4096;

const std::vector<std::string>& Texts(bool longTexts)
{
    static const auto make = [](bool longText)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < kDistinctTexts; ++i)
            texts.push_back(longText ? "https://www.example.com/folder/page-" + std::to_string(i) + ".html"
                                     : "text/t" + std::to_string(i));
        return texts;
    };
    static const std::vector<std::string> shortTexts = make(false);
    static const std::vector<std::string> longList = make(true);
    return longTexts ? longList : shortTexts;
}

template <class Pool> void InternLoop(benchmark::State& state, Pool& pool, bool longTexts)
{
    const std::vector<std::string>& texts = Texts(longTexts);
    auto handle = pool.Empty();
    // Threads walk the texts from different starting points.
    size_t at = static_cast<size_t>(state.thread_index()) * 977;
    for (auto _ : state)
    {
        const std::string& text = texts[at++ % texts.size()];
        benchmark::DoNotOptimize(pool.Assign(handle, text.data(), static_cast<ptrdiff_t>(text.size())));
    }
    pool.Release(handle);
    state.SetItemsProcessed(state.iterations());
}

void BM_SharedPoolIntern(benchmark::State& state)
{
    InternLoop(state, SharedStringPool(), state.range(0) != 0);
}
BENCHMARK(BM_SharedPoolIntern)->ArgName("long")->Arg(0)->Arg(1)->ThreadRange(1, 8)->UseRealTime();

void BM_UnlockedPoolIntern(benchmark::State& state)
{
    // One thread only: the unlocked pool is never shared.
    static StyleSheetPool pool;
    InternLoop(state, pool, state.range(0) != 0);
}
BENCHMARK(BM_UnlockedPoolIntern)->ArgName("long")->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
