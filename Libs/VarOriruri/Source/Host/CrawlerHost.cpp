// The host functions over the host's sink and main queue: state, progress,
// status texts, counts, message boxes, identity, sleeping and hooks.
#include "Foundation/Text/FormatString.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Threads/WakeSignal.h"
#include "Host/HostDispatch.h"
#include "Host/HostSink.h"
#include "Platform/AppHost.h"

#include <chrono>
#include <cwchar>
#include <thread>

#ifndef QUORV_VERSION_TEXT
// Stands in only when the build defines no version; AppGetVersion returns whichever text is in
// force.
#define QUORV_VERSION_TEXT "0.0.0"
#endif

std::atomic<int32_t> CrawlerHostState{kHostUninitialised};

namespace
{

std::atomic<CHostSink*> g_sink{nullptr};
std::atomic<CHostMainQueue*> g_mainQueue{nullptr};

std::atomic<int64_t> g_progress{0};
// The window on the 0 to 100 scale into which AppProgress maps its own percentages; g_progress
// itself is always on the full scale.
std::atomic<int64_t> g_progressLow{0};
std::atomic<int64_t> g_progressHigh{100};

constexpr size_t kStatusIdTextSize = 256;
constexpr size_t kStatusTextSize = 512;

// Raises an atomic value to at least the given one.
void RaiseTo(std::atomic<int64_t>& value, int64_t at_least)
{
    // A failed exchange reloads the seen value, so the loop ends either with the store done or
    // with another thread having already raised the value far enough.
    int64_t seen = value.load();
    while (seen < at_least && !value.compare_exchange_weak(seen, at_least))
    {
    }
}

struct HostText
{
    uint32_t id;
    const wchar_t* text;
};

// FormatStatus uses these as printf formats, so the arguments given to AppStatus must match them
// in number, order and type: %s takes a narrow string, %ls a wide one.
constexpr HostText kHostTexts[] = {
    {50003, L"Links Found: %d  Checked: %d  \n(about %s remaining)"},
    {50004, L"Analyzing %s"},
    {50005, L"Downloading %s"},
    {50006, L"Server load delay (%d seconds remaining)"},
    {50007, L"Looking for robots.txt..."},
    {50008, L"at the of or to and in it &"},
    {50010, L"Analyzing link %d"},
    {50013, L"Generating results..."},
    {50035, L"User created page"},
    {50036, L"Unvisited"},
    {50037, L"Timed Out"},
    {50038, L"HTML Error"},
    {50039, L"Cannot find server or DNS Error"},
    {50040, L"Not Found"},
    {50041, L"Unknown File Type"},
    {50042, L"Unauthorized"},
    {50043, L"Server Unavailable"},
    {50045, L"SSL certificate has expired or is invalid"},
    {50046, L"Invalid URL"},
    {50047, L"Cannot connect"},
    {50048, L"Blocked by Robots.txt or Blocked Links"},
    {50058, L"Unable to open the file %ls.\n"},
    {50059, L"Unable to save the file %ls.\n"},
    {50060, L"Linked from: %s"},
    {50063, L"Saving results..."},
    {50069, L"Invalid XSL.\n"},
    {50070, L"Server Error"},
};

const wchar_t* FindHostText(uint32_t id)
{
    for (const HostText& entry : kHostTexts)
        if (entry.id == id)
            return entry.text;
    // An unknown id still yields a text, never null, so AppLoadString can measure and copy the
    // result without a check.
    return L"TODO";
}

OsString FormatStatus(uint32_t id, va_list args)
{
    wchar_t text[kStatusIdTextSize];
    AppLoadString(id, text, kStatusIdTextSize);
    if (!*text)
        return {};
    // Formatted as UTF-8, so that a narrow argument that is not valid UTF-8
    // still shows (its bad bytes as U+FFFD) instead of failing the text.
    OsString status = Utf8ToOs(VFormatString(OsToUtf8(text).c_str(), args));
    // A longer status is cut to 511 characters, not refused.
    if (status.size() > kStatusTextSize - 1)
        status.resize(kStatusTextSize - 1);
    return status;
}

// Sets the state unless it is the one given; not one atomic step, and
// nothing relies on it being one.
void SetStateFrom(std::initializer_list<int32_t> from, int32_t to)
{
    // Only a state in the list leads to the change; from any other the call does nothing and wakes
    // nobody.
    const int32_t now = CrawlerHostState.load();
    for (const int32_t state : from)
        if (now == state)
        {
            CrawlerHostState.exchange(to);
            CrawlWakeSignal().Notify();
            return;
        }
}

} // namespace

// Hands work for the sink to the main thread without waiting.
void PostToSink(std::function<void(CHostSink&)> work)
{
    CHostSink* const sink = g_sink.load();
    if (!sink)
        return;
    // The queued call keeps this sink pointer and does not read g_sink again, so a sink must stay
    // alive until the work already posted has run, even after AppSetHost has replaced it.
    auto call = [sink, work = std::move(work)] { work(*sink); };
    if (CHostMainQueue* const queue = g_mainQueue.load())
        queue->Post(std::move(call));
    else
        call();
}

// Delivers at once on the main thread; from another thread it posts.
void DeliverToSink(std::function<void(CHostSink&)> work)
{
    CHostSink* const sink = g_sink.load();
    if (!sink)
        return;
    // Work delivered in place on the main thread can overtake updates that were posted earlier and
    // still wait in the queue.
    CHostMainQueue* const queue = g_mainQueue.load();
    if (queue && !queue->IsMainThread())
        queue->Post([sink, work = std::move(work)] { work(*sink); });
    else
        work(*sink);
}

// Runs on the main thread and waits for it.
void PerformOnSink(std::function<void(CHostSink&)> work)
{
    CHostSink* const sink = g_sink.load();
    if (!sink)
        return;
    // The work is captured by reference, which holds only because PerformAndWait returns after the
    // call is done; a plain Post here would leave the reference dangling.
    if (CHostMainQueue* const queue = g_mainQueue.load())
        queue->PerformAndWait([sink, &work] { work(*sink); });
    else
        work(*sink);
}

CHostSink* GetHostSink()
{
    return g_sink.load();
}

void AppSetHost(CHostSink* sink, CHostMainQueue* queue)
{
    g_sink.store(sink);
    g_mainQueue.store(queue);
}

// ---- State ----

int32_t AppGetState()
{
    return CrawlerHostState.load();
}

void AppSetBusy()
{
    // A paused, cancelled or terminating host keeps its state.
    SetStateFrom({kHostIdle, kHostMapping}, kHostBusy);
}

void AppStopBusy()
{
    PostToSink([](CHostSink& sink) { sink.StopBusy(); });
    // Terminating must outlast the end of the work, or a shutdown in progress would look like an
    // idle host again.
    if (CrawlerHostState.load() != kHostTerminating)
        CrawlerHostState.exchange(kHostIdle);
    CrawlWakeSignal().Notify();
    // Posted after the state change, so the controls are refreshed against the new state, whereas
    // StopBusy above may run before it.
    PostToSink([](CHostSink& sink) { sink.SelectStyleControls(); });
}

void AppCancelScan()
{
    // This only records a request, and only for a scan that is mapping or paused; a busy or idle
    // host is left as it is.
    SetStateFrom({kHostMapping, kHostPaused}, kHostCancelRequested);
}

void AppPauseScan()
{
    // Unlike the cancel request, this does not look at the current state, so the caller must know
    // that a scan is running.
    CrawlerHostState.exchange(kHostPaused);
    CrawlWakeSignal().Notify();
}

void AppResumeScan()
{
    CrawlerHostState.exchange(kHostMapping);
    CrawlWakeSignal().Notify();
}

void AppSetStateMapping()
{
    CrawlerHostState.exchange(kHostMapping);
    CrawlWakeSignal().Notify();
}

void AppSetStateTerminating()
{
    CrawlerHostState.exchange(kHostTerminating);
    CrawlWakeSignal().Notify();
}

void AppSetStateIdle()
{
    CrawlerHostState.exchange(kHostIdle);
    CrawlWakeSignal().Notify();
}

// ---- Progress ----

void AppResetProgress()
{
    // The one place where g_progress goes down; elsewhere it is only raised. The sink is not told,
    // so the display changes with the next AppSetProgress.
    g_progressLow.exchange(0);
    g_progressHigh.exchange(100);
    g_progress.exchange(0);
}

void AppSetProgressRange(int64_t low, int64_t high)
{
    // Low and high are shares of what is still left, not of the whole bar. With progress at 40, a
    // range of 0 to 50 becomes 40 + 60 * 0 / 100 = 40 up to 40 + 60 * 50 / 100 = 70, so successive
    // ranges cannot move the bar back.
    const int64_t current = g_progress.load();
    const int64_t rangeLow = current + (100 - current) * low / 100;
    const int64_t rangeHigh = current + (100 - current) * high / 100;
    g_progressLow.exchange(rangeLow);
    g_progressHigh.exchange(rangeHigh);
    RaiseTo(g_progress, rangeLow);
}

void AppProgress(int64_t percent)
{
    const int64_t low = g_progressLow.load();
    const int64_t high = g_progressHigh.load();
    // In a window from 40 to 70, 50 percent gives 40 + 50 * 30 / 100 = 55. The percentage is not
    // clamped, so a value above 100 would pass the end of the window.
    const int64_t value = low + percent * (high - low) / 100;
    const int64_t current = g_progress.load();
    AppSetProgress(nullptr, value > current ? value : current);
}

void AppSetProgress(void* /*context*/, int64_t percent)
{
    // A lower percentage leaves the value alone, but an update is posted all the same.
    RaiseTo(g_progress, percent);
    // The display shows the value when the update runs, which may be a later one.
    PostToSink([](CHostSink& sink) { sink.UpdateProgressIndicator(static_cast<double>(g_progress.load())); });
}

void AppUpdateProgress(int64_t percent)
{
    AppSetProgress(nullptr, percent);
}

int AppGetProgressMode()
{
    return 2;
}

int64_t AppGetProgress()
{
    return g_progress.load();
}

void AppGetProgressRange(int64_t* low, int64_t* high)
{
    if (low)
        *low = g_progressLow.load();
    if (high)
        *high = g_progressHigh.load();
}

// ---- Status texts, counts and messages ----

size_t AppLoadString(uint32_t id, wchar_t* buffer, size_t length)
{
    if (!buffer || length == 0)
        return 0;
    buffer[0] = 0;
    const wchar_t* text = FindHostText(id);
    const size_t full = wcslen(text);
    // One place is kept for the terminator: with a length of 8, "Unvisited" is copied as the 7
    // characters "Unvisit". The result counts the characters copied, without the terminator, so a
    // cut text cannot be told from its return value alone.
    const size_t count = full < length - 1 ? full : length - 1;
    wmemcpy(buffer, text, count);
    buffer[count] = 0;
    return count;
}

void AppStatus(uint32_t id, ...)
{
    va_list args;
    va_start(args, id);
    // Formatted before posting, because the argument list and the strings it points to need not
    // outlive this call, while the posted work may run later.
    OsString status = FormatStatus(id, args);
    va_end(args);
    PostToSink([status = std::move(status)](CHostSink& sink) { sink.UpdateScanProgressStatus(status); });
}

void AppStatusNow(uint32_t id, ...)
{
    va_list args;
    va_start(args, id);
    const OsString status = FormatStatus(id, args);
    va_end(args);
    // On the main thread the text reaches the sink before this returns, without waiting for the
    // queue as AppStatus does.
    AppShowStatusText(status.c_str());
}

void AppShowStatusText(const wchar_t* text)
{
    // Null counts as an empty text, which clears the status line.
    OsString status = text ? text : L"";
    DeliverToSink([status = std::move(status)](CHostSink& sink) { sink.UpdateScanProgressStatus(status); });
}

void AppShowCounts(int64_t scanned, int64_t found, int64_t seconds)
{
    // The one caller reports only once a page was scanned; a zero count
    // still must not divide by zero.
    int64_t left = scanned > 0 ? (found - scanned) * seconds / scanned : 0;
    // The estimate assumes the remaining pages take as long as the scanned ones: 50 of 200 scanned
    // in 30 seconds gives 150 * 30 / 50 = 90. Near the end, 195 of 200 gives 0 by integer division
    // and is shown as 10.
    if (left < 10)
        left = 10;
    PostToSink([scanned = FormatString("%li", static_cast<long>(scanned)),
                found = FormatString("%li", static_cast<long>(found)),
                left = FormatString("%li", static_cast<long>(left))](CHostSink& sink)
               { sink.UpdateCounts(scanned, found, left); });
}

int AppMessageBox(const wchar_t* text, unsigned type)
{
    const utfstring message = OsToUtf8(text ? text : L"");
    // The calling thread blocks here until the sink has dealt with the message, so it must not
    // hold a lock that the main thread needs.
    PerformOnSink([&message, type](CHostSink& sink) { sink.ReportMessage(message, type); });
    // The sink reports no choice, so the result says nothing about which button was used.
    return 0;
}

// ---- Identity and capabilities ----

utfstring AppGetName()
{
    static const utfstring name = "Quorv";
    return name;
}

utfstring AppGetVersion()
{
    static const utfstring version = QUORV_VERSION_TEXT;
    return version;
}

utfstring AppGetBundleVersion()
{
    static const utfstring version = std::to_string(AppGetBuild());
    return version;
}

uint32_t AppGetBuild()
{
    return 1980;
}

utfstring AppGetProductId()
{
    return "Quorvane.Web";
}

bool AppCanLoadPrefs()
{
    return true;
}

bool AppCanSavePrefs()
{
    return true;
}

bool AppCanWriteIssues()
{
    return true;
}

// ---- Sleeping and hooks ----

void AppSleep(int32_t milliseconds)
{
    // Zero or a negative time returns at once.
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void AppYield()
{
    // A real sleep, so a loop that waits with this call polls at most about 100 times a second
    // instead of spinning.
    AppSleep(10);
}

void AppOnCrawlStart() {}

void AppOnResultsReady() {}

void AppOnCrawlProblems() {}
