/*
 * Crawl is the entry point: it clears the shared results in g_theWeb and g_theRuleSet, has
 * RunTraverse fill g_theWeb, and builds the map from that. Errors travel as pointers to CError
 * objects, so the handler that keeps one must also release it. Some traversal errors are held
 * until the map is in place, while the others skip the map and go straight to the outer handler.
 * Both ways end in the same tail, which stops the timer before WritePerformanceLog reads it.
 */
#include "Engine/Crawler.h"

#include "Crawl/Link.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Css/CssEngine.h"
#include "Drawing/TextEngineWarmUp.h"
#include "Foundation/Error.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Utilities.h"
#include "Maps/SiteMap.h"
#include "Platform/AppHost.h"
#include "Settings/ParseLinkRule.h"
#include "Settings/Prefs.h"
#include "Settings/Rule.h"
#include "Settings/RuleSet.h"
#include "WebAccess/Http/BrowserControl.h"

#include <memory>

namespace
{
// 2 MiB, held during the traversal and freed before the results are made, so that a crawl that ran
// out of memory still has some to finish with.
constexpr size_t kMemoryReserveBytes = 2097152;
constexpr int32_t kStatusOk = 200;
constexpr unsigned kReportIcon = 16;

// Does nothing when the host has no browser control. Crawl passes 1 at its start and 0 in its
// tail.
void SetBrowserScanState(int32_t state)
{
    if (CBrowserControl* browser = AppGetBrowserControl())
        browser->SetScanState(state);
}

// The performance log's timer lines, in order.
struct TimerLine
{
    // Must hold exactly one %ld, since WritePerformanceLog passes one long for it.
    const char* format;
    WebTimer timer;
};
constexpr TimerLine kTimerLines[] = {
    {"Traverse:\t%ld\tmillisecs\n", WebTimer::Traverse},
    {"Collect:\t%ld\tmillisecs\n", WebTimer::Collect},
    {"Check:\t%ld\tmillisecs\n", WebTimer::Check},
    {"Wait:\t%ld\tmillisecs\n", WebTimer::Wait},
    {"Parse Tag Soup:\t%ld\tmillisecs\n", WebTimer::ParseTagSoup},
    {"Parse Validator:\t%ld\tmillisecs\n", WebTimer::ParseValidator},
    {"Parse CSS:\t%ld\tmillisecs\n", WebTimer::ParseCss},
    {"Apply CSS:\t%ld\tmillisecs\n", WebTimer::ApplyCss},
    {"Parse JS:\t%ld\tmillisecs\n", WebTimer::ParseJs},
    {"Apply JS:\t%ld\tmillisecs\n", WebTimer::ApplyJs},
    {"Check Rules:\t%ld\tmillisecs\n", WebTimer::CheckRules},
    {"Thumb:\t%ld\tmillisecs\n", WebTimer::Thumb},
    {"Stats:\t%ld\tmillisecs\n", WebTimer::Stats},
    {"Scripted Changes:\t%ld\tmillisecs\n", WebTimer::ScriptedChanges},
    {"Script Ready:\t%ld\tmillisecs\n", WebTimer::ScriptReady},
    {"Acc Name:\t%ld\tmillisecs\n", WebTimer::AccName},
    {"View Page:\t%ld\tmillisecs\n", WebTimer::ViewPage},
    {"PDF Validator:\t%ld\tmillisecs\n", WebTimer::PdfValidator},
    {"Image Validator:\t%ld\tmillisecs\n", WebTimer::ImageValidator},
};
} // namespace

void CrawlStartHook() {}
void CrawlEndHook() {}

CCrawler::CCrawler(const utfstring& startUrl) : m_startUrl(startUrl)
{
    g_theLog.SetCrawlUrl(m_startUrl.c_str());
}

CCrawler::CCrawler(const utfstring& startUrl, const std::vector<utfstring>& extraUrls)
    : m_startUrl(startUrl), m_extraUrls(extraUrls)
{
    g_theLog.SetCrawlUrl(m_startUrl.c_str());
}

void CCrawler::RunTraverse(int32_t command, std::unique_ptr<CLink> startLink)
{
    // The traversal takes ownership of these links. For a crawler made without extra addresses the
    // list is empty.
    std::vector<std::unique_ptr<CLink>> extras;
    for (const utfstring& address : m_extraUrls)
        extras.push_back(std::make_unique<CLink>(nullptr, address.c_str(), CLink::typeLink));
    // Rescan and 8 pass the web its own scope and scan type back, so a recheck covers what the
    // previous crawl covered; the other branches set both afresh.
    if (command == CrawlCommand::Scoped)
        g_theWeb.Traverse(std::move(startLink), std::move(extras), CrawlScope::StartSite, ScanType::Folder,
                          TraverseMode::NewCrawl);
    else if (command == CrawlCommand::Rescan || command == 8)
        g_theWeb.Traverse(std::move(startLink), std::move(extras), g_theWeb.m_scope, g_theWeb.m_scanType,
                          TraverseMode::Recheck);
    else
        g_theWeb.Traverse(std::move(startLink), std::move(extras), CrawlScope::StartSite, ScanType::WholeSite,
                          TraverseMode::NewCrawl);
}

void CCrawler::Crawl(int32_t command, bool writeTemporary)
{
    m_timer.Start();
    SetBrowserScanState(1);
    g_thePrefs.AddRecentScan(m_startUrl.c_str(), command);
    std::unique_ptr<char[]> reserve(new char[kMemoryReserveBytes]);

    try
    {
        g_theLog.Log(kLogThread, "\n\n\n***** Start of Crawl *****\n\n");
        if (const int code = InFlightCheck(1))
            throw new CError(code, __FILE__, __LINE__);
        // Comes after the check above, so a crawl refused there leaves the link index and rule
        // results of the previous one in place.
        g_theWeb.ClearLinkIndex();
        g_theRuleSet.ResetCrawlResults();
        const int64_t start = GetTimeMs();

        auto startLink = std::make_unique<CLink>(nullptr, m_startUrl.c_str(), CLink::typeLink);
        // Copied now because startLink is moved into RunTraverse, and the scheme is needed again
        // for the usage totals.
        const uint8_t scheme = startLink->m_scheme;
        if (scheme != CLink::schemeHttp && scheme != CLink::schemeFile && scheme != CLink::schemeUpload)
            throw new CWarning(kErrInvalidAddress, __FILE__, __LINE__);
        AppOnCrawlStart();
        CrawlStartHook();
        // The map drawn at the end measures its labels; the text engine
        // starts meanwhile.
        const CTextEngineWarmUp warmUp;

        CError* held = nullptr;
        try
        {
            RunTraverse(command, std::move(startLink));
        }
        catch (CError* error)
        {
            // Severity 1 and a full memory let the crawl go on to its results. Anything else, a
            // null pointer included, is rethrown to the outer handler, after the end hook so that
            // it still pairs with the start hook.
            if (!error || (error->GetSeverity() != 1 && error->GetCode() != kErrMemFull))
            {
                CrawlEndHook();
                throw;
            }
            // Results are still made from what was crawled; the error is
            // shown afterwards.
            held = error;
        }
        reserve.reset();
        CrawlEndHook();

        if (AppGetState() == kHostTerminating)
        {
            // The throw below leaves this scope, and the outer handler releases only the error it
            // catches, so the held one must go here.
            CError::Release(held);
            throw new CSilentError(__FILE__, __LINE__);
        }
        CSite* startSite = g_theWeb.GetStartSite();
        if (!startSite)
        {
            CError::Release(held);
            throw new CWarning(kErrInvalidAddress, __FILE__, __LINE__);
        }
        AppStatus(kTextGeneratingResults);

        // Stays empty for a rescan without a current map or style, or when the settings hold no
        // style; then no map is made and the current one stays. Existing styles are cloned because
        // the new map takes ownership of its style.
        std::unique_ptr<CMapStyle> style;
        const bool rescan = command >= CrawlCommand::Rescan && command <= 8;
        if (command >= 0 && command <= 3)
            style = CMapStyle::NewStyle(-1, nullptr);
        else if (rescan)
            style = CSiteMap::GetCurrentMap() && CSiteMap::GetCurrentMap()->GetStyle()
                        ? CSiteMap::GetCurrentMap()->GetStyle()->Clone()
                        : nullptr;
        else if (g_thePrefs.m_mapStyle)
            style = g_thePrefs.m_mapStyle->Clone();

        AppSetBusy();
        if (style)
        {
            std::unique_ptr<CSiteMap> map = CSiteMap::NewMap(std::move(style));
            map->Create();
            // The folder is read from the old map, so this must come before SetCurrentMap replaces
            // it.
            if ((command == CrawlCommand::Rescan || command == 8) && CSiteMap::GetCurrentMap())
                map->SetThumbnailFolder(CSiteMap::GetCurrentMap()->GetThumbnailFolder());
            if (writeTemporary)
                map->SaveTemp(0x400000, true);
            CSiteMap::SetCurrentMap(std::move(map));
        }
        AppOnResultsReady();

        // Taken before a held error is shown, so the time its message stays open does not count.
        // m_timer runs on until the tail and does include it.
        const int64_t elapsed = GetTimeMs() - start;
        if (scheme != CLink::schemeFile)
        {
            g_thePrefs.m_mappingTime.m_value += elapsed;
            g_thePrefs.m_sitesMapped.m_value += 1;
            g_thePrefs.m_pagesMapped.m_value += startSite->GetPageCount();
        }
        AppUpdateProgress(0);
        AppStopBusy();

        if (held)
        {
            const int result = CError::Report(held, kReportIcon);
            (void)result;
            CError::Release(held);
        }

        // With 200 pages, 190 of status 200 and 5 user pages give 195, which is below 200, so
        // problems are signalled unless the crawl was cancelled or spans all sites.
        const int64_t good =
            g_theWeb.CountPagesWithStatus(kStatusOk) + g_theWeb.CountPagesWithStatus(kStatusUserPage);
        if (good < g_theWeb.CountPagesAtDepth(-1) && AppGetState() != kHostCancelRequested &&
            g_theWeb.m_scope != CrawlScope::AllSites)
            AppOnCrawlProblems();
        g_theLog.Log(kLogThread, "\n\n\n***** End of Crawl (%ld secs) *****\n\n",
                     static_cast<long>(elapsed / 1000));
    }
    catch (CError* error)
    {
        reserve.reset();
        const int result = CError::Report(error, kReportIcon);
        // Zeroed so that a null error logs as empty text.
        wchar_t text[256] = {};
        if (error)
            error->GetMessage(text, 256);
        g_theLog.Log(kLogError, "CCrawler:Crawl caught CError %ls ret=%d\n", text, result);
        CError::Release(error);
    }

    // Also needed after an error thrown between AppSetBusy and the AppStopBusy of the normal path.
    AppStopBusy();
    SetBrowserScanState(0);
    m_timer.Stop();
    WritePerformanceLog();
    CCssEngine::LogStatistics();
    LogUnusedRules();
}

// Also runs after a failed crawl, so a missing start site is logged as 0 pages.
void CCrawler::WritePerformanceLog()
{
    g_theLog.Log(kLogTiming, "Performance Timings\n");
    const CSite* startSite = g_theWeb.GetStartSite();
    g_theLog.Log(kLogTiming, "Pages:\t%ld onsite\t%ld total\n",
                 static_cast<long>(startSite ? startSite->GetPageCount() : 0),
                 static_cast<long>(g_theWeb.CountPagesAtDepth(-1)));
    g_theLog.Log(kLogTiming, "Crawl:\t%ld\tmillisecs\n", static_cast<long>(m_timer.GetMilliseconds()));
    for (const TimerLine& line : kTimerLines)
        g_theLog.Log(kLogTiming, line.format,
                     static_cast<long>(g_theWeb.GetTimer(line.timer).GetMilliseconds()));
    long download = 0;
    if (const CBrowserControl* browser = AppGetBrowserControl())
        download = static_cast<long>(browser->GetDownloadTimer().GetMilliseconds());
    g_theLog.Log(kLogTiming, "Download:\t%ld\tmillisecs\n", download);
    g_theLog.Log(kLogTiming, "RuleId\tMillisecs\n");
    // One hundredth of the rule checking time: at 5000 ms the limit is 50, so a rule of 51 ms is
    // listed and one of 50 is not. Below 100 ms it is 0, which lists every rule that took at least
    // 1 ms.
    const int64_t threshold =
        static_cast<int64_t>(g_theWeb.GetTimer(WebTimer::CheckRules).GetMilliseconds()) / 100;
    int64_t total = 0;
    int64_t filtered = 0;
    for (const auto& [id, rule] : g_theRuleSet.GetRules())
    {
        if (!rule)
            continue;
        const int64_t ms = static_cast<int64_t>(rule->m_timer.GetMilliseconds());
        total += ms;
        if (ms > threshold)
            g_theLog.Log(kLogTiming, "%hs\t%ld\n", rule->m_id.c_str(), static_cast<long>(ms));
        // One nonzero key is enough to count the rule as filtered.
        bool hasFilter = false;
        for (const uint32_t key : rule->m_filterKeys)
            hasFilter = hasFilter || key != 0;
        if (hasFilter)
            ++filtered;
    }
    // Parse link rules add to the total time but not to the filter percentage.
    for (const auto& rule : g_theRuleSet.GetParseLinks())
    {
        if (!rule)
            continue;
        const int64_t ms = static_cast<int64_t>(rule->m_timer.GetMilliseconds());
        total += ms;
        if (ms > threshold)
            g_theLog.Log(kLogTiming, "%hs\t%ld\n", rule->m_ruleId.c_str(), static_cast<long>(ms));
    }
    g_theLog.Log(kLogTiming, "Rules: %ld millisecs\n", static_cast<long>(total));
    // The check avoids a division by zero. The percentage is rounded down: 3 filtered rules of 8
    // give 37.
    if (const size_t count = g_theRuleSet.GetRules().size(); count > 0)
        g_theLog.Log(kLogTiming, "Rules: %ld%% rules have filters\n",
                     static_cast<long>(100 * filtered / static_cast<int64_t>(count)));
}
