// The traversal: one crawl on the scan thread, from the start link through
// the visit loop and the second pass to the end-of-crawl passes, with its
// progress reports and the errors it holds back.
#include "Crawl/CrawlCollect.h"
#include "Crawl/ImageFilesWriter.h"
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/PageChecker.h"
#include "Crawl/PageTree.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Css/CssEngine.h"
#include "Foundation/Error.h"
#include "Foundation/LogContext.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Threads/WorkerThread.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"
#include "Settings/Rule.h"
#include "WebAccess/Http/BrowserControl.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

namespace
{
// Collections slower than this are logged.
constexpr uint64_t kSlowCollectMs = 120000;

// Line 1, column 1.
constexpr uint64_t kFirstPosition = 1ull | (1ull << 32);

// Waits while the crawl is paused, as WaitWhilePaused, with the check still
// waiting finished first, so that a paused crawl shows every visited page
// with its issues.
int32_t FinishChecksWhilePaused()
{
    if (AppGetState() == kHostPaused)
        FinishPendingPageCheck();
    return WaitWhilePaused();
}
} // namespace

void CWeb::Traverse(std::unique_ptr<CLink> startLink, std::vector<std::unique_ptr<CLink>> extraLinks,
                    CrawlScope scope, ScanType scanType, TraverseMode mode)
{
    // With no threads the scan thread downloads every page itself.
    const int threads = std::clamp(g_thePrefs.GetDownloadThreadCount(), 0, kWebDownloadThreads);

    m_startStamp = GetCurrentTicks();
    m_endStamp = 0;
    GetTimer(WebTimer::Traverse).Start();
    AppSetProgress(nullptr, 0);
    CCssEngine::FreeStyleSheetCache();

    if (mode == TraverseMode::Recheck)
    {
        CCriticalSectionLock hold(m_lock);
        ClearLinkIndex();
        for (const auto& site : m_sites)
        {
            for (CPage* page : site->GetPages())
                if (page)
                {
                    page->SetFlags(PageFlag::Visited, false);
                    page->SetDownloadState(DownloadState::None);
                    IndexLink(page->m_link.get());
                }
            if (CPage* robots = site->GetRobotsTxtPage())
            {
                robots->SetFlags(PageFlag::Visited, false);
                robots->SetDownloadState(DownloadState::None);
                IndexLink(robots->m_link.get());
            }
        }
    }
    else
    {
        // What an earlier crawl left in the working thumbnails folder goes.
        DeleteTempThumbnails();
        {
            CCriticalSectionLock hold(m_lock);
            Clear();
            RecountThumbnails();
        }
        m_crawlPrefs = std::make_unique<CPrefs>(startLink ? startLink->Url().c_str() : "", true);
        // The rule states consult the crawl's ignored rules too.
        SetCurrentCrawlPrefs(m_crawlPrefs.get());
    }

    {
        CCriticalSectionLock hold(m_lock);
        m_linkCount = 0;
        m_pageCount = 0;
        for (const auto& site : m_sites)
            for (const CPage* page : site->GetPages())
                if (page)
                {
                    m_linkCount += static_cast<int64_t>(page->m_linksOut.size());
                    ++m_pageCount;
                }
    }
    m_acceptingLinks = true;
    LoadStatusImages();
    // Written while the crawl runs; there when the traversal ends.
    const CImageFilesWriter imageFiles(g_thePrefs.m_tmpResourceDir);

    m_depthLimit = scanType == ScanType::PageOnly || scanType == ScanType::PageAndLinks
                       ? 0
                       : g_thePrefs.m_crawlDepth.m_value;
    // The start page and the extra addresses are already judged by this
    // crawl's scope and scan type (the folder rule, other sites).
    m_scope = scope;
    m_scanType = scanType;
    InstallUrlFilters();

    CPage* startPage = AddPage(AdoptStartLink(std::move(startLink)));
    CrawlScope taken = scope;
    if (startPage && !(m_startSite && m_startSite->m_blocked))
    {
        if (m_startSite)
            m_startSite->ReservePages(
                static_cast<size_t>(std::max<int64_t>(0, g_thePrefs.m_maxPageCount.m_value)));
        for (std::unique_ptr<CLink>& extra : extraLinks)
        {
            if (!extra)
                continue;
            extra->m_source = startPage;
            extra->m_position = kFirstPosition;
            CLink* filed = nullptr;
            {
                CCriticalSectionLock hold(m_lock);
                filed = startPage->m_linksOut.push_back(std::move(extra));
                startPage->RecountMemory();
            }
            AddPage(filed);
        }
    }
    else
    {
        if (!startPage)
        {
            CCriticalSectionLock hold(m_lock);
            if (m_startSite)
                m_startSite->m_blocked = true;
        }
        g_theLog.Log(kLogCrawl, "CWeb::Traverse: start page blocked\n");
        taken = CrawlScope::Blocked;
    }
    extraLinks.clear();

    if (CBrowserControl* browser = AppGetBrowserControl())
        browser->CopyCookies(startPage ? startPage->Url() : utfstring());

    m_scope = taken;
    m_scanType = scanType;
    m_traverseMode = mode;
    m_startTime = std::time(nullptr);

    CError* held = nullptr;
    if (taken == CrawlScope::StartOnly)
        m_traverseMode = TraverseMode::Idle;
    else
    {
        int64_t visited = 0;
        try
        {
            BeginPageCheckAhead();
            StartDownloadThreads(threads);
            visited = VisitPages();
            StopDownloadThreads(threads);
            m_acceptingLinks = false;
            visited = RecheckFlaggedPages(visited);
        }
        catch (CError* error)
        {
            m_acceptingLinks = true;
            if (error && error->GetSeverity() != 1)
            {
                StopDownloadThreads(threads);
                EndPageCheckAhead();
                m_preparedPages.Clear();
                m_traverseMode = TraverseMode::Idle;
                GetTimer(WebTimer::Traverse).Stop();
                throw;
            }
            held = error;
        }
        catch (const std::bad_alloc&)
        {
            g_theLog.Log(kLogError, "CWeb::Traverse: caught unexpected std::bad_alloc\n");
            held = CMemFullError::GetSafeError(__FILE__, __LINE__);
        }
        catch (const std::exception& exception)
        {
            g_theLog.Log(kLogError, "CWeb::Traverse: caught unexpected std::exception %hs\n",
                         exception.what());
            held = new CMsgError(Utf8ToOs(exception.what()), kErrInternal, __FILE__, __LINE__);
        }
        m_acceptingLinks = true;

        // Every thread has ended before the pages are examined as a whole.
        StopDownloadThreads(threads);
        EndPageCheckAhead();
        m_preparedPages.Clear();
        g_theLog.Log(kLogCrawl, "%ld pages crawled\n", static_cast<long>(visited));
        if (m_startSite)
            m_startSite->ShrinkPages();
        {
            CCriticalSectionLock hold(m_lock);
            for (const auto& site : m_sites)
            {
                for (CPage* page : site->GetPages())
                    if (page)
                    {
                        page->FixupLinks();
                        // Pages downloaded but never collected (a cancel,
                        // a failure) leave no cache file behind.
                        page->DeleteCacheFile();
                    }
                if (CPage* robots = site->GetRobotsTxtPage())
                    robots->DeleteCacheFile();
                site->ResetVisitFlags();
            }
        }
        const TraverseMode ran = m_traverseMode;
        m_traverseMode = TraverseMode::Idle;
        if (visited >= 1)
            SetWebStruct(ran == TraverseMode::Recheck ? nullptr : std::make_unique<CTreeWebStruct>(this));
    }

    GetTimer(WebTimer::Traverse).Stop();
    m_endStamp = GetCurrentTicks();
    if (held)
    {
        StopDownloadThreads(threads);
        throw held;
    }
}

void CWeb::VisitOnePage(CPage* page, bool regroup)
{
    (void)regroup;
    try
    {
        CollectCrawlPage(*page);
    }
    catch (const char* text)
    {
        // A fault raised as plain text ends this page's collection only.
        g_theLog.Log(kLogError, "CWeb::VisitPages: collect of %hs failed: %hs\n", page->Url().c_str(),
                     text ? text : "");
    }
    // Its links, headers and issues have changed.
    page->RecountMemory();
    // A parse ahead that the visit did not take is of no more use.
    m_preparedPages.Discard(*page);
}

int64_t CWeb::VisitPages()
{
    // A page's check may end while the next page is collected; the last
    // one ends when the loop does, however it ends.
    const CPendingPageCheckScope pending;
    CPage* page = GetNextPageToVisit();
    int64_t visited = 0;
    // A pause between two pages holds the loop here rather than ending it,
    // with the page before's check finished.
    while (page && FinishChecksWhilePaused() == kHostMapping)
    {
        if (page->GetStatus() != kStatusUserPage && !m_memoryLow)
        {
            CLogTimer& timer = GetTimer(WebTimer::Collect);
            const uint64_t before = timer.GetMilliseconds();
            timer.Start();
            VisitOnePage(page, false);
            timer.Stop();
            if (timer.GetMilliseconds() - before > kSlowCollectMs)
                g_theLog.Log(kLogCrawl, "CWeb::VisitPages: slow collect took %ld msecs for %hs\n",
                             static_cast<long>(timer.GetMilliseconds() - before), page->Url().c_str());
        }
        ++visited;
        ReportProgress(page, visited);
        FinishChecksWhilePaused();
        page = GetNextPageToVisit();
    }
    return visited;
}

CPage* CWeb::GetNextPageToVisit()
{
    CCriticalSectionLock hold(m_lock);
    const int code = InFlightCheck(1);
    m_memoryLow = false;
    CPage* page = PickFromVisitedSites([](CSite& site) { return site.GetNextPageToVisit(); });
    if (code != 0)
    {
        NoteLimitHit(Limit::Memory, code);
        if (m_scope != CrawlScope::AllSites)
            throw new CError(code, __FILE__, __LINE__, 1);
        // The page goes unread: it keeps the status it has rather than
        // passing for a checked one.
        m_memoryLow = page != nullptr;
        if (page)
            g_theLog.Log(kLogError, "CWeb::GetNextPageToVisit: memory low, %hs not collected\n",
                         page->Url().c_str());
    }
    return page;
}

int64_t CWeb::ProgressPercent(int64_t visited, int64_t maxPages, int mode)
{
    const int64_t linear = maxPages > 0 ? visited * 100 / maxPages : 0;
    const int64_t weight = std::min<int64_t>(visited / 2, 20);
    const int64_t logarithmic =
        visited > 0
            ? static_cast<int64_t>(std::log10(static_cast<double>(visited)) * static_cast<double>(weight))
            : 0;
    if (mode == 1)
        return linear;
    if (mode == 0)
        return logarithmic;
    return (linear + logarithmic) / 2;
}

void CWeb::ReportProgress(CPage* page, int64_t visited)
{
    int64_t found = 0;
    {
        CCriticalSectionLock hold(m_lock);
        for (const auto& site : m_sites)
            found += site->CountFoundPages();
    }
    const int64_t percent = ProgressPercent(visited, g_thePrefs.m_maxPageCount.m_value, AppGetProgressMode());
    if (page && visited > 0)
    {
        AppSetProgress(page, std::min<int64_t>(percent, 98));
        AppShowCounts(visited, found, static_cast<int64_t>(std::time(nullptr) - m_startTime));
    }
}

int64_t CWeb::RecheckFlaggedPages(int64_t visited)
{
    const TraverseMode saved = m_traverseMode;
    m_traverseMode = TraverseMode::Recheck;
    const auto next = [this]() -> CPage*
    {
        if (m_scope != CrawlScope::AllSites)
            return nullptr;
        CCriticalSectionLock hold(m_lock);
        for (const auto& site : m_sites)
            if (CPage* page = site->GetNextFlaggedPage())
                return page;
        return nullptr;
    };
    for (CPage* page = next(); page && AppGetState() == kHostMapping; page = next())
    {
        if (page->GetStatus() != kStatusUserPage)
        {
            GetTimer(WebTimer::Collect).Start();
            // The page is examined again against its finished copy.
            page->SetDownloadState(DownloadState::None);
            VisitOnePage(page, true);
            GetTimer(WebTimer::Collect).Stop();
        }
        ++visited;
        ReportProgress(page, visited);
        WaitWhilePaused();
    }
    m_traverseMode = saved;
    return visited;
}

void CWeb::RecheckPage(CPage* page)
{
    if (!page)
        return;
    {
        CCriticalSectionLock hold(m_lock);
        ClearLinkIndex();
        for (const auto& site : m_sites)
        {
            for (CPage* each : site->GetPages())
                if (each)
                    IndexLink(each->m_link.get());
            if (CPage* robots = site->GetRobotsTxtPage())
                IndexLink(robots->m_link.get());
        }
    }
    m_traverseMode = TraverseMode::Recheck;
    page->SetDownloadState(DownloadState::None);
    VisitOnePage(page, false);
    m_traverseMode = TraverseMode::Idle;
    SetWebStruct(nullptr);
}
