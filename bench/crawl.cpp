// Crawls a start address with the headless host and prints what the crawl
// found: pages, links, pages by status, seconds and peak memory.
//
//     crawl <start address> [--depth N] [--pages N] [--delay MS] [--robots 0|1]
//           [--javascript N] [--subdomains 0|1] [--folder] [--block PATTERN]...
//
// Not a Google Benchmark: a crawl is one long run, measured once.
#include "Crawl/Crawler.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Host/AppHost.h"
#include "Host/HeadlessHost.h"
#include "Settings/Prefs.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

namespace
{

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
    std::fprintf(stderr,
                 "usage: crawl <start address> [--depth N] [--pages N] [--delay MS] [--robots 0|1]\n"
                 "             [--javascript N] [--subdomains 0|1] [--folder] [--block PATTERN]...\n");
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
        else if (!hasValue)
            return Usage();
        else if (option == "--depth")
            g_thePrefs.m_crawlDepth.m_value = std::atoll(argv[++i]);
        else if (option == "--pages")
            g_thePrefs.m_maxPageCount.m_value = std::atoll(argv[++i]);
        else if (option == "--delay")
            g_thePrefs.m_pageDelay.m_value = std::atoll(argv[++i]);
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

    CHeadlessHost host(stderr);
    host.Install();
    AppSetStateMapping();
    const auto began = std::chrono::steady_clock::now();
    CCrawler(start).Crawl(command, false);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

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

    std::printf("pages\t%ld\n", static_cast<long>(g_theWeb.CountPagesAtDepth(-1)));
    std::printf("sites\t%zu\n", g_theWeb.GetSites().size());
    std::printf("links\t%ld\n", links);
    for (const auto& [status, count] : statuses)
        std::printf("status %d\t%ld\n", status, count);
    std::printf("seconds\t%.3f\n", seconds);
    std::printf("peak memory\t%ld KB\n", PeakResidentKb());
    g_theWeb.Clear();
    return 0;
}
