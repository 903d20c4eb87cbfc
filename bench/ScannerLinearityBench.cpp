// Hostile pages against the scanners: one huge token-like run in an
// otherwise tiny document, from 1 MB to 64 MB. Each scanner must read such a
// page in time linear in its size, so the "time_per_MB" counter stays flat as
// the size grows (Google Benchmark also fits the complexity: expect O(N)).
// Cases: a run of blanks, one long line of words, a long attribute value, a
// long comment and a long script, for the HTML scanner with its grammar, the
// JavaScript scanner with its grammar, the robots.txt reader and the style
// sheet reader.
#include "Css/CssEngine.h"
#include "Css/CssStyleSheet.h"
#include "Css/CssStyleSheetReader.h"
#include "FrontEnds/HtmlParser.hh"
#include "FrontEnds/HtmlParserDriver.h"
#include "FrontEnds/HtmlScanner.h"
#include "FrontEnds/JavaScript.h"
#include "HtmlBenchSinks.h"
#include "WebAccess/RobotsCompiler.h"

#include <benchmark/benchmark.h>

#include <istream>
#include <sstream>
#include <streambuf>
#include <string>

namespace
{

constexpr int64_t kMegabyte = 1024 * 1024;

class NullRobotsSite : public CRobotsSite
{
public:
    utfstring GetServerUrl() const override { return "http://example.com"; }
    utfstring GetHomeUrl() const override { return "http://example.com/"; }
    void AddRobotsBlock(CRobotsPattern) override {}
};

// The document: head, then `size` bytes of the repeated filler, then tail.
std::string Document(const std::string& head, const std::string& filler, const std::string& tail,
                     int64_t size)
{
    std::string text = head;
    text.reserve(static_cast<size_t>(size) + head.size() + tail.size());
    while (text.size() < static_cast<size_t>(size) + head.size())
        text += filler;
    text += tail;
    return text;
}

enum Case
{
    kBlanks,
    kLongLine,
    kLongAttribute,
    kLongComment,
    kLongScript
};

// One document per case and reader, in the reader's own language.
std::string HtmlDocument(Case which, int64_t size)
{
    switch (which)
    {
    case kBlanks:
        return Document("<html><title>", " ", "</title><a href=x>", size);
    case kLongLine:
        return Document("<html><body>", "word and word ", "</body>", size);
    case kLongAttribute:
        return Document("<html><a href=\"", "abcdefgh", "\">x</a>", size);
    case kLongComment:
        return Document("<html><!--", "comment ", "--><a href=x>", size);
    case kLongScript:
        return Document("<html><script>", "var a = b + c; ", "</script><a href=x>", size);
    }
    return {};
}

std::string ScriptDocument(Case which, int64_t size)
{
    switch (which)
    {
    case kBlanks:
        return Document("var a = ", " ", "1;", size);
    case kLongLine:
        return Document("", "a = b + c; ", "\n", size);
    case kLongAttribute:
        return Document("var a = '", "abcdefgh", "';", size);
    case kLongComment:
        return Document("// ", "comment ", "\nvar a;", size);
    case kLongScript:
        return Document("var ", "abcdefgh", " = 1;", size);
    }
    return {};
}

std::string RobotsDocument(Case which, int64_t size)
{
    switch (which)
    {
    case kBlanks:
        return Document("User-agent: *\n", " ", "Disallow: /a\n", size);
    case kLongLine:
        return Document("User-agent: *\n", "Disallow: /a ", "\n", size);
    case kLongAttribute:
        return Document("User-agent: *\nDisallow: /", "abcdefgh", "\n", size);
    case kLongComment:
        return Document("User-agent: *\n# ", "comment ", "\nDisallow: /a\n", size);
    case kLongScript:
        return Document("User-agent: *\n", "abcdefgh", "\n", size);
    }
    return {};
}

std::string CssDocument(Case which, int64_t size)
{
    switch (which)
    {
    case kBlanks:
        return Document("a {", " ", "color: red }", size);
    case kLongLine:
        return Document("", "a { color: red } ", "\n", size);
    case kLongAttribute:
        return Document("a { content: \"", "abcdefgh", "\" }", size);
    case kLongComment:
        return Document("/* ", "comment ", "*/ a { color: red }", size);
    case kLongScript:
        return Document("a", "bcdefgh", " { color: red }", size);
    }
    return {};
}

void Report(benchmark::State& state, int64_t size)
{
    state.SetBytesProcessed(state.iterations() * size);
    state.SetComplexityN(size);
    // The time of one read per megabyte of it.
    state.counters["time_per_MB"] =
        benchmark::Counter(static_cast<double>(size) / static_cast<double>(kMegabyte),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Html(benchmark::State& state, Case which)
{
    const std::string text = HtmlDocument(which, state.range(0));
    for (auto _ : state)
    {
        MemoryBuffer buffer(text);
        std::istream input(&buffer);
        CHtmlScanner scanner(input, nullptr);
        NullDriver driver(scanner);
        benchmark::DoNotOptimize(CHtmlParserDriver::Parse(driver));
    }
    Report(state, static_cast<int64_t>(text.size()));
}

void BM_Script(benchmark::State& state, Case which)
{
    const std::string text = ScriptDocument(which, state.range(0));
    for (auto _ : state)
    {
        MemoryBuffer buffer(text);
        std::istream input(&buffer);
        CJavaScript script(nullptr, input, nullptr);
        script.Parse(1);
    }
    Report(state, static_cast<int64_t>(text.size()));
}

void BM_Robots(benchmark::State& state, Case which)
{
    const std::string text = RobotsDocument(which, state.range(0));
    for (auto _ : state)
    {
        NullRobotsSite site;
        std::istringstream input(text);
        CRepCompiler compiler(&site, input);
        compiler.Parse();
    }
    Report(state, static_cast<int64_t>(text.size()));
}

void BM_Css(benchmark::State& state, Case which)
{
    const std::string text = CssDocument(which, state.range(0));
    for (auto _ : state)
    {
        CCssEngine::CssStyleSheet sheet;
        CCssStyleSheetReader::Read(text, sheet);
        benchmark::DoNotOptimize(sheet.rules.size());
    }
    Report(state, static_cast<int64_t>(text.size()));
}

void Sizes(benchmark::internal::Benchmark* bench)
{
    bench->RangeMultiplier(2)
        ->Range(kMegabyte, 64 * kMegabyte)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->Complexity(benchmark::oN);
}

#define QUORV_LINEARITY_CASES(function)                                                                      \
    BENCHMARK_CAPTURE(function, Blanks, kBlanks)->Apply(Sizes);                                              \
    BENCHMARK_CAPTURE(function, LongLine, kLongLine)->Apply(Sizes);                                          \
    BENCHMARK_CAPTURE(function, LongAttribute, kLongAttribute)->Apply(Sizes);                                \
    BENCHMARK_CAPTURE(function, LongComment, kLongComment)->Apply(Sizes);                                    \
    BENCHMARK_CAPTURE(function, LongScript, kLongScript)->Apply(Sizes)

QUORV_LINEARITY_CASES(BM_Html);
QUORV_LINEARITY_CASES(BM_Script);
QUORV_LINEARITY_CASES(BM_Robots);
QUORV_LINEARITY_CASES(BM_Css);

} // namespace

BENCHMARK_MAIN();
