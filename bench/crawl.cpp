// Crawls a start address with a host of its own that keeps nothing, and
// prints what the crawl found and what it cost: pages, links, requests,
// pages by status, seconds, pages per second and peak memory, and the limit
// that stopped the crawl's growth, if any.
//
//     crawl <start address> [--depth N] [--pages N] [--delay MS] [--threads N]
//           [--robots 0|1] [--javascript N] [--subdomains 0|1] [--folder]
//           [--block PATTERN]... [--user-settings]
//
// The crawl reads and writes settings in a private folder made for the run
// and removed after it; --user-settings uses the user's own settings
// instead. Not a Google Benchmark: a crawl is one long run, measured once.
#include "Engine/Crawler.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Text/TextConversion.h"
#include "Platform/AppHost.h"
#include "Host/HostSink.h"
#include "Settings/Prefs.h"
#include "WebAccess/Http/BrowserControl.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

namespace
{

std::string& PrivateFolder()
{
    static std::string folder;
    return folder;
}

void RemovePrivateFolder()
{
    std::error_code ignored;
    if (!PrivateFolder().empty())
        std::filesystem::remove_all(PrivateFolder(), ignored);
}

// The settings object reads its store while static objects are built, so
// the private folder is set up before any of them: $HOME, $XDG_CONFIG_HOME,
// $XDG_DATA_HOME and $TMPDIR point into it. (glibc passes the arguments.)
__attribute__((constructor(101))) void UsePrivateSettings(int argc, char** argv, char**)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--user-settings") == 0)
            return;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/quorv-crawl-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return;
    PrivateFolder() = pattern;
    std::filesystem::create_directories(pattern + "/tmp");
    setenv("HOME", pattern.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (pattern + "/data").c_str(), 1);
    setenv("TMPDIR", (pattern + "/tmp").c_str(), 1);
    // Registered before any static object exists, so it runs after all of
    // them are gone.
    std::atexit(RemovePrivateFolder);
}

// A host that shows nothing and keeps only the last status text, so that a
// long crawl's memory is the crawl's own.
class CBenchHost final : public CHostSink, public CHostMainQueue
{
public:
    CBenchHost() { AppSetHost(this, this); }
    ~CBenchHost() override { AppSetHost(nullptr, nullptr); }
    CBenchHost(const CBenchHost&) = delete;
    CBenchHost& operator=(const CBenchHost&) = delete;

    void UpdateProgressIndicator(double) override {}
    void UpdateScanProgressStatus(const OsString& text) override
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_lastStatus = text;
    }
    void UpdateCounts(const utfstring&, const utfstring&, const utfstring&) override {}
    void ReportMessage(const utfstring& message, unsigned type) override
    {
        std::fprintf(stderr, "%s%s\n", (type & 0xF0) == 0x10 ? "error: " : "", message.c_str());
    }
    void StopBusy() override {}
    void SelectStyleControls() override {}

    bool IsMainThread() const override { return true; }
    void Post(std::function<void()> work) override { work(); }
    void PerformAndWait(std::function<void()> work) override { work(); }

private:
    std::mutex m_mutex;
    OsString m_lastStatus;
};

// Peak resident memory of the process in kilobytes.
long PeakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

int Usage()
{
    std::fprintf(stderr, "usage: crawl <start address> [--depth N] [--pages N] [--delay MS] [--threads N]\n"
                         "             [--robots 0|1] [--javascript N] [--subdomains 0|1] [--folder]\n"
                         "             [--block PATTERN]... [--user-settings]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string start = argv[1];
    int32_t command = CrawlCommand::EntireSite;
    g_thePrefs.m_useJavaScript.m_value = 0;
    for (int i = 2; i < argc; ++i)
    {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--folder")
            command = CrawlCommand::Scoped;
        else if (option == "--user-settings")
            continue;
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
        else
            return Usage();
    }

    CBenchHost host;
    AppSetStateMapping();
    const int64_t requestsBefore = CBrowserControl::GetRequestCount();
    const auto began = std::chrono::steady_clock::now();
    CCrawler(start).Crawl(command, false);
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
    const CWeb::Limit limit = g_theWeb.GetLimitHit();
    const int64_t value = limit == CWeb::Limit::Pages   ? g_thePrefs.m_maxPageCount.m_value
                          : limit == CWeb::Limit::Links ? g_thePrefs.GetMaxLinkCount()
                                                        : 0;
    const utfstring stopped = CWeb::DescribeLimit(limit, value);
    std::printf("stopped by\t%s\n",
                stopped.empty() ? "nothing: every page found was crawled" : stopped.c_str());
    g_theWeb.Clear();
    return 0;
}
