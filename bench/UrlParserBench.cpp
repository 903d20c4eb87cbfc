// URL parsing speed: URLs per second and time per URL over the inputs of the
// web-platform-tests URL suite and over real links (every href of Debian's
// postgresql-doc-15 pages, extracted once by bench/extract-links.sh).
#include "BenchLinks.h"
#include "WebAccess/Url/ParsedUrlBase.h"
#include "WebAccess/Url/UrlParser.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using Link = BenchLink;

std::string SharedTestData()
{
    if (const char* env = std::getenv("QUORV_SHARED_TESTDATA"))
        return env;
    return QUORV_SHARED_TESTDATA;
}

const std::vector<Link>& SuiteInputs()
{
    static const std::vector<Link> links = []
    {
        std::vector<Link> out;
        std::ifstream in(SharedTestData() + "/url/urltestdata.json");
        if (!in)
            return out;
        for (const auto& c : nlohmann::json::parse(in))
        {
            if (c.is_object())
                out.push_back({c["input"], c["base"].is_string() ? c["base"].get<std::string>() : ""});
        }
        return out;
    }();
    return links;
}

// Each href with the address of its page as the base.
const std::vector<Link>& RealLinks()
{
    static const std::vector<Link> links =
        ReadBenchLinks(std::string(QUORV_BENCH_DATA_DIR) + "/postgresql-links.tsv");
    return links;
}

// The same links once resolved: absolute addresses parsed without a base.
const std::vector<Link>& ResolvedRealLinks()
{
    static const std::vector<Link> links = []
    {
        std::vector<Link> out;
        for (const Link& link : RealLinks())
        {
            const CUrlParser url(link.input.c_str(), link.base.c_str());
            if (url.IsValid())
                out.push_back({url.m_href, ""});
        }
        return out;
    }();
    return links;
}

// Each link parsed against the text of its base, the base parsed with it.
struct ParseWithBaseText
{
    bool operator()(const Link& link) const
    {
        const CUrlParser url(link.input.c_str(), link.base.empty() ? nullptr : link.base.c_str());
        benchmark::DoNotOptimize(url.m_href.data());
        return url.IsValid();
    }
};

// Each link parsed against its base parsed once for the links of its page,
// as the crawl resolves a page's links.
struct ParseWithParsedBase
{
    mutable CParsedUrlBase base;
    bool operator()(const Link& link) const
    {
        const CUrlParser url(link.input, base.Get(link.base));
        benchmark::DoNotOptimize(url.m_href.data());
        return url.IsValid();
    }
};

template <typename Parse = ParseWithBaseText>
void Run(benchmark::State& state, const std::vector<Link>& links, const char* missing, Parse parse = {})
{
    if (links.empty())
    {
        state.SkipWithError(missing);
        return;
    }
    size_t valid = 0;
    for (auto _ : state)
    {
        for (const Link& link : links)
            valid += parse(link);
    }
    benchmark::DoNotOptimize(valid);
    const auto count = static_cast<double>(links.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * links.size()));
    state.counters["URLs"] = count;
    state.counters["URLs/s"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["per_URL"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}

void BM_ParseSuiteInputs(benchmark::State& state)
{
    Run(state, SuiteInputs(), "url/urltestdata.json not found (set QUORV_SHARED_TESTDATA)");
}

void BM_ParseRealLinksAgainstPage(benchmark::State& state)
{
    Run(state, RealLinks(), "bench/data/postgresql-links.tsv missing: run bench/extract-links.sh");
}

void BM_ParseRealLinksBaseOnce(benchmark::State& state)
{
    Run(state, RealLinks(), "bench/data/postgresql-links.tsv missing: run bench/extract-links.sh",
        ParseWithParsedBase{});
}

void BM_ParseResolvedRealLinks(benchmark::State& state)
{
    Run(state, ResolvedRealLinks(), "bench/data/postgresql-links.tsv missing: run bench/extract-links.sh");
}

} // namespace

// With repetitions, "best" is the fastest of them: on a shared machine the
// least disturbed run is the one closest to the parser's own cost.
double Best(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

BENCHMARK(BM_ParseSuiteInputs)->Unit(benchmark::kMicrosecond)->ComputeStatistics("best", Best);
BENCHMARK(BM_ParseRealLinksAgainstPage)->Unit(benchmark::kMillisecond)->ComputeStatistics("best", Best);
BENCHMARK(BM_ParseRealLinksBaseOnce)->Unit(benchmark::kMillisecond)->ComputeStatistics("best", Best);
BENCHMARK(BM_ParseResolvedRealLinks)->Unit(benchmark::kMillisecond)->ComputeStatistics("best", Best);

BENCHMARK_MAIN();
