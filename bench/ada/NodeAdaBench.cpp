// ada's URL parser timed on the links of bench/data/postgresql-links.tsv, the
// same links and bases as UrlParserBench. The parser is the copy of ada that
// Node.js carries and exports (process.versions.ada): this file builds into a
// Node add-on that calls it, so no third-party source enters the repository.
// Run it through bench/url-vs-ada.sh, which builds and loads it.
//
// Only ada's parse entry point is declared; its result is read through a
// record of the same layout as ada 2.x's tl::expected<url_aggregator, errors>
// (checked on a known address before any timing).
#include "../BenchLinks.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

struct AdaUrlAggregator
{
    virtual ~AdaUrlAggregator() = default;
    bool isValid = true;
    bool hasOpaquePath = false;
    uint8_t type = 1;
    std::string buffer; // the href
    uint32_t components[8] = {};
};

struct AdaResult
{
    union
    {
        AdaUrlAggregator value;
        int error;
    };
    bool hasValue;
    AdaResult() : error(0), hasValue(false) {}
    AdaResult(AdaResult&& other) = delete;
    ~AdaResult()
    {
        if (hasValue)
            value.~AdaUrlAggregator();
    }
};

// tl::expected<ada::url_aggregator, ada::errors> ada::parse<ada::url_aggregator>(std::string_view,
// const ada::url_aggregator*)
AdaResult AdaParse(std::string_view input, const AdaUrlAggregator* base) __asm__(
    "_ZN3ada5parseINS_14url_aggregatorEEEN2tl8expectedIT_NS_6errorsEEESt17basic_string_viewIcSt11char_"
    "traitsIcEEPKS4_");

namespace
{

// The thread's processor time, as the engine's benchmark counts it.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <typename Body> double BestRate(size_t count, Body body)
{
    double best = 0;
    for (int round = 0; round < 15; ++round)
    {
        const double start = ThreadSeconds();
        body();
        best = std::max(best, static_cast<double>(count) / (ThreadSeconds() - start));
    }
    return best;
}

void Run(const char* file)
{
    {
        const AdaResult check = AdaParse("HTTPS://Example.com/a/../b?c#d", nullptr);
        if (!check.hasValue || check.value.buffer != "https://example.com/b?c#d")
        {
            std::printf("ada: unexpected result layout; not timed\n");
            return;
        }
    }
    const std::vector<BenchLink> links = ReadBenchLinks(file);
    if (links.empty())
    {
        std::printf("ada: no links in %s (run bench/extract-links.sh)\n", file);
        return;
    }
    size_t valid = 0;
    const double perLink = BestRate(links.size(),
                                    [&]
                                    {
                                        for (const BenchLink& link : links)
                                        {
                                            const AdaResult base = AdaParse(link.base, nullptr);
                                            const AdaResult url = AdaParse(link.input, &base.value);
                                            valid += url.hasValue;
                                        }
                                    });
    const double baseOnce = BestRate(links.size(),
                                     [&]
                                     {
                                         const std::string* text = nullptr;
                                         AdaResult base = AdaParse("about:blank", nullptr);
                                         for (const BenchLink& link : links)
                                         {
                                             if (!text || *text != link.base)
                                             {
                                                 base.~AdaResult();
                                                 new (&base) AdaResult(AdaParse(link.base, nullptr));
                                                 text = &link.base;
                                             }
                                             const AdaResult url = AdaParse(link.input, &base.value);
                                             valid += url.hasValue;
                                         }
                                     });
    std::vector<std::string> resolved;
    for (const BenchLink& link : links)
    {
        const AdaResult base = AdaParse(link.base, nullptr);
        const AdaResult url = AdaParse(link.input, &base.value);
        if (url.hasValue)
            resolved.push_back(url.value.buffer);
    }
    const double absolute = BestRate(resolved.size(),
                                     [&]
                                     {
                                         for (const std::string& href : resolved)
                                             valid += AdaParse(href, nullptr).hasValue;
                                     });
    std::printf("ada, %zu links, fastest of 15 rounds in processor time:\n", links.size());
    std::printf("  against page (base parsed per link)  %7.1f ns/URL  %5.2f M URLs/s\n", 1e9 / perLink,
                perLink / 1e6);
    std::printf("  base parsed once a page              %7.1f ns/URL  %5.2f M URLs/s\n", 1e9 / baseOnce,
                baseOnce / 1e6);
    std::printf("  resolved (no base)                   %7.1f ns/URL  %5.2f M URLs/s\n", 1e9 / absolute,
                absolute / 1e6);
    if (valid == 0)
        std::printf("  (no link parsed)\n");
}

} // namespace

// Node's add-on entry point: runs the timing when the add-on loads.
extern "C" void* napi_register_module_v1(void*, void* exports)
{
    const char* file = std::getenv("QUORV_LINKS");
    Run(file ? file : "bench/data/postgresql-links.tsv");
    std::fflush(stdout);
    return exports;
}
