// The interactive scan: the scan queue, the scan job and the end of a scan.
#include "Host/AppScan.h"

#include "Engine/Crawler.h"
#include "Foundation/LogContext.h"
#include "Foundation/Threads/OperationQueue.h"
#include "Foundation/Threads/WakeSignal.h"
#include "Host/HostDispatch.h"
#include "Host/HostFailures.h"
#include "Host/IdleSleepInhibitor.h"
#include "Platform/AppHost.h"

#include <memory>
#include <mutex>

namespace
{

// The queue "Scan Queue", made by the first scan and kept until the engine
// stops. Its width is not limited: scans start only from the idle state, so
// one runs at a time.
std::mutex g_scanQueueMutex;
std::unique_ptr<COperationQueue> g_scanQueue;

// The lock keeps two first callers from making two queues. After AppEndScanQueue the pointer is
// null again, so another call would make a new queue.
COperationQueue& ScanQueue()
{
    std::lock_guard<std::mutex> hold(g_scanQueueMutex);
    if (!g_scanQueue)
        g_scanQueue = std::make_unique<COperationQueue>("Scan Queue");
    return *g_scanQueue;
}

// The titles must match exactly. Without a sink the built-in title stands in for the host's.
int32_t CrawlCommandFor(const utfstring& scanTypeTitle)
{
    const CHostSink* sink = GetHostSink();
    const utfstring entireSite = sink ? sink->GetEntireSiteTitle() : utfstring(CHostSink::kEntireSiteTitle);
    return scanTypeTitle == entireSite ? CrawlCommand::EntireSite : CrawlCommand::Scoped;
}

void LogAssertionFailure(int code)
{
    g_theLog.Log(kLogError, "IOPMAssertion returned failure %d\n", code);
}

} // namespace

AppScan::AppScan(utfstring startUrl, utfstring scanTypeTitle, std::vector<utfstring> extraUrls)
    : m_startUrl(std::move(startUrl)), m_scanTypeTitle(std::move(scanTypeTitle)),
      m_extraUrls(std::move(extraUrls))
{
}

void AppScan::RunThread()
{
    // Declared outside the guarded crawl, so the release below is also reached after a failed one.
    CIdleSleepInhibitor awake("Running scan");
    RunCatchingFailures("AppScan::RunThread",
                        [this]
                        {
                            CCrawler crawler(m_startUrl, m_extraUrls);
                            crawler.Crawl(CrawlCommandFor(m_scanTypeTitle), true);
                        });
    // Zero means success. Release is tried only when the assertion was created, and either failure
    // is logged without stopping the end of the scan.
    if (const int created = awake.GetCreateResult(); created != 0)
        LogAssertionFailure(created);
    else if (const int released = awake.Release(); released != 0)
        LogAssertionFailure(released);
    AppScanEnded();
}

void AppStartScan(const utfstring& startUrl, const utfstring& scanTypeTitle,
                  const std::vector<utfstring>* extraUrls)
{
    // Fetched before the state changes, so a failure to make the queue leaves the state untouched.
    COperationQueue& queue = ScanQueue();
    AppResetProgress();
    // Mapping must be set before the job is queued; set afterwards, it could overwrite the idle
    // state left by a scan that ended quickly.
    CrawlerHostState.exchange(kHostMapping);
    CrawlWakeSignal().Notify();
    AppGetBrowserControl();
    auto scan =
        std::make_shared<AppScan>(startUrl, scanTypeTitle, extraUrls ? *extraUrls : std::vector<utfstring>());
    // The captured shared pointer keeps the scan and its copied inputs alive after this function
    // returns.
    queue.AddOperation([scan] { scan->RunThread(); });
}

void AppScanEnded()
{
    const int32_t state = CrawlerHostState.load();
    // Any state not listed here stays as it is, and no waiter is woken for it. The view update
    // below is posted in either case.
    if (state == kHostMapping || state == kHostCancelRequested || state == kHostBusy || state == kHostIdle)
    {
        CrawlerHostState.exchange(kHostIdle);
        CrawlWakeSignal().Notify();
    }
    PostToSink(
        [](CHostSink& sink)
        {
            sink.HideScanProgressWindow();
            sink.SetNewTempDocument();
            sink.ChangeSavedDocument({});
            sink.SetWebViewScripts();
            sink.SelectStyleControls();
        });
}

void AppWaitForScans()
{
    // The lock is held for the whole wait, so a new scan cannot be queued meanwhile. A running
    // scan must not take this mutex, or the wait would never end.
    std::lock_guard<std::mutex> hold(g_scanQueueMutex);
    if (g_scanQueue)
        g_scanQueue->WaitUntilAllOperationsAreFinished();
}

void AppEndScanQueue()
{
    std::unique_ptr<COperationQueue> ending;
    {
        // Only the move happens under the lock; the long wait comes after it, so other callers are
        // not blocked.
        std::lock_guard<std::mutex> hold(g_scanQueueMutex);
        ending = std::move(g_scanQueue);
    }
    // Waits for a scan still running, then ends the queue's threads.
    ending.reset();
}
