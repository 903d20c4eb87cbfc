/*
 * Loads a page in an offscreen web view and takes pictures or script results from it, for a caller
 * that blocks meanwhile. Each operation posts a step to the main thread and waits until the step
 * calls done or a deadline passes. Results travel in a shared holder, so a step that finishes late
 * still has somewhere to write. A view has to be created before a page can load, and a load
 * normally comes before a snapshot or script.
 */
#include "Rendering/CreateHtmlImage.h"

#include "App/MainThread.h"
#include "Foundation/LogContext.h"
#include "Rendering/MainThreadWait.h"
#include "Settings/Prefs.h"
#include "WebAccess/Http/BrowserControl.h"
#include "WebAccess/Url/UrlParser.h"

#include <chrono>

namespace
{

using Clock = std::chrono::steady_clock;

// A snapshot or a script gets this long once the page has loaded.
constexpr std::chrono::milliseconds kRenderTimeout{20000};
// The caller waits this much longer than the main thread's own timer, for
// a main loop that is busy elsewhere.
constexpr std::chrono::milliseconds kWaitMargin{5000};

// The result of a main-thread step, shared with the caller that may have
// stopped waiting for it.
template <typename T> struct StepResult
{
    T value{};
};

} // namespace

// The page timeout setting plus two seconds, with negative settings counted as 0: 30000 gives
// 32000 ms, -1 gives 2000 ms. LoadURL's caller waits another 5000 ms on top.
std::chrono::milliseconds CCreateHTMLImage::LoadTimeout()
{
    return std::chrono::milliseconds(std::max<int64_t>(g_thePrefs.m_pageTimeout.m_value, 0) + 2000);
}

CCreateHTMLImage::CCreateHTMLImage() = default;

CCreateHTMLImage::~CCreateHTMLImage() = default;

void CCreateHTMLImage::CreateView()
{
    m_view = std::make_unique<OffscreenWebView>();
    m_hasView = true;
}

// The flag is cleared first, so that LoadURL refuses new work before the view goes. Steps that run
// afterwards find m_view null and end at once.
void CCreateHTMLImage::ReleaseView()
{
    m_hasView = false;
    m_view.reset();
}

// Runs an action on the view in the main thread. Without a view the action is skipped, and the
// caller is not told, nor does it learn of a timeout. The action is copied into the step, so the
// step does not depend on the caller's object.
void CCreateHTMLImage::WithView(const std::function<void(OffscreenWebView&)>& action)
{
    RunOnMainThreadAndWait(
        [this, action](MainThreadDone done)
        {
            if (m_view)
                action(*m_view);
            done();
        },
        Clock::now() + kRenderTimeout);
}

// Accepts http and https addresses, and file addresses that do not end in a slash, which would
// name a folder. Everything else is refused, including text that does not parse.
bool CCreateHTMLImage::IsLoadableAddress(const std::string& address)
{
    const CUrlParser url(address.c_str(), nullptr);
    if (!url.IsValid())
        return false;
    const utfstring& scheme = url.m_scheme;
    if (scheme == "file")
        return !url.Serialize(CUrlParser::kSerializeHref).ends_with("/");
    return scheme == "http" || scheme == "https";
}

bool CCreateHTMLImage::LoadURL(const std::string& address)
{
    if (!m_hasView || !IsLoadableAddress(address))
        return false;
    const std::chrono::milliseconds timeout = LoadTimeout();
    const auto result = std::make_shared<StepResult<OffscreenWebView::LoadResult>>();
    // Set before the step is posted, so the holder reads as timed out until the load reports
    // something else.
    result->value = OffscreenWebView::LoadResult::TimedOut;
    const bool ended = RunOnMainThreadAndWait(
        [this, address, timeout, result](MainThreadDone done)
        {
            // The view can be gone by the time the step runs. done must still be called, or the
            // caller would sit out the whole deadline.
            if (!m_view)
            {
                result->value = OffscreenWebView::LoadResult::Failed;
                done();
                return;
            }
            m_view->ShowIn(m_area ? m_area() : nullptr);
            // The callback can run after this step has returned, so it holds result and done by
            // value.
            m_view->Load(address, timeout,
                         [result, done](OffscreenWebView::LoadResult loaded)
                         {
                             result->value = loaded;
                             done();
                         });
        },
        Clock::now() + timeout + kWaitMargin);
    // Two timeouts meet here: the view's own timer reporting TimedOut, and the caller's longer
    // wait running out. A load that failed returns false below without this log line.
    if (!ended || result->value == OffscreenWebView::LoadResult::TimedOut)
    {
        g_theLog.Log(kLogCrawl, "CCreateHTMLImage::LoadURL %hs timed out\n",
                     RedactUrlForLog(address).c_str());
        return false;
    }
    return result->value == OffscreenWebView::LoadResult::Finished;
}

OffscreenWebView::Image CCreateHTMLImage::RenderThumbnail(int width, int height)
{
    // An Image carries its destroy function, so the empty one is built explicitly.
    const auto result = std::make_shared<StepResult<OffscreenWebView::Image>>(
        StepResult<OffscreenWebView::Image>{OffscreenWebView::Image(nullptr, cairo_surface_destroy)});
    const bool ended = RunOnMainThreadAndWait(
        [this, width, height, result](MainThreadDone done)
        {
            if (!m_view)
            {
                done();
                return;
            }
            m_view->Snapshot(width, height, kRenderTimeout,
                             [result, done](OffscreenWebView::Image image)
                             {
                                 result->value = std::move(image);
                                 done();
                             });
        },
        Clock::now() + kRenderTimeout + kWaitMargin);
    // After a timeout the main thread may still write to the holder, so its value is left alone
    // and a fresh empty image is returned. An empty image also comes back when there is no view.
    if (!ended)
    {
        g_theLog.Log(kLogCrawl, "CCreateHTMLImage::RenderThumbnail timed out\n");
        return OffscreenWebView::Image(nullptr, cairo_surface_destroy);
    }
    return std::move(result->value);
}

// Returns the script's result as text, or nothing when there is no view, the wait ran out or the
// view reported no result.
std::optional<std::string> CCreateHTMLImage::EvaluateScript(const std::string& script)
{
    const auto result = std::make_shared<StepResult<std::optional<std::string>>>();
    const bool ended = RunOnMainThreadAndWait(
        [this, script, result](MainThreadDone done)
        {
            if (!m_view)
            {
                done();
                return;
            }
            m_view->EvaluateScript(script, kRenderTimeout,
                                   [result, done](std::optional<std::string> text)
                                   {
                                       result->value = std::move(text);
                                       done();
                                   });
        },
        Clock::now() + kRenderTimeout + kWaitMargin);
    if (!ended)
        return std::nullopt;
    // The step has called done by now, so the value can be moved out.
    return std::move(result->value);
}
