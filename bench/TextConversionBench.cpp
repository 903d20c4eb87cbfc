// Throughput of the UTF-8 checks and page-text decoding on a multi-megabyte page.
#include "Foundation/Text/TextConversion.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

// About 4 MB of page-like text: markup, ASCII prose and some accented words.
std::string MakePage(bool latin1)
{
    // In the Latin-1 form 0xE9 is followed by a space and 0xEF by a "v", where UTF-8 requires
    // continuation bytes, so every paragraph of that page is invalid UTF-8. The other form spells
    // the same two letters with two bytes each.
    const std::string accented = latin1 ? "caf\xE9 na\xEFve " : "caf\xC3\xA9 na\xC3\xAFve ";
    std::string page = "<html><head><title>Bench</title></head><body>\n";
    // The page ends just past 4 MB: a paragraph takes 119 bytes in UTF-8 and 117 in Latin-1, and
    // the loop stops after the first one that reaches the limit.
    while (page.size() < 4 * 1024 * 1024)
    {
        page += "<p class=\"text\">The quick brown fox jumps over the lazy dog. ";
        page += accented;
        page += "<a href=\"/folder/page.html?x=1\">link</a></p>\n";
    }
    return page + "</body></html>\n";
}

const std::string& Utf8Page()
{
    // Built on the first call and shared from then on. The text holds no zero byte, so callers
    // that pass only c_str() still have the whole page read.
    static const std::string page = MakePage(false);
    return page;
}

const std::string& Latin1Page()
{
    static const std::string page = MakePage(true);
    return page;
}

void BM_IsValidUtf8(benchmark::State& state)
{
    const std::string& page = Utf8Page();
    for (auto _ : state)
        benchmark::DoNotOptimize(IsValidUtf8(page.c_str()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void BM_SanitizeUtf8Valid(benchmark::State& state)
{
    for (auto _ : state)
    {
        // SanitizeUtf8 works on the string it is given, so each round needs its own copy, made
        // while the clock is stopped.
        state.PauseTiming();
        utfstring copy = Utf8Page();
        state.ResumeTiming();
        SanitizeUtf8(copy);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Utf8Page().size()));
}

void BM_SanitizeUtf8Invalid(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        // Reusing one string would hand later rounds the text already treated by the first, not
        // the invalid page.
        utfstring copy = Latin1Page();
        state.ResumeTiming();
        SanitizeUtf8(copy);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Latin1Page().size()));
}

void BM_ConvertToUtf8FromUtf8(benchmark::State& state)
{
    const std::string& page = Utf8Page();
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvertToUtf8(page.c_str(), "utf-8"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void BM_ConvertToUtf8FromWindows1252(benchmark::State& state)
{
    const std::string& page = Latin1Page();
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvertToUtf8(page.c_str(), "windows-1252"));
    // The rate counts bytes read, not written: a paragraph of 117 bytes here becomes 119 in UTF-8.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void BM_ConvertToUtf8FromShiftJis(benchmark::State& state)
{
    std::string page;
    // Each paragraph has three two-byte characters. The second one ends in 0x7b, an ASCII brace
    // when taken alone, so the decoder has to keep the pairs together.
    while (page.size() < 4 * 1024 * 1024)
        page += "<p>\x93\xfa\x96\x7b\x8c\xea text</p>\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvertToUtf8(page.c_str(), "shift_jis"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

} // namespace

BENCHMARK(BM_IsValidUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SanitizeUtf8Valid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SanitizeUtf8Invalid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertToUtf8FromUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertToUtf8FromWindows1252)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertToUtf8FromShiftJis)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
