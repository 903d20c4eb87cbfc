// Reading robots.txt files: the time grows linearly with the size of the
// file, for ordinary files up to 500 KB and for single lines of up to
// 100,000 bytes, whether the line is one long value, one long word with no
// colon, or one long run of blanks. Google Benchmark fits the complexity
// (expect O(N)).
#include "WebAccess/Robots/RobotsCompiler.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace
{

class CountingSite : public CRobotsSite
{
public:
    utfstring GetServerUrl() const override { return "http://example.com"; }
    utfstring GetHomeUrl() const override { return "http://example.com/"; }
    void AddRobotsBlock(CRobotsPattern) override { ++count; }
    size_t count = 0;
};

// Groups of a typical robots.txt, repeated to the size.
std::string TypicalFile(size_t size)
{
    static const std::string groups = "# Robots for example.com\n"
                                      "User-agent: Googlebot\n"
                                      "Disallow: /search\n"
                                      "Allow: /search/about\n"
                                      "Crawl-delay: 5\n"
                                      "\n"
                                      "User-agent: *\n"
                                      "Disallow: /private/   # staff only\n"
                                      "Disallow: /*.pdf$\n"
                                      "Allow: /private/press\n"
                                      "\n"
                                      "User-agent: QUORVANE\n"
                                      "Disallow: /cgi-bin/\n"
                                      "Sitemap: https://example.com/sitemap.xml\n\n";
    std::string text;
    text.reserve(size + groups.size());
    for (size_t i = 0; text.size() < size; ++i)
    {
        // Distinct paths, so the rule maps grow with the file.
        text += groups;
        text += "User-agent: *\nDisallow: /archive/" + std::to_string(i) + "/\n\n";
    }
    text.resize(size);
    return text;
}

void Compile(benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
    {
        CountingSite site;
        std::istringstream input(text);
        CRepCompiler compiler(&site, input);
        compiler.Parse();
        benchmark::DoNotOptimize(site.count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.SetComplexityN(static_cast<int64_t>(text.size()));
}

void BM_RobotsTypicalFile(benchmark::State& state)
{
    Compile(state, TypicalFile(static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_RobotsTypicalFile)
    ->RangeMultiplier(2)
    ->Range(500 * 1024 / 16, 500 * 1024)
    ->Complexity(benchmark::oN);

void BM_RobotsLongValue(benchmark::State& state)
{
    Compile(state,
            "User-agent: *\nDisallow: /" + std::string(static_cast<size_t>(state.range(0)), 'v') + "\n");
}
BENCHMARK(BM_RobotsLongValue)->RangeMultiplier(2)->Range(100000 / 16, 100000)->Complexity(benchmark::oN);

// A word of field-name bytes with no colon after it, the whole line long.
void BM_RobotsLongWordWithoutColon(benchmark::State& state)
{
    Compile(state,
            "User-agent: *\nDisallow: /a\n" + std::string(static_cast<size_t>(state.range(0)), 'w') + "\n");
}
BENCHMARK(BM_RobotsLongWordWithoutColon)
    ->RangeMultiplier(2)
    ->Range(100000 / 16, 100000)
    ->Complexity(benchmark::oN);

void BM_RobotsLongBlankRun(benchmark::State& state)
{
    Compile(state,
            "User-agent: *\nDisallow: /a\n" + std::string(static_cast<size_t>(state.range(0)), ' ') + "x\n");
}
BENCHMARK(BM_RobotsLongBlankRun)->RangeMultiplier(2)->Range(100000 / 16, 100000)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
