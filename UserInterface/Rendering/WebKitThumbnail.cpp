/*
 * Gets thumbnails, rendered markup and cookies out of WebKit for a calling thread, while the views
 * themselves are used on the main thread. Requests that need an answer block until their done
 * callback runs or a deadline passes; starting and dropping thumbnails is posted without waiting.
 * Init has to run first, as the other calls give up without a view. Rendered documents use the
 * view of m_image, thumbnails those of the renderer. The cookie list is filled by CopyCookies,
 * changed by StoreResponseCookies and copied out by GetCookiesForUrl, under one mutex.
 */
#include "Rendering/WebKitThumbnail.h"

#include "App/MainThread.h"
#include "Checking/HtmlSnapshot.h"
#include "Checking/TimedScope.h"
#include "Drawing/BitmapFile.h"
#include "Foundation/Files/ReplacingFile.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/AsciiCase.h"
#include "Foundation/Text/TextConversion.h"
#include "Platform/AppHost.h"
#include "Rendering/MainThreadWait.h"
#include "Rendering/SiteCookies.h"
#include "Settings/Prefs.h"
#include "WebAccess/Http/BrowserControl.h"
#include "WebAccess/Url/UrlParser.h"

#include <webkit/webkit.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <string>

// The area goes to the view for rendered documents only; the thumbnail renderer is not given it.
CWebKitThumbnail::CWebKitThumbnail(MainViewSource mainView, AreaSource area) : m_mainView(std::move(mainView))
{
    m_image.SetRenderingArea(std::move(area));
}

CWebKitThumbnail::~CWebKitThumbnail()
{
    // The view belongs to the main thread; the browser control ends it
    // there (ReleaseWebView) before the program ends.
    if (IsOnMainThread())
    {
        m_image.ReleaseView();
        m_thumbnails->renderer.reset();
    }
}

bool CWebKitThumbnail::IsAvailable() const
{
    return m_image.HasView() && AppGetState() != kHostTerminating;
}

void CWebKitThumbnail::Init()
{
    // Waits without a time limit, and makes only what is missing, so a repeated call keeps the
    // existing views.
    RunOnMainThreadAndWait(
        [this](MainThreadDone done)
        {
            if (!m_image.HasView())
                m_image.CreateView();
            if (!m_thumbnails->renderer)
                m_thumbnails->renderer = std::make_unique<CThumbnailRenderer>();
            done();
        },
        std::chrono::steady_clock::time_point::max());
    // Comes after the renderer is made, which otherwise would miss these settings and keep its
    // defaults.
    UpdateSettings();
}

void CWebKitThumbnail::UpdateSettings()
{
    const bool javaScript = g_thePrefs.m_runJavaScript.m_value != 0;
    const int64_t choice = g_thePrefs.m_userAgent.m_value;
    m_image.WithView(
        [this, javaScript, choice](OffscreenWebView& view)
        {
            if (!m_userAgentRecorded)
            {
                g_thePrefs.SetWebViewUserAgent(0, Utf8ToOs(view.GetOwnUserAgent()).c_str());
                m_userAgentRecorded = true;
            }
            OsString agent;
            // Choice 0 leaves the string empty, which the renderer takes as the view's own user
            // agent.
            if (choice != 0)
                g_thePrefs.GetUserAgent(agent, -1);
            view.ApplySettings(javaScript, OsToUtf8(agent));
            if (m_thumbnails->renderer)
                m_thumbnails->renderer->ApplySettings(javaScript, OsToUtf8(agent));
        });
}

void CWebKitThumbnail::ReleaseWebView()
{
    RunOnMainThreadAndWait(
        [this](MainThreadDone done)
        {
            m_image.ReleaseView();
            // Resets the pointer inside the shared ThumbnailViews, so calls already posted find no
            // renderer and do nothing.
            m_thumbnails->renderer.reset();
            done();
        },
        std::chrono::steady_clock::now() + std::chrono::seconds(10));
}

// Returns without waiting for the rendering. The size is part of what identifies a job, so
// SaveThumbnail finds this one only while both size settings are still the same; after a change it
// renders anew.
void CWebKitThumbnail::StartThumbnail(const utfstring& address)
{
    const int width = static_cast<int>(g_thePrefs.m_thumbWidth.m_value);
    const int height = static_cast<int>(g_thePrefs.m_thumbHeight.m_value);
    if (!IsAvailable() || width <= 0 || height <= 0 || !CCreateHTMLImage::IsLoadableAddress(address))
        return;
    // Captures the shared ThumbnailViews and not this object, which may be gone by the time the
    // call runs.
    PostToMainThread(
        [views = m_thumbnails, address, width, height, timeout = CCreateHTMLImage::LoadTimeout()]
        {
            if (views->renderer)
                views->renderer->Start(address, width, height, timeout);
        });
}

void CWebKitThumbnail::DropStartedThumbnails()
{
    PostToMainThread(
        [views = m_thumbnails]
        {
            if (views->renderer)
                views->renderer->DropUnclaimed();
        });
}

// Blocks the caller until the image is there. The result is null when there is no view, the size
// or address cannot be used, the load or drawing fails, or the deadline passes.
OffscreenWebView::Image CWebKitThumbnail::RenderAddress(const std::string& address, int width, int height)
{
    using Image = OffscreenWebView::Image;
    if (!IsAvailable() || width <= 0 || height <= 0 || !CCreateHTMLImage::IsLoadableAddress(address))
        return Image(nullptr, cairo_surface_destroy);
    // Shared between the waiting thread and the claim's callback, because the callback can still
    // come after the wait was given up and this function has returned.
    struct Claimed
    {
        Image image{nullptr, cairo_surface_destroy};
    };
    const auto claimed = std::make_shared<Claimed>();
    const std::chrono::milliseconds timeout = CCreateHTMLImage::LoadTimeout();
    // Allows for a rendering under way plus this one: with a load time-out of 32 seconds it is 2 *
    // (32 + 20) + 5 = 109 seconds.
    const auto deadline = std::chrono::steady_clock::now() + CThumbnailRenderer::LongestClaimWait(timeout);
    const bool ended = RunOnMainThreadAndWait(
        [views = m_thumbnails, address, width, height, timeout, claimed](MainThreadDone done)
        {
            if (!views->renderer)
            {
                // Without a renderer nothing would ever call back, so the wait is ended here and
                // the image stays null.
                done();
                return;
            }
            views->renderer->Claim(address, width, height, timeout,
                                   [claimed, done](Image image)
                                   {
                                       claimed->image = std::move(image);
                                       done();
                                   });
        },
        deadline);
    if (!ended)
    {
        g_theLog.Log(kLogCrawl, "CCreateHTMLImage::RenderThumbnail timed out\n");
        return Image(nullptr, cairo_surface_destroy);
    }
    return std::move(claimed->image);
}

bool CWebKitThumbnail::SaveThumbnail(const utfstring& address, const OsString& path)
{
    const int width = static_cast<int>(g_thePrefs.m_thumbWidth.m_value);
    const int height = static_cast<int>(g_thePrefs.m_thumbHeight.m_value);
    // A width or height setting of 0 or less gives a null image, and so false, without touching
    // the file.
    const OffscreenWebView::Image image = RenderAddress(address, width, height);
    return image && WriteThumbnailFile(image.get(), path);
}

bool WriteThumbnailFile(cairo_surface_t* image, const OsString& path)
{
    // The working folder's thumbnails are made again by the next scan: they
    // replace older ones whole but are not waited onto the disk.
    std::string bytes;
    CReplacingFile file;
    // An image that cannot be encoded is reported as EINVAL. From here on a step runs only if
    // those before it gave 0, so Commit is not reached after a failed write.
    int error = EncodePng(image, bytes) ? file.Create(path) : EINVAL;
    if (error == 0)
        error = file.Write(bytes.data(), bytes.size());
    if (error == 0)
        error = file.Commit(CReplacingFile::Flush::None);
    if (error != 0)
    {
        g_theLog.Log(kLogError, "CThumbnail::SaveThumbnail %ls failed %d\n", path.c_str(), error);
        return false;
    }
    return true;
}

// Runs in a fixed order: load, wait, then read the markup. On failure the caller's string is left
// unchanged.
bool CWebKitThumbnail::GetDomSnapshot(const utfstring& address, int64_t scriptDelayMs, utfstring& snapshot)
{
    // Without scripts the rendered document is the downloaded one (and the
    // view cannot run the snapshot script).
    if (g_thePrefs.m_runJavaScript.m_value == 0 || !IsAvailable() || !m_image.LoadURL(address))
        return false;
    {
        // The crawl's timings count the wait for the page's scripts apart.
        const CTimedScope ready(WebTimer::ScriptReady);
        // The wait lies between the load and the snapshot, so that what the scripts add after the
        // load gets into the markup.
        WaitOnCallingThread(std::chrono::milliseconds(scriptDelayMs));
    }
    std::optional<std::string> text = m_image.EvaluateScript(GetDomSnapshotScript());
    // No result, an empty one and one above the size limit are all treated as failure; markup is
    // not cut to fit.
    if (!text || text->empty() || text->size() > kMaxDomSnapshotBytes)
    {
        g_theLog.Log(kLogCrawl, "CThumbnail::GetDomSnapshot %hs mainFrameDocument=nil\n",
                     RedactUrlForLog(address).c_str());
        return false;
    }
    snapshot = std::move(*text);
    return true;
}

bool CWebKitThumbnail::CanShowMimeType(const utfstring& mimeType)
{
    if (!IsAvailable())
        return false;
    // Drops parameters: "text/html; charset=utf-8" becomes "text/html". Without a semicolon find
    // gives npos and the whole text is kept.
    const utfstring type = mimeType.substr(0, mimeType.find(';'));
    return type == "text/html" || type == "text/plain" || type == "application/xhtml+xml" ||
           type == "image/svg+xml";
}

namespace
{

// Carries a C++ callback through the plain data pointer of WebKit's C interface. Made in
// CopyCookies, owned and freed by CookiesRead.
struct CookieQuery
{
    std::function<void(std::vector<CCookieRecord>)> done;
};

// A string cannot be built from a null pointer, so missing texts become empty and a missing path
// "/". A cookie without an expiry leaves m_expires at its default.
CCookieRecord CookieRecord(SoupCookie* cookie)
{
    CCookieRecord record;
    record.m_domain = soup_cookie_get_domain(cookie) ? soup_cookie_get_domain(cookie) : "";
    record.m_path = soup_cookie_get_path(cookie) ? soup_cookie_get_path(cookie) : "/";
    record.m_name = soup_cookie_get_name(cookie) ? soup_cookie_get_name(cookie) : "";
    record.m_value = soup_cookie_get_value(cookie) ? soup_cookie_get_value(cookie) : "";
    record.m_secure = soup_cookie_get_secure(cookie);
    if (GDateTime* const expires = soup_cookie_get_expires(cookie))
        record.m_expires = g_date_time_to_unix(expires);
    return record;
}

void CookiesRead(GObject* manager, GAsyncResult* result, gpointer data)
{
    // Takes ownership at once, so the query is freed however this ends.
    std::unique_ptr<CookieQuery> query(static_cast<CookieQuery*>(data));
    std::vector<CCookieRecord> records;
    GList* const cookies =
        webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(manager), result, nullptr);
    // A failed read gives a null list: the loop is skipped and done still runs, with no records,
    // which releases the waiting thread.
    for (GList* item = cookies; item; item = item->next)
        records.push_back(CookieRecord(static_cast<SoupCookie*>(item->data)));
    // The list and its cookies belong to the caller, and are freed once the records have been made
    // from them.
    g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
    query->done(std::move(records));
}

} // namespace

bool CWebKitThumbnail::CopyCookies(const utfstring& siteAddress)
{
    const CUrlParser url(siteAddress.c_str(), nullptr);
    if (!url.IsValid() || !url.HasHost() || !m_mainView)
        return false;
    const utfstring host = url.HostText();
    const bool domainName = (url.m_hostKind & (CUrlParser::kHostIPv4 | CUrlParser::kHostIPv6)) == 0;
    const auto found = std::make_shared<std::vector<CCookieRecord>>();
    RunOnMainThreadAndWait(
        [this, found](MainThreadDone done)
        {
            WebKitWebView* const view = m_mainView();
            WebKitNetworkSession* const session = view ? webkit_web_view_get_network_session(view) : nullptr;
            if (!session)
            {
                // Ends the wait at once; otherwise the caller would sit out the full 20 seconds.
                done();
                return;
            }
            auto* const query = new CookieQuery{[found, done](std::vector<CCookieRecord> cookies)
                                                {
                                                    *found = std::move(cookies);
                                                    done();
                                                }};
            webkit_cookie_manager_get_all_cookies(webkit_network_session_get_cookie_manager(session), nullptr,
                                                  CookiesRead, query);
        },
        std::chrono::steady_clock::now() + std::chrono::seconds(20));
    // Locked only after the main thread has answered, so that other users of the list are not held
    // up during the wait.
    std::lock_guard hold(m_cookiesMutex);
    // Replaces the whole list, also with an empty one, so no cookies of an earlier site remain.
    m_cookies = SelectSiteCookies(host, domainName, *found);
    return !m_cookies.empty();
}

// Does not look at the address: the caller gets a copy of the whole list, which later changes to
// m_cookies do not affect.
std::vector<CCookieRecord> CWebKitThumbnail::GetCookiesForUrl(const utfstring&)
{
    std::lock_guard hold(m_cookiesMutex);
    return m_cookies;
}

void CWebKitThumbnail::StoreResponseCookies(const utfstring& address,
                                            const std::map<utfstring, utfstring>& fields)
{
    // The fields keep one value per name: the last cookie the response set.
    const utfstring* setCookie = nullptr;
    // The map may hold the name in several spellings, such as "Set-Cookie" and "set-cookie"; the
    // last one in map order is taken.
    for (const auto& [name, value] : fields)
        if (EqualsIgnoringAsciiCase(name, "set-cookie"))
            setCookie = &value;
    if (!setCookie || setCookie->empty())
        return;
    GUri* const origin = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!origin)
        return;
    // The origin supplies the domain and path that the field leaves out.
    SoupCookie* const cookie = soup_cookie_parse(setCookie->c_str(), origin);
    g_uri_unref(origin);
    if (!cookie)
        return;
    const CCookieRecord record = CookieRecord(cookie);
    // A server ends a cookie with an expiry in the past ("Max-Age=0" is the
    // start of 1970).
    GDateTime* const expires = soup_cookie_get_expires(cookie);
    // An expiry of exactly now counts as past. A cookie without one lasts for the session and is
    // kept.
    const bool expired = expires && g_date_time_to_unix(expires) <= static_cast<int64_t>(std::time(nullptr));
    // Only now, because the expiry date read above belongs to the cookie.
    soup_cookie_free(cookie);
    std::lock_guard hold(m_cookiesMutex);
    StoreSiteCookie(m_cookies, record, expired);
}
