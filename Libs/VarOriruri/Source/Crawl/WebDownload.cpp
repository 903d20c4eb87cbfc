// The web's download threads: up to four threads fetch the newest pages not
// yet downloaded while the scan thread visits the oldest, and every request
// first waits out the politeness delay of its site.
#include "Crawl/DownloadThread.h"
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Error.h"
#include "Foundation/LogContext.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Threads/WakeSignal.h"
#include "Foundation/Threads/WorkerThread.h"
#include "Foundation/Utilities.h"
#include "Platform/AppHost.h"
#include "Platform/WinPort.h"
#include "Settings/Prefs.h"
#include "WebAccess/Http/BrowserControl.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

namespace
{
// An idle thread is woken when pages are queued, the scan is paused,
// resumed or cancelled, or the thread is told to stop; this bounds a wait
// whose wake-up went missing.
constexpr std::chrono::milliseconds kIdleGuard{1000};
// The visit fetcher fetches and parses the pages the scan thread visits
// next when at least this many threads download.
constexpr int kVisitAheadThreads = 2;
// The visit fetcher's threads: one alone parses more slowly than the scan
// thread files records, and leaves it waiting for the next page to visit.
constexpr int kVisitFetcherThreads = 2;
// How many of the pages to visit next the visit fetcher looks at: it stays
// close to the visits, which the download threads meet from the other end.
constexpr size_t kFetchAheadWindow = 16;
// Waits longer than this show no countdown.
constexpr int64_t kLongestCountdownMs = 10999999;

// The start of the last request to each site (none: any site), in
// milliseconds since 1970. The client's times say when downloads ended; the
// starts keep threads that wait for the same site apart.
std::mutex g_requestStartsMutex;
std::map<const CSiteDownloadTime*, int64_t> g_requestStarts;

} // namespace

void CWeb::ForgetRequestTimes()
{
    std::lock_guard<std::mutex> hold(g_requestStartsMutex);
    g_requestStarts.clear();
}

namespace
{
// The time the next request to the site may start. While the last request
// started has not ended, the delay counts from its end: the next one waits
// for it (woken when a page's download ends), though no longer than the
// longest in-flight wait after its start, so that a request whose end is
// never recorded (one that failed in the client) does not hold the others.
// Page and header requests both record their end for their site.
constexpr int64_t kLongestInFlightWaitMs = 1000;

int64_t NextRequestTimeLocked(const CBrowserControl* browser, const CSiteDownloadTime* site, int64_t delay)
{
    const int64_t ended = browser ? browser->GetLastDownloadTime(site) : 0;
    const auto found = g_requestStarts.find(site);
    if (found == g_requestStarts.end())
        return ended + delay;
    const int64_t started = found->second;
    if (started > ended)
        return started + std::max(delay, kLongestInFlightWaitMs);
    return ended + delay;
}

int64_t NextRequestTime(const CBrowserControl* browser, const CSiteDownloadTime* site, int64_t delay)
{
    std::lock_guard<std::mutex> hold(g_requestStartsMutex);
    return NextRequestTimeLocked(browser, site, delay);
}

// Takes the request time when it has come; otherwise gives the new time
// to wait for.
bool ClaimRequestTime(const CBrowserControl* browser, const CSiteDownloadTime* site, int64_t delay,
                      int64_t now, int64_t& until)
{
    std::lock_guard<std::mutex> hold(g_requestStartsMutex);
    until = NextRequestTimeLocked(browser, site, delay);
    if (now < until)
        return false;
    g_requestStarts[site] = now;
    if (site)
        g_requestStarts[nullptr] = now;
    return true;
}
} // namespace

void CDownloadThread::ThreadProc()
{
    g_theWeb.DownloadPages(this);
}

void CDownloadThread::RunThread()
{
    m_stopRequested = false;
    CAsyncThread::RunThread();
}

void CDownloadThread::Wait()
{
    m_stopRequested = true;
    CrawlWakeSignal().Notify();
    CAsyncThread::Wait();
}

void CWeb::StartDownloadThreads(int count)
{
    // The download threads remove the cache files of collected pages.
    m_cacheFileRemover.SetDeferring(count > 0);
    // Without a politeness delay the visit fetcher fetches and parses the
    // pages the scan thread visits next, while the download threads take
    // the newest pages.
    m_visitAhead = count >= kVisitAheadThreads && g_thePrefs.m_pageDelay.m_value <= 0;
    m_fetchAhead = false;
    if (m_visitAhead)
        m_preparedPages.StartVisitFetcher([this](const CPreparedPages::CTried& tried)
                                          { return PickPageToFetchAhead(tried); },
                                          kVisitFetcherThreads);
    for (int i = 0; i < count && i < kWebDownloadThreads; ++i)
    {
        std::unique_ptr<CDownloadThread>& thread = m_downloadThreads[static_cast<size_t>(i)];
        if (!thread)
            thread = std::make_unique<CDownloadThread>();
        // A failure that ended this thread's last run is raised here.
        thread->RunThread();
    }
}

void CWeb::StopDownloadThreads(int count)
{
    m_visitAhead = false;
    m_preparedPages.StopVisitFetcher();
    for (int i = 0; i < count && i < kWebDownloadThreads; ++i)
    {
        // Not only a running loop: one still queued has not marked itself
        // running yet, and would start after the crawl and wait for the web
        // lock while the next clear holds it and waits for the thread.
        if (CDownloadThread* thread = m_downloadThreads[static_cast<size_t>(i)].get())
            thread->Wait();
    }
    // Nothing is left queued for threads that have ended.
    m_cacheFileRemover.SetDeferring(false);
}

int64_t CWeb::DownloadPages(CDownloadThread* thread)
{
    const int64_t delay = g_thePrefs.m_pageDelay.m_value;
    // A thread that starts while the scan is paused waits for it like one
    // that was running.
    if (!thread || WaitWhilePaused() != kHostMapping)
        return 0;
    CWakeSignal& signal = CrawlWakeSignal();
    int64_t taken = 0;
    while (thread->KeepsRunning())
    {
        // Noted before the look for work, so that a page queued meanwhile
        // ends the wait below at once.
        const uint64_t seen = signal.GetCount();
        m_cacheFileRemover.RemoveQueued();
        CPage* page = DownloadNextPage(thread);
        if (!page)
            signal.WaitPast(seen, kIdleGuard);
        else
        {
            bool leftToScan = false;
            utfstring address;
            bool pace = true;
            {
                CCriticalSectionLock hold(m_lock);
                leftToScan = page->GetStatus() == kStatusUserPage ||
                             (page->m_link && page->m_link->m_dest == CLink::destHome);
                address = page->Url();
                pace = !page->m_site || page->m_site->GetPageCount() >= 2;
            }
            if (!leftToScan)
            {
                g_theLog.Log(kLogCrawl, "CWeb::DownloadPages: downloading %hs\n", address.c_str());
                page->Download(false);
                g_theLog.Log(kLogCrawl, "CWeb::DownloadPages: downloaded %hs\n", address.c_str());
                // The work after the download that need not wait for the
                // page's visit is done here, while the scan thread visits
                // the pages before it.
                m_preparedPages.PrepareAhead(*page);
                // The threads pace themselves besides the per-request wait;
                // a stop or cancel cuts the pause short.
                if (pace && delay > 0)
                {
                    const int64_t until = GetTimeMs() + delay;
                    for (;;)
                    {
                        const uint64_t before = signal.GetCount();
                        const int64_t now = GetTimeMs();
                        if (now >= until || !thread->KeepsRunning() || IsHostStopping(AppGetState()))
                            break;
                        signal.WaitPast(before, std::chrono::milliseconds(until - now));
                    }
                }
            }
            else
                // The page waits for the scan thread; looking again before
                // anything changed would only find it again.
                signal.WaitPast(seen, kIdleGuard);
            ++taken;
        }
        // A pause holds the thread whether it was busy or idle, so every
        // thread takes pages again when the scan resumes.
        const int32_t state = WaitWhilePaused();
        bool blocked = false;
        {
            CCriticalSectionLock hold(m_lock);
            blocked = m_startSite && m_startSite->m_blocked;
        }
        if (blocked || state != kHostMapping)
            break;
    }
    return taken;
}

CPage* CWeb::DownloadNextPage(CDownloadThread* /*thread*/)
{
    try
    {
        CCriticalSectionLock hold(m_lock);
        if (m_scope == CrawlScope::AllSites)
        {
            for (auto it = m_sites.rbegin(); it != m_sites.rend(); ++it)
                if (CPage* page = (*it)->GetNextPageToDownload())
                    return page;
            return nullptr;
        }
        return m_startSite ? m_startSite->GetNextPageToDownload() : nullptr;
    }
    catch (CError* error)
    {
        g_theLog.Log(kLogError, "CWeb::DownloadNextPage failed\n");
        CError::Release(error);
    }
    return nullptr;
}

void CWeb::WakeVisitFetcher(const CPage& visiting)
{
    if (!m_visitAhead)
        return;
    bool wake = false;
    {
        CCriticalSectionLock hold(m_lock);
        m_fetchAhead = visiting.m_site && visiting.m_site->GetHomePage() != &visiting;
        // Once every page about to be visited is downloaded and parsed (as
        // at a crawl's end, when the visits file the records the download
        // threads made), waking the fetcher would only have it look, and
        // hold up this thread for the web's lock.
        wake = m_fetchAhead && PeekPageToFetchAhead([](const CPage&) { return false; });
    }
    if (wake)
        m_preparedPages.WakeVisitFetcher();
}

CPage* CWeb::PickPageToFetchAhead(const CPreparedPages::CTried& tried)
{
    if (!m_visitAhead || !m_fetchAhead || AppGetState() != kHostMapping)
        return nullptr;
    CCriticalSectionLock hold(m_lock);
    return PeekPageToFetchAhead(tried);
}

CPage* CWeb::PeekPageToFetchAhead(const CPreparedPages::CTried& tried)
{
    // The pages the visit fetches as CPage::Download would; the others it
    // leaves unread or fetches itself. A page a download thread fetched is
    // taken to be parsed when no thread parsed it ahead: once as many
    // records as the download threads keep wait for pages far ahead, the
    // pages about to be visited are parsed here rather than by the visit.
    const auto take = [this, &tried](const CPage& page)
    {
        return page.GetStatus() != kStatusUserPage && page.HasFetchedLink() &&
               page.m_link->m_dest != CLink::destHome && !tried(page) &&
               (page.GetDownloadState() == DownloadState::None || !m_preparedPages.HasParse(page));
    };
    return PickFromVisitedSites([&take](const CSite& site)
                                { return site.PeekPageToFetchAhead(kFetchAheadWindow, take); });
}

void CWeb::WaitBetweenPages(const CLink& link, int countdown)
{
    {
        std::lock_guard<std::mutex> hold(m_waitTimerMutex);
        GetTimer(WebTimer::Wait).Start();
    }
    g_theLog.Log(kLogTrace, "CWeb::WaitBetweenPages: IN\n");
    const int64_t delay = g_thePrefs.m_pageDelay.m_value;
    if (link.m_scheme != CLink::schemeFile && AppGetState() == kHostMapping && delay > 0)
    {
        const CSiteDownloadTime* site = nullptr;
        {
            CCriticalSectionLock hold(m_lock);
            if (link.m_target && link.m_target->m_site)
                site = &link.m_target->m_site->m_downloadTime;
        }
        const CBrowserControl* browser = AppGetBrowserControl();
        int64_t until = NextRequestTime(browser, site, delay);
        g_theLog.Log(kLogTrace, "CWeb::WaitBetweenPages: now=%ld, wait till=%ld\n",
                     static_cast<long>(GetTimeMs()), static_cast<long>(until));
        int64_t posted = 0;
        // A cancel ends the wait; a pause does not, so no request goes early.
        // The time is claimed once it has come, so that of several threads
        // waiting for one site only one goes at a time.
        CWakeSignal& signal = CrawlWakeSignal();
        for (uint64_t seen = signal.GetCount(); !IsHostStopping(AppGetState()); seen = signal.GetCount())
        {
            // Looked at again after every wake-up: the request this one
            // waits for may have ended.
            const int64_t now = GetTimeMs();
            if (ClaimRequestTime(browser, site, delay, now, until))
                break;
            const int64_t remaining = until - now;
            if (countdown && remaining >= 1000 && remaining <= kLongestCountdownMs)
            {
                const int64_t seconds = remaining / 1000;
                if (seconds != posted)
                {
                    posted = seconds;
                    AppStatus(kTextServerLoadDelay, static_cast<int>(seconds));
                }
                // Wakes when the number of seconds left goes down.
                signal.WaitPast(seen, std::chrono::milliseconds(remaining % 1000 + 1));
            }
            else
                signal.WaitPast(seen, std::chrono::milliseconds(remaining));
        }
    }
    g_theLog.Log(kLogTrace, "CWeb::WaitBetweenPages: OUT\n");
    std::lock_guard<std::mutex> hold(m_waitTimerMutex);
    GetTimer(WebTimer::Wait).Stop();
}
