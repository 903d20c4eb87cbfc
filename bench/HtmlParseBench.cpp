// HTML front end speed in MB/s over every page of Debian's postgresql-doc-15
// manual: the scanner alone, the scanner with the tag grammar, the whole link
// extractor, the extractor reading into pages of a web, and libxml2's HTML
// parser building its tree from the same bytes. On a shared machine, compare
// them in one interleaved run:
//   HtmlParseBench --benchmark_filter='Scanner$|Extractor|Libxml2'
//     --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
#include "Crawl/HtmlPageRecord.h"
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "FrontEnds/HtmlCompiler.h"
#include "FrontEnds/HtmlParser.hh"
#include "FrontEnds/HtmlParserDriver.h"
#include "FrontEnds/HtmlScanner.h"
#include "HtmlBenchSinks.h"

#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// The list is made on the first call and kept. A missing folder sets the error code instead of
// throwing, which leaves the list empty for HavePages to report.
const std::vector<fs::path>& Files()
{
    static const std::vector<fs::path> files = []
    {
        std::vector<fs::path> out;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/usr/share/doc/postgresql-doc-15/html", error))
            if (entry.path().extension() == ".html")
                out.push_back(entry.path());
        // Directory order is unspecified; sorting gives every run the same sequence of pages.
        std::sort(out.begin(), out.end());
        return out;
    }();
    return files;
}

// Holds the whole manual in memory, one string for each entry of Files() and in the same order.
// HavePages makes the first call, before a benchmark's timed loop, so the benchmarks that parse
// these strings do not time the disk.
const std::vector<std::string>& Pages()
{
    static const std::vector<std::string> pages = []
    {
        std::vector<std::string> out;
        for (const fs::path& file : Files())
        {
            std::ifstream in(file, std::ios::binary);
            std::ostringstream text;
            // An empty file inserts nothing and only sets the stream's fail bit, so its page
            // becomes an empty string.
            text << in.rdbuf();
            out.push_back(text.str());
        }
        return out;
    }();
    return pages;
}

int64_t TotalBytes()
{
    int64_t total = 0;
    for (const std::string& page : Pages())
        total += static_cast<int64_t>(page.size());
    return total;
}

// A page that keeps nothing.
class NullPage : public CHtmlPageSink
{
public:
    // One fixed address for every page, so relative links are all taken against the same base.
    utfstring GetAddress() const override { return "http://bench.test/page.html"; }
    utfstring GetCharset() const override { return "utf-8"; }
    void SetCharset(std::string_view, int32_t) override {}
    void SetContentType(std::string_view) override {}
    void AddHeader(std::string_view, std::string_view) override {}
    // Answering true here, and false to HasTitle and HasDocType, never changes from page to page,
    // so one NullPage can serve the whole manual without one page affecting the next.
    bool FollowsLinks() const override { return true; }
    void StopFollowingLinks() override {}
    void LeavePageTree() override {}
    void SetXmlDeclaration() override {}
    void SetReexamine() override {}
    bool OwnLinkExists() const override { return true; }
    bool HasTitle() const override { return false; }
    void SetTitle(const utfstring&) override {}
    bool HasDocType() const override { return false; }
    void SetDocType(const utfstring&) override {}
    void SetMeta(const utfstring&, const utfstring&) override {}
    // Uses the address, so that the compiler cannot drop the work that produced it.
    void AddLinkOut(const CHtmlFoundLink& link) override { benchmark::DoNotOptimize(link.address.data()); }
    void SetBaseLink(const CHtmlFoundLink&) override {}
    bool IsThisPage(const utfstring&) const override { return false; }
    bool IsOwnUrl(const utfstring&) const override { return false; }
    bool SetRedirectUrl(const utfstring&) override { return true; }
    bool IsHomePageOfHomeSite() const override { return false; }
    void BlockHomeSite() override {}
    bool IsTypedAsHtml() const override { return true; }
    void NoteRule(const char*, uint64_t) override {}
    void ParseFailed(const char*) override {}
    void EnterName(const OsString&, const OsString&) override {}
};

// The bytes read, as the byte rate and as a counter in decimal megabytes per
// second.
void ReportThroughput(benchmark::State& state)
{
    // Each iteration reads the whole manual once. With 20,000,000 bytes and 10 iterations, bytes
    // is 200,000,000 and the counter holds 200; kIsRate divides that by the time, so 2 seconds
    // would show as 100.
    const int64_t bytes = state.iterations() * TotalBytes();
    state.SetBytesProcessed(bytes);
    state.counters["MB"] = benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsRate);
}

// Has to come first in each benchmark: it loads the pages outside the timing, and on false the
// caller must return without entering its loop.
bool HavePages(benchmark::State& state)
{
    if (Pages().empty())
    {
        state.SkipWithError("postgresql-doc-15 is not installed");
        return false;
    }
    return true;
}

// Counts tokens as it goes, which also gives the scanner's results a use. A new scanner is made
// for each page, so no state carries over from the page before.
void BM_HtmlScanner(benchmark::State& state)
{
    if (!HavePages(state))
        return;
    int64_t tokens = 0;
    for (auto _ : state)
        for (const std::string& page : Pages())
        {
            MemoryBuffer buffer(page);
            std::istream input(&buffer);
            CHtmlScanner scanner(input, nullptr);
            const char* value = nullptr;
            yy::location location;
            int code;
            // The scanner returns 0 at the end of the input.
            while ((code = scanner.yylex(&value, &location)) != 0)
            {
                ++tokens;
                // There is no driver here to react to a script's start tag, so the loop does what
                // NullDriver::StartScript does: it tells the scanner that element content follows.
                // Without it the script's text would be scanned as markup and the token count
                // would differ.
                if (code == yy::CHtmlParser::token::SCRIPT_START)
                    scanner.StartElementContent(code);
            }
        }
    ReportThroughput(state);
    // The count covers all iterations; dividing gives the tokens of one pass. Three iterations
    // totalling 1,500,000 tokens show as 500,000.
    state.counters["tokens"] = static_cast<double>(tokens) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HtmlScanner)->Unit(benchmark::kMillisecond);

// Takes the same bytes through the same scanner as BM_HtmlScanner, so the difference between the
// two is roughly the cost of the grammar and its driver calls.
void BM_HtmlScannerAndGrammar(benchmark::State& state)
{
    if (!HavePages(state))
        return;
    for (auto _ : state)
        for (const std::string& page : Pages())
        {
            MemoryBuffer buffer(page);
            std::istream input(&buffer);
            CHtmlScanner scanner(input, nullptr);
            // The driver keeps a pointer to the scanner, so the scanner is declared first and
            // destroyed last.
            NullDriver driver(scanner);
            benchmark::DoNotOptimize(CHtmlParserDriver::Parse(driver));
        }
    ReportThroughput(state);
}
BENCHMARK(BM_HtmlScannerAndGrammar)->Unit(benchmark::kMillisecond);

// Runs the real extractor with default settings against a page that stores nothing, so the time is
// that of parsing and finding links, without the cost of building a web.
void BM_HtmlLinkExtractor(benchmark::State& state)
{
    if (!HavePages(state))
        return;
    NullPage page;
    const CHtmlCompilerSettings settings;
    for (auto _ : state)
        for (const std::string& bytes : Pages())
        {
            MemoryBuffer buffer(bytes);
            std::istream input(&buffer);
            benchmark::DoNotOptimize(CHtmlCompiler::ParseStream(page, input, settings, 0));
        }
    ReportThroughput(state);
}
BENCHMARK(BM_HtmlLinkExtractor)->Unit(benchmark::kMillisecond);

// The whole path of a crawl: each stored page read into a page of a web,
// its links resolved, indexed and turned into pages of the site.
void BM_HtmlPagesIntoTheWeb(benchmark::State& state)
{
    if (!HavePages(state))
        return;
    const CHtmlCompilerSettings settings;
    // front() is valid because HavePages has passed: Pages() has one entry for each file, so the
    // list is not empty.
    const utfstring folder = "file://" + Files().front().parent_path().string() + "/";
    for (auto _ : state)
    {
        // Made again in each pass, since the web is emptied at the end of it, and declared inside
        // the loop so that it outlives the Clear() below.
        CLink start(nullptr, (folder + "index.html").c_str(), CLink::typeLink);
        CSite* site = g_theWeb.AddSite(start);
        CPage* home = site->AddPage(start);
        for (const fs::path& file : Files())
        {
            // The home page takes ownership of the new link; the target is the page it leads to
            // and may be null, which is checked next.
            CPage* page =
                home->AddLinkOut(std::make_unique<CLink>(home, (folder + file.filename().string()).c_str(),
                                                         CLink::typeLink))
                    .target;
            // A page may already exist because an earlier page linked to it. The flag, not its
            // existence, tells whether it was parsed, so two names that lead to one page do not
            // parse it twice.
            if (page && !page->TestFlag(PageFlag::Visited))
            {
                page->SetFlags(PageFlag::Visited, true);
                // Given the path and not the bytes from Pages(), so reading the file is part of
                // the time here, unlike in the other benchmarks.
                ParseHtmlPage(*page, file.wstring(), nullptr, settings, 0);
            }
        }
        // Read before Clear() empties the web. Each pass overwrites it, so it is the count of one
        // pass.
        state.counters["pages"] = static_cast<double>(site->GetPageCount());
        // Inside the loop, so taking the web down is timed too; without it the next pass would
        // find its pages already present and marked as visited.
        g_theWeb.Clear();
    }
    ReportThroughput(state);
}
BENCHMARK(BM_HtmlPagesIntoTheWeb)->Unit(benchmark::kMillisecond);

void BM_Libxml2HtmlParser(benchmark::State& state)
{
    if (!HavePages(state))
        return;
    // Recovery lets broken markup still give a tree, and the silenced messages keep printing out
    // of the time.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    for (auto _ : state)
        for (const std::string& page : Pages())
        {
            htmlDocPtr document =
                htmlReadMemory(page.data(), static_cast<int>(page.size()), "page.html", "utf-8", options);
            benchmark::DoNotOptimize(document);
            // The tree is freed within the timed loop, so the figure covers building and releasing
            // it, and memory does not grow from page to page.
            xmlFreeDoc(document);
        }
    ReportThroughput(state);
}
BENCHMARK(BM_Libxml2HtmlParser)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
