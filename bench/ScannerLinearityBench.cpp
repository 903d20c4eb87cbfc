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
#include "WebAccess/Robots/RobotsCompiler.h"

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

enum Case
{
    kBlanks,
    kLongLine,
    kLongAttribute,
    kLongComment,
    kLongScript,
    kCaseCount
};

// A document of one case: the head, then the filler repeated to the size,
// then the tail.
struct Shape
{
    const char* head;
    const char* filler;
    const char* tail;
};

// The cases in each reader's own language, in the order of Case.
constexpr Shape kHtml[kCaseCount] = {
    {"<html><title>", " ", "</title><a href=x>"},
    {"<html><body>", "word and word ", "</body>"},
    {"<html><a href=\"", "abcdefgh", "\">x</a>"},
    {"<html><!--", "comment ", "--><a href=x>"},
    {"<html><script>", "var a = b + c; ", "</script><a href=x>"},
};
constexpr Shape kScript[kCaseCount] = {
    {"var a = ", " ", "1;"},         {"", "a = b + c; ", "\n"},     {"var a = '", "abcdefgh", "';"},
    {"// ", "comment ", "\nvar a;"}, {"var ", "abcdefgh", " = 1;"}, // one long identifier
};
constexpr Shape kRobots[kCaseCount] = {
    {"User-agent: *\n", " ", "Disallow: /a\n"},
    {"User-agent: *\n", "Disallow: /a ", "\n"},
    {"User-agent: *\nDisallow: /", "abcdefgh", "\n"},
    {"User-agent: *\n# ", "comment ", "\nDisallow: /a\n"},
    {"User-agent: *\n", "abcdefgh", "\n"}, // one long word
};
constexpr Shape kCss[kCaseCount] = {
    {"a {", " ", "color: red }"},
    {"", "a { color: red } ", "\n"},
    {"a { content: \"", "abcdefgh", "\" }"},
    {"/* ", "comment ", "*/ a { color: red }"},
    {"a", "bcdefgh", " { color: red }"}, // one long selector
};

std::string Document(const Shape& shape, int64_t size)
{
    std::string text = shape.head;
    const size_t end = static_cast<size_t>(size) + text.size();
    text.reserve(end + std::string_view(shape.tail).size());
    while (text.size() < end)
        text += shape.filler;
    text += shape.tail;
    return text;
}

void ReadHtml(const std::string& text)
{
    MemoryBuffer buffer(text);
    std::istream input(&buffer);
    CHtmlScanner scanner(input, nullptr);
    NullDriver driver(scanner);
    benchmark::DoNotOptimize(CHtmlParserDriver::Parse(driver));
}

void ReadScript(const std::string& text)
{
    MemoryBuffer buffer(text);
    std::istream input(&buffer);
    CJavaScript script(nullptr, input, nullptr);
    script.Parse(1);
}

void ReadRobots(const std::string& text)
{
    NullRobotsSite site;
    std::istringstream input(text);
    CRepCompiler compiler(&site, input);
    compiler.Parse();
}

void ReadCss(const std::string& text)
{
    CCssEngine::CssStyleSheet sheet;
    CCssStyleSheetReader::Read(text, sheet);
    benchmark::DoNotOptimize(sheet.rules.size());
}

void BM_Read(benchmark::State& state, void (*read)(const std::string&), const Shape* shapes, Case which)
{
    const std::string text = Document(shapes[which], state.range(0));
    for (auto _ : state)
        read(text);
    const auto size = static_cast<int64_t>(text.size());
    state.SetBytesProcessed(state.iterations() * size);
    state.SetComplexityN(size);
    // The time of one read per megabyte of it.
    state.counters["time_per_MB"] =
        benchmark::Counter(static_cast<double>(size) / static_cast<double>(kMegabyte),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Sizes(benchmark::internal::Benchmark* bench)
{
    bench->RangeMultiplier(2)
        ->Range(kMegabyte, 64 * kMegabyte)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->Complexity(benchmark::oN);
}

#define QUORV_LINEARITY_CASES(reader, read, shapes)                                                          \
    BENCHMARK_CAPTURE(BM_Read, reader##_Blanks, read, shapes, kBlanks)->Apply(Sizes);                        \
    BENCHMARK_CAPTURE(BM_Read, reader##_LongLine, read, shapes, kLongLine)->Apply(Sizes);                    \
    BENCHMARK_CAPTURE(BM_Read, reader##_LongAttribute, read, shapes, kLongAttribute)->Apply(Sizes);          \
    BENCHMARK_CAPTURE(BM_Read, reader##_LongComment, read, shapes, kLongComment)->Apply(Sizes);              \
    BENCHMARK_CAPTURE(BM_Read, reader##_LongScript, read, shapes, kLongScript)->Apply(Sizes)

QUORV_LINEARITY_CASES(Html, ReadHtml, kHtml);
QUORV_LINEARITY_CASES(Script, ReadScript, kScript);
QUORV_LINEARITY_CASES(Robots, ReadRobots, kRobots);
QUORV_LINEARITY_CASES(Css, ReadCss, kCss);

} // namespace

BENCHMARK_MAIN();
