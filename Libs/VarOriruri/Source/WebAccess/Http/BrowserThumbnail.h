#pragma once
// The web-view half of the browser control: an off-screen view that renders
// thumbnails and the document that a page's scripts build, knows which
// types it can show, and keeps the views' cookie storage. The desktop
// program supplies one over its web engine; runs without a display use the
// headless one, which has none of these ("not available").
#include "Platform/StringTypes.h"
#include "WebAccess/Http/CookieJar.h"

#include <cstdint>
#include <map>
#include <vector>

class CThumbnail
{
public:
    virtual ~CThumbnail() = default;

    // Creates the off-screen view and applies the settings to it.
    virtual void Init() = 0;
    // Applies the JavaScript and user-agent settings to the view.
    virtual void UpdateSettings() = 0;
    virtual void ReleaseWebView() = 0;
    // Renders the address and writes a PNG thumbnail to the path; false
    // when no thumbnail was made.
    virtual bool SaveThumbnail(const utfstring& address, const OsString& path) = 0;
    // Starts rendering the address's thumbnail (at the size of the
    // settings) without waiting: a later SaveThumbnail of the address takes
    // that rendering, finished or still running. Renderings never taken are
    // given up; so is every one not taken when the crawl ends.
    virtual void StartThumbnail(const utfstring& address) = 0;
    virtual void DropStartedThumbnails() = 0;
    // Loads the address, lets its scripts run for the delay (milliseconds)
    // after the load and gives the rendered document as HTML; false when
    // there is none.
    virtual bool GetDomSnapshot(const utfstring& address, int64_t scriptDelayMs, utfstring& snapshot) = 0;
    // Whether the view can show documents of the MIME type.
    virtual bool CanShowMimeType(const utfstring& mimeType) = 0;

    // Cookies. The views' storage is the system cookie storage of the
    // program: the main view's cookies for a site go there before a crawl
    // takes them over, and the crawl's responses hand theirs back.
    //
    // Puts the main view's cookies for the site into the storage; false
    // when there is nothing to hand over.
    virtual bool CopyCookies(const utfstring& siteAddress) = 0;
    // The stored cookies that a request for the address would send.
    virtual std::vector<CCookieRecord> GetCookiesForUrl(const utfstring& address) = 0;
    // Takes the cookies that the response fields (name to value, the
    // "Set-Cookie" field among them) set for the address.
    virtual void StoreResponseCookies(const utfstring& address,
                                      const std::map<utfstring, utfstring>& fields) = 0;
};

// No web view: every rendering is "not available", no type can be shown and
// there is no cookie storage besides the crawl's own.
class CHeadlessThumbnail : public CThumbnail
{
public:
    void Init() override {}
    void UpdateSettings() override {}
    void ReleaseWebView() override {}
    bool SaveThumbnail(const utfstring&, const OsString&) override { return false; }
    void StartThumbnail(const utfstring&) override {}
    void DropStartedThumbnails() override {}
    bool GetDomSnapshot(const utfstring&, int64_t, utfstring&) override { return false; }
    bool CanShowMimeType(const utfstring&) override { return false; }
    bool CopyCookies(const utfstring&) override { return false; }
    std::vector<CCookieRecord> GetCookiesForUrl(const utfstring&) override { return {}; }
    void StoreResponseCookies(const utfstring&, const std::map<utfstring, utfstring>&) override {}
};
