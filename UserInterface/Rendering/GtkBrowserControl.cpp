/*
 * Routes a crawler thread's requests about the main window's web view through
 * RunOnMainThreadAndWait, and leaves the rest to the base control with its CWebKitThumbnail
 * renderer. GetTitle and GetUrl share one path, ReadMainView, which copies a string out of the
 * view. GetDomSnapshot first tries the main view and falls back to the base class when that view
 * does not show the page.
 */
#include "Rendering/GtkBrowserControl.h"

#include "Checking/HtmlSnapshot.h"
#include "Foundation/LogContext.h"
#include "Host/AppScan.h"
#include "Platform/AppHost.h"
#include "Rendering/MainThreadWait.h"
#include "Rendering/OffscreenWebView.h"
#include "Rendering/WebKitThumbnail.h"

#include <webkit/webkit.h>

#include <chrono>
#include <memory>

namespace
{

constexpr std::chrono::milliseconds kMainViewTimeout{20000};

} // namespace

// The base is built first, so it must get a copy of mainView; the move into m_mainView comes after
// it.
CGtkBrowserControl::CGtkBrowserControl(MainViewSource mainView, AreaSource renderingArea)
    : CBrowserControl(std::make_unique<CWebKitThumbnail>(mainView, std::move(renderingArea))),
      m_mainView(std::move(mainView))
{
}

CPageHeaders CGtkBrowserControl::ViewPage(CBrowserPage& page, int)
{
    AppNavigate(page.GetUrlWithoutFragment().c_str());
    return CPageHeaders();
}

utfstring CGtkBrowserControl::ReadMainView(const std::function<const char*(WebKitWebView*)>& read)
{
    // Owned jointly with the posted lambda: after a time-out the caller has left, and a late read
    // still needs somewhere to write.
    const auto text = std::make_shared<utfstring>();
    RunOnMainThreadAndWait(
        [this, read, text](MainThreadDone done)
        {
            // The string belongs to the view, so it is copied here on the main thread before done
            // releases the caller.
            if (WebKitWebView* const view = m_mainView ? m_mainView() : nullptr)
                if (const char* const value = read(view))
                    *text = value;
            done();
        },
        std::chrono::steady_clock::now() + kMainViewTimeout);
    return *text;
}

utfstring CGtkBrowserControl::GetTitle()
{
    return ReadMainView([](WebKitWebView* view) { return webkit_web_view_get_title(view); });
}

utfstring CGtkBrowserControl::GetUrl()
{
    return ReadMainView([](WebKitWebView* view) { return webkit_web_view_get_uri(view); });
}

bool CGtkBrowserControl::GetDomSnapshot(CBrowserPage& page, bool needsRendering, utfstring& snapshot)
{
    if (AppGetState() != kHostMapping)
        return false;
    const utfstring address = page.GetUrlWithoutFragment();
    // The main view's document when it shows exactly this page.
    struct Capture
    {
        bool fromMainView = false;
        std::optional<std::string> text;
    };
    const auto capture = std::make_shared<Capture>();
    RunOnMainThreadAndWait(
        [this, address, capture](MainThreadDone done)
        {
            WebKitWebView* const view = m_mainView ? m_mainView() : nullptr;
            const char* const shown = view ? webkit_web_view_get_uri(view) : nullptr;
            if (!shown || address != shown || webkit_web_view_is_loading(view))
            {
                done();
                return;
            }
            // Set before the script starts, so a script that fails or times out ends in false
            // below and not in a second rendering.
            capture->fromMainView = true;
            EvaluateTextScript(view, GetDomSnapshotScript(), kMainViewTimeout,
                               [capture, done](std::optional<std::string> text)
                               {
                                   capture->text = std::move(text);
                                   done();
                               });
        },
        std::chrono::steady_clock::now() + kMainViewTimeout + std::chrono::seconds(5));
    // Also taken when the main thread did not get to the lambda within the 25 seconds (20 for the
    // script, 5 to spare).
    if (!capture->fromMainView)
        return CBrowserControl::GetDomSnapshot(page, needsRendering, snapshot);
    if (!capture->text || capture->text->empty() || capture->text->size() > kMaxDomSnapshotBytes)
    {
        g_theLog.Log(kLogCrawl, "CGtkBrowserControl::GetDomSnapshot %hs mainFrameDocument=nil\n",
                     RedactUrlForLog(address).c_str());
        return false;
    }
    snapshot = std::move(*capture->text);
    return true;
}
