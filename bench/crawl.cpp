// Crawls a start address with a host of its own that keeps nothing, and
// prints what the crawl found and what it cost: pages, links, requests,
// pages by status, seconds, pages per second, peak memory (resident, and the
// allocator's largest heap during the crawl) and the resident memory before
// and after the crawl, the pages parsed ahead by the download
// threads (and filed from that parse), and the limit that stopped the
// crawl's growth, if any.
//
//     crawl <start address> [--depth N] [--pages N] [--delay MS] [--threads N]
//           [--robots 0|1] [--javascript N] [--subdomains 0|1] [--folder]
//           [--block PATTERN]... [--check] [--predicate-threads N] [--no-run-ahead]
//           [--checks-end-at-once] [--user-settings] [--issues FILE] [--rule-times N]
//
// Without --check the crawl follows links only (scripts not parsed, no
// rules). --check runs the whole page check: the program's rule set with
// markup validation and scripts parsed, and prints the time each stage took,
// summed over the threads that ran it. --predicate-threads sets how many
// threads run a page's rule predicates (default: one a core, up to 4).
// --no-run-ahead makes every markup validation run OpenSP on the scan
// thread, none ahead of it on workers. --checks-end-at-once makes the scan
// thread wait for each page's predicates rather than go on with the next
// page while they run. --issues writes every page's issues (address, rule,
// locations, texts) to the file, to compare the findings of two builds;
// --rule-times prints the time of all rules' checks and the N rules whose
// checks took longest.
//
// The crawl reads and writes settings in a private folder made for the run
// and removed after it; --user-settings uses the user's own settings
// instead. Not a Google Benchmark: a crawl is one long run, measured once.
#include "BenchCrawlSupport.h"
#include "Checking/OpenSpRunAhead.h"
#include "Checking/PendingPageCheck.h"
#include "Checking/Validator.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Engine/Crawler.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"
#include "HeapPeakSampler.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"
#include "Settings/PrefsStore.h"
#include "Settings/Rule.h"
#include "Settings/RuleSet.h"
#include "WebAccess/Http/BrowserControl.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace
{

int Usage()
{
    std::fprintf(stderr,
                 "usage: crawl <start address> [--depth N] [--pages N] [--delay MS] [--threads N]\n"
                 "             [--robots 0|1] [--javascript N] [--subdomains 0|1] [--folder]\n"
                 "             [--block PATTERN]... [--check] [--predicate-threads N] [--no-run-ahead]\n"
                 "             [--checks-end-at-once] [--user-settings] [--issues FILE] [--rule-times N]\n");
    return 2;
}

// The stages of a page check whose times the crawl keeps.
struct Stage
{
    const char* name;
    WebTimer timer;
};
constexpr Stage kStages[] = {
    {"collect", WebTimer::Collect},
    {"parse", WebTimer::ParseTagSoup},
    {"validate", WebTimer::ParseValidator},
    {"parse css", WebTimer::ParseCss},
    {"parse scripts", WebTimer::ParseJs},
    {"check", WebTimer::Check},
    {"rules", WebTimer::CheckRules},
    {"names", WebTimer::AccName},
    {"text", WebTimer::Stats},
};

// The program's own rule set, as the shipped program loads it.
void LoadProgramRules()
{
    g_thePrefs.m_rulesDir = GetBuiltInRulesFolder();
    g_thePrefs.m_ruleSetFile = g_thePrefs.m_rulesDir + L"current.ruleset";
    g_theRuleSet.Clear();
    g_theRuleSet.Init();
}

void PrintStageTimes()
{
    long download = 0;
    if (const CBrowserControl* browser = AppGetBrowserControl())
        download = static_cast<long>(browser->GetDownloadTimer().GetMilliseconds());
    std::printf("stage download\t%ld ms\n", download);
    for (const Stage& stage : kStages)
        std::printf("stage %s\t%ld ms\n", stage.name,
                    static_cast<long>(g_theWeb.GetTimer(stage.timer).GetMilliseconds()));
}

// Every page's issues in the order the pages and their issues are kept.
void WriteIssues(const std::string& path)
{
    std::ofstream out(path);
    for (const auto& site : g_theWeb.GetSites())
        for (const CPage* page : site->GetPages())
            for (const CIssue& issue : page->m_issues)
            {
                const auto* rule = dynamic_cast<const CRule*>(issue.m_rule);
                out << page->Url() << '\t' << (rule ? rule->m_id : utfstring("?"));
                for (const uint64_t location : issue.GetLocations())
                    out << ' ' << (location & 0xffffffffu) << ':' << (location >> 32);
                for (const utfstring& text : issue.m_texts)
                    out << "\t" << text;
                out << '\n';
            }
}

// The rules whose checks took longest, with their milliseconds.
void PrintRuleTimes(size_t count)
{
    std::vector<std::pair<double, const CRule*>> times;
    for (const auto& [id, rule] : g_theRuleSet.GetRules())
        if (rule)
            times.emplace_back(static_cast<double>(rule->m_timer.m_elapsed) / 1e6, rule.get());
    std::sort(times.begin(), times.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    double total = 0;
    for (const auto& [ms, rule] : times)
        total += ms;
    if (count > 0)
        std::printf("rules in all\t%.1f ms\n", total);
    for (size_t i = 0; i < std::min(count, times.size()); ++i)
        std::printf("rule %s\t%.1f ms\t%lld checks\n", times[i].second->m_id.c_str(), times[i].first,
                    static_cast<long long>(times[i].second->m_checks - times[i].second->m_filteredChecks));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string start = argv[1];
    int32_t command = CrawlCommand::EntireSite;
    bool check = false;
    std::string issuesFile;
    size_t ruleTimes = 0;
    g_thePrefs.m_useJavaScript.m_value = 0;
    for (int i = 2; i < argc; ++i)
    {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--folder")
            command = CrawlCommand::Scoped;
        else if (option == "--check")
        {
            check = true;
            g_thePrefs.m_useJavaScript.m_value = 2;
        }
        else if (option == "--user-settings")
            continue;
        else if (option == "--no-run-ahead")
            COpenSpRunAhead::SetEnabled(false);
        else if (option == "--checks-end-at-once")
            CPendingPageCheck::SetEnabled(false);
        else if (!hasValue)
            return Usage();
        else if (option == "--depth")
            g_thePrefs.m_crawlDepth.m_value = std::atoll(argv[++i]);
        else if (option == "--pages")
            g_thePrefs.m_maxPageCount.m_value = std::atoll(argv[++i]);
        else if (option == "--delay")
            g_thePrefs.m_pageDelay.m_value = std::atoll(argv[++i]);
        else if (option == "--threads")
            g_thePrefs.m_downloadThreadCount = std::atoi(argv[++i]);
        else if (option == "--robots")
            g_thePrefs.m_useREP.m_value = std::atoll(argv[++i]);
        else if (option == "--javascript")
            g_thePrefs.m_useJavaScript.m_value = std::atoll(argv[++i]);
        else if (option == "--subdomains")
            g_thePrefs.m_visitSubDomains.m_value = std::atoll(argv[++i]);
        else if (option == "--block")
            g_thePrefs.m_blockedURLs.m_value.push_back(argv[++i]);
        else if (option == "--issues")
            issuesFile = argv[++i];
        else if (option == "--rule-times")
            ruleTimes = static_cast<size_t>(std::atoll(argv[++i]));
        else if (option == "--predicate-threads")
            CValidator::SetPredicateThreads(static_cast<size_t>(std::atoll(argv[++i])));
        else
            return Usage();
    }

    CBenchHost host;
    if (check)
    {
        LoadProgramRules();
        // The stage timers run while a log is kept; only their lines go in.
        g_theLog.Start(kLogTiming);
    }
    // The program makes its HTTP client as it starts, not as a crawl starts:
    // the client's set-up (curl's global initialisation among it) takes some
    // 7 ms here, which is no part of a crawl's time.
    AppGetBrowserControl();
    AppSetStateMapping();
    const long residentBefore = ResidentKb();
    const int64_t requestsBefore = CBrowserControl::GetRequestCount();
    const auto began = std::chrono::steady_clock::now();
    CHeapPeakSampler heapPeak;
    CCrawler(start).Crawl(command, false);
    heapPeak.Stop();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const int64_t requests = CBrowserControl::GetRequestCount() - requestsBefore;

    std::map<int32_t, long> statuses;
    long links = 0;
    g_theWeb.ForEachPage(
        [](CPage* page, void* data)
        {
            auto* counts = static_cast<std::map<int32_t, long>*>(data);
            ++(*counts)[page->GetStatus()];
        },
        &statuses);
    for (const auto& site : g_theWeb.GetSites())
        for (const CPage* page : site->GetPages())
            links += static_cast<long>(page->m_linksOut.size());

    const long pages = static_cast<long>(g_theWeb.CountPagesAtDepth(-1));
    std::printf("pages\t%ld\n", pages);
    std::printf("sites\t%zu\n", g_theWeb.GetSites().size());
    std::printf("links\t%ld\n", links);
    std::printf("requests\t%ld\n", static_cast<long>(requests));
    for (const auto& [status, count] : statuses)
        std::printf("status %d\t%ld\n", status, count);
    std::printf("threads\t%d\n", g_thePrefs.GetDownloadThreadCount());
    std::printf("seconds\t%.3f\n", seconds);
    std::printf("pages/s\t%.1f\n", seconds > 0 ? static_cast<double>(pages) / seconds : 0.0);
    std::printf("peak memory\t%ld KB\n", PeakResidentKb());
    if (heapPeak.HasSampled())
        std::printf("peak heap\t%zu KB at %.2f s\n", heapPeak.GetPeakBytes() / 1024,
                    heapPeak.GetPeakSeconds());
    std::printf("memory before crawl\t%ld KB\n", residentBefore);
    std::printf("memory after crawl\t%ld KB\n", ResidentKb());
    // Pages the download threads parsed ahead, and how many of those the
    // scan thread filed from that parse rather than parsing them itself.
    std::printf("parsed ahead\t%ld kept, %ld filed\n",
                static_cast<long>(g_theWeb.GetPreparedPages().GetKeptCount()),
                static_cast<long>(g_theWeb.GetPreparedPages().GetFiledCount()));
    const CWeb::Limit limit = g_theWeb.GetLimitHit();
    const int64_t value = limit == CWeb::Limit::Pages   ? g_thePrefs.m_maxPageCount.m_value
                          : limit == CWeb::Limit::Links ? g_thePrefs.GetMaxLinkCount()
                                                        : 0;
    const utfstring stopped = CWeb::DescribeLimit(limit, value);
    std::printf("stopped by\t%s\n",
                stopped.empty() ? "nothing: every page found was crawled" : stopped.c_str());
    if (check)
    {
        long issues = 0;
        for (const auto& site : g_theWeb.GetSites())
            for (const CPage* page : site->GetPages())
                issues += static_cast<long>(page->m_issues.size());
        std::printf("issues\t%ld\n", issues);
        const COpenSpRunAhead::CCounts validations = COpenSpRunAhead::GetCounts();
        std::printf("validations replayed\t%ld\n", static_cast<long>(validations.m_replayed));
        std::printf("validations run\t%ld\n", static_cast<long>(validations.m_live));
        PrintStageTimes();
        PrintRuleTimes(ruleTimes);
        if (!issuesFile.empty())
            WriteIssues(issuesFile);
        g_theLog.Stop();
    }
    g_theWeb.Clear();
    if (check)
    {
        ClosePrefsStore();
        g_theRuleSet.Clear();
    }
    return 0;
}
