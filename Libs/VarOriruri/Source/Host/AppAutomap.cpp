// The unattended rescan of a saved report, and showing a report from any
// thread.
#include "Host/AppScan.h"

#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Engine/Crawler.h"
#include "Foundation/Threads/WakeSignal.h"
#include "Host/HostDispatch.h"
#include "Host/HostFailures.h"
#include "Maps/SiteMap.h"
#include "Platform/AppHost.h"

namespace
{
// The address of the loaded web's home page; empty when there is none.
utfstring HomePageAddress()
{
    const CSite* site = g_theWeb.GetStartSite();
    const CPage* home = site ? site->GetHomePage() : nullptr;
    return home ? home->Url() : utfstring();
}
} // namespace

// A null location is treated as an empty path.
bool AppAutomap(const wchar_t* location, utfstring* problem)
{
    bool saved = false;
    utfstring failure;
    const OsString path = location ? location : L"";
    RunCatchingFailures(
        "AppAutomap",
        [&]
        {
            const CSiteMap* opened = OpenMapOnThread(path);
            CrawlerHostState.exchange(kHostMapping);
            CrawlWakeSignal().Notify();
            const utfstring address = opened ? HomePageAddress() : utfstring();
            if (address.empty())
            {
                failure = "The report names no site to scan.";
                return;
            }
            // The crawler is local to the lambda, so it is destroyed before the state becomes
            // terminating.
            CCrawler crawler(address);
            crawler.Crawl(CrawlCommand::Rescan, false);
            // The map to save is fetched after the crawl; the opened one served just to check that
            // loading worked.
            CSiteMap* map = CSiteMap::GetCurrentMap();
            if (!map)
            {
                failure = "The rescan made no site map.";
                return;
            }
            SaveMapOnThread(map, path);
            // Set last, so a failure thrown while crawling or saving leaves the result false.
            saved = true;
        },
        &failure);
    // Stands outside the guarded lambda so that early returns and caught failures reach it too.
    CrawlerHostState.exchange(kHostTerminating);
    CrawlWakeSignal().Notify();
    if (problem)
        *problem = failure;
    return saved;
}

void AppNavigate(const char* address)
{
    // The address is copied into the posted function, since the caller's buffer may be gone when
    // it runs. Failures are caught in there because the caller can no longer receive them.
    PostToSink([location = utfstring(address ? address : "")](CHostSink& sink)
               { RunCatchingFailures("AppNavigate", [&] { sink.ShowReportWithLocation(location); }); });
}
