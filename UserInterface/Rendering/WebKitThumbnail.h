#pragma once
// The desktop program's off-screen renderer: the engine's thumbnail part
// over a hidden WebKit view. The scan thread asks for a thumbnail or a
// rendered document and waits while the main thread loads and draws the
// page; a page that does not finish loading by "PageTimeout" plus 2 seconds
// gives neither. Without a view (not made yet, released at the end, or the
// program quitting) it answers like the headless part: not available.
#include "Rendering/CreateHtmlImage.h"
#include "Rendering/ThumbnailRenderer.h"
#include "WebAccess/Http/BrowserThumbnail.h"

#include <functional>
#include <map>
#include <mutex>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;

class CWebKitThumbnail : public CHeadlessThumbnail
{
public:
    // The main window's web view, asked on the main thread (null while
    // there is none).
    using MainViewSource = std::function<WebKitWebView*()>;

    // The main window's rendering area, asked on the main thread (null
    // while there is none).
    using AreaSource = std::function<GtkWidget*()>;

    explicit CWebKitThumbnail(MainViewSource mainView = nullptr, AreaSource area = nullptr);
    ~CWebKitThumbnail() override;

    // Makes the view (on the main thread) and applies the settings.
    void Init() override;
    // Scripts on when "RunJavaScript" is not 0; the user agent of the
    // "UserAgent" choice (0: the view's own, recorded in the settings once).
    void UpdateSettings() override;
    void ReleaseWebView() override;
    // Renders the address at the size of "ThumbWidth" x "ThumbHeight" and
    // writes it as a PNG file at the path (replacing an older one only when
    // complete).
    bool SaveThumbnail(const utfstring& address, const OsString& path) override;
    // Starts rendering the address's thumbnail in one of the views for
    // thumbnails, for SaveThumbnail to take.
    void StartThumbnail(const utfstring& address) override;
    void DropStartedThumbnails() override;
    // Loads the address again, waits the delay for its scripts and gives
    // the document's markup; none while "RunJavaScript" is 0. The page
    // renders in the main window's rendering area when there is one, so
    // that its timers and animation frames run in full while it is waited
    // for; thumbnails are taken at the end of the load, off screen.
    bool GetDomSnapshot(const utfstring& address, int64_t scriptDelayMs, utfstring& snapshot) override;
    // Plain text, HTML, XHTML and SVG, while there is a view.
    bool CanShowMimeType(const utfstring& mimeType) override;

    // Takes the main view's cookies for the site's host (and, for a domain
    // name, those of its parent domains given with a leading point); false
    // when there is no main view or no such cookie.
    bool CopyCookies(const utfstring& siteAddress) override;
    // The cookies taken over: the crawl's requests start from them.
    std::vector<CCookieRecord> GetCookiesForUrl(const utfstring& address) override;
    // Keeps the cookie that the response's (last) "Set-Cookie" field sets
    // for the address with those taken over.
    void StoreResponseCookies(const utfstring& address,
                              const std::map<utfstring, utfstring>& fields) override;

    // The thumbnail as an image, for callers that want the pixels: the one
    // started for the address at that size, or one rendered now.
    OffscreenWebView::Image RenderAddress(const std::string& address, int width, int height);

private:
    // The thumbnails' views, made, used and released on the main thread; a
    // call handed there finds them gone once released.
    struct ThumbnailViews
    {
        std::unique_ptr<CThumbnailRenderer> renderer;
    };

    bool IsAvailable() const;

    MainViewSource m_mainView;
    // The view for rendered documents.
    CCreateHTMLImage m_image;
    const std::shared_ptr<ThumbnailViews> m_thumbnails = std::make_shared<ThumbnailViews>();
    std::mutex m_cookiesMutex;
    std::vector<CCookieRecord> m_cookies;
    bool m_userAgentRecorded = false;
};

// Writes the image as the PNG file at the path, replacing an older one only
// when complete; false (logged) when it cannot.
bool WriteThumbnailFile(cairo_surface_t* image, const OsString& path);
