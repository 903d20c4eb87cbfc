#pragma once
// The engine's HTTP client and its hook into the host's web views. One
// instance serves the process (the host builds it); download threads and the
// scan thread call its request operations at the same time. Every request
// has its own libcurl easy handle, working record and cache file, joins the
// crawl's shared cookies, goes through the system's proxy for its address
// and, when the settings allow, answers a challenge with a stored password.
// Failures never escape as exceptions: each request returns a response
// record whose status tells what happened (an HTTP status, 900-904 for
// transfer failures, 1000 when the scan was cancelled).
#include "Foundation/LogContext.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Threads/ThreadCriticalSection.h"
#include "Platform/StringTypes.h"
#include "WebAccess/Http/BrowserPage.h"
#include "WebAccess/Http/BrowserSettings.h"
#include "WebAccess/Http/BrowserThumbnail.h"
#include "WebAccess/Http/CookieJar.h"
#include "WebAccess/Http/EasyHandlePool.h"
#include "WebAccess/Http/PageHeaders.h"
#include "WebAccess/Http/TransferCallbacks.h"

#include <atomic>
#include <cstdint>
#include <curl/curl.h>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CCredentialStore;
class CPage;
class CProxyResolver;

// A chain of redirects that does not end (HTTP's "Loop Detected").
inline constexpr int32_t kStatusTooManyRedirects = 508;
// A page whose body, after decoding, passes the bound of bytes kept.
inline constexpr int32_t kStatusPageTooLarge = 905;
// A server that answers in another protocol than HTTP.
inline constexpr int32_t kStatusNotHttp = 906;
// A response whose header lines pass their bound.
inline constexpr int32_t kStatusHeaderTooLarge = 907;

// A final 3xx answer: with redirects followed, one that had no target to
// follow (or a target that was not followed).
constexpr bool IsUnfollowedRedirect(int32_t status)
{
    return status >= 300 && status <= 399 && status != 304;
}

class CBrowserControl
{
public:
    // Without a web view the thumbnail part is the headless one.
    explicit CBrowserControl(std::unique_ptr<CThumbnail> thumbnail = nullptr);
    virtual ~CBrowserControl();

    CBrowserControl(const CBrowserControl&) = delete;
    CBrowserControl& operator=(const CBrowserControl&) = delete;

    // Initialises libcurl and the off-screen view; makes the cookie jar in
    // the process's temporary folder. Called once, before any request.
    virtual void Init();
    // Ends libcurl and the off-screen view; forgets the credential look-ups.
    virtual void Term();
    virtual void UpdateSettings();

    // Shows the page in the host's main view.
    virtual CPageHeaders ViewPage(CBrowserPage& page, int flags) = 0;
    // Shows an address through ViewPage with a page made for it.
    virtual CPageHeaders ViewUrl(const utfstring& address, int flags);

    // Downloads the page's body into its cache file.
    virtual CPageHeaders DownloadPage(CBrowserPage& page);
    // Submits a form: "POST" sends the data as the request body; any other
    // method is a GET of the page's address.
    virtual CPageHeaders DownloadForm(CBrowserPage& page, const OsString& method, const utfstring& formData);
    // Asks only for the headers of an address (a HEAD request). The end of
    // the request is the site's last download time too when a site is given.
    virtual CPageHeaders DownloadHeaders(const utfstring& address, CSiteDownloadTime* site = nullptr);

    // The path of a crawled page's local file: kind 1 the cache file, kind
    // 2 the file of its rendered document. Defined with the crawl's page
    // code; names the file once, under the web lock.
    static OsString GetLocalFile(CPage* page, int kind);
    // How many requests every browser control of the process has set up.
    static int64_t GetRequestCount();

    // Title and address of what the host's main view shows.
    virtual utfstring GetTitle() = 0;
    virtual utfstring GetUrl() = 0;

    // Renders a thumbnail of a page that a web view can show; false when
    // none was made.
    virtual bool SaveThumbnail(CBrowserPage& page, const CPageHeaders& headers, int number,
                               const OsString& path);
    // Starts the thumbnail of a downloaded page that a web view can show,
    // for a later SaveThumbnail of the page to take.
    virtual void StartThumbnail(CBrowserPage& page, const CPageHeaders& headers);
    // Whether the web view can show a downloaded page: it must support the
    // type, the type must be plain text, HTML, XHTML or SVG, and the cache
    // file must look like text. Never without a web view.
    virtual bool CanDisplayFile(const OsString& path, const utfstring& mimeType);
    // The document the page's scripts build, while a scan is mapping. The
    // scripts get "DomReadyDelay" milliseconds after the load; without
    // that setting, 2 seconds for a page that needs rendering, else none.
    virtual bool GetDomSnapshot(CBrowserPage& page, bool needsRendering, utfstring& snapshot);
    // The wait for a page's scripts before its snapshot (milliseconds).
    static int64_t GetScriptDelay(bool needsRendering);
    // Has the web view put its cookies for the site into the views' cookie
    // storage; when it did, the next request takes the crawl's cookies from
    // there (ImportSystemCookies). Without a web view nothing changes.
    virtual void CopyCookies(const utfstring& siteAddress);

    // Request 0 sets the state to 0; 1 sets it to 1 only from 0; 2 sets it to
    // 2 only from 1.
    void SetScanState(int32_t request);
    int32_t GetScanState() const { return m_scanState.load(); }
    // The site's last download time when a site is given, else the client's.
    int64_t GetLastDownloadTime(const CSiteDownloadTime* site) const;
    // The total time of all requests, while the log is on.
    CLogTimer GetDownloadTimer() const;

    // The services a request uses; the defaults are the system's.
    void SetCredentialStore(std::unique_ptr<CCredentialStore> store);
    void SetProxyResolver(std::unique_ptr<CProxyResolver> resolver);
    CCookieJar* GetCookieJar() { return m_cookies.get(); }
    // Writes the crawl's cookies to the cookie file; done when a crawl ends
    // and when the client ends, not after each request.
    bool SaveCookies();
    // Forgets every cookie of the crawl and empties the cookie file (the
    // user's clearing of browsing data); false when the file could not be
    // written.
    bool ClearCookies();

    // The bounds of every request from now on.
    void SetTransferBounds(const CTransferBounds& bounds);
    CTransferBounds GetTransferBounds() const;

    // The realm learned for a protection address ("scheme://host[:port]/").
    void StoreRealm(const utfstring& protectionUrl, const utfstring& realm);
    utfstring GetRealm(const utfstring& protectionUrl);
    // The stored "user:password" for the address's protection space and
    // realm, or the empty text. A space without a usable credential is not
    // asked again until Term.
    utfstring FindStoredCredential(const utfstring& address);

protected:
    // Sets every option of a request on its handle.
    void SetRequestOptions(CURL* handle, const utfstring& address, TransferContext& context,
                           const CBrowserSettings& settings);
    // Replaces the crawl's cookies by the views' stored cookies for the
    // address.
    void ImportSystemCookies(CURL* handle, const utfstring& address);
    // Hands the cookie fields of a finished response to the views' cookie
    // storage.
    void StoreResponseCookies(const utfstring& address, const std::map<utfstring, utfstring>& fields);

private:
    enum class Kind
    {
        Page,
        Form
    };
    CPageHeaders Download(CBrowserPage& page, Kind kind, bool post, const utfstring& formData);
    // Sets the stored credential of the address when the settings allow it.
    bool SetCredential(CURL* handle, const utfstring& address, const CBrowserSettings& settings);
    void AddToDownloadTimer(const CLogTimer& timer);
    // A handle of its own joined to the crawl's cookies, for work on the
    // jar between requests; none before Init or after Term.
    CEasyHandlePool::Handle JoinCookieJar();

    std::unique_ptr<CThumbnail> m_thumbnail;
    std::atomic<int32_t> m_scanState{0};
    std::atomic<int64_t> m_lastDownloadMs{0};
    std::atomic<bool> m_importSystemCookies{false};
    mutable std::mutex m_timerMutex;
    CLogTimer m_downloadTimer;

    // Realms and credential look-ups.
    CThreadCriticalSection m_lock;
    std::map<utfstring, utfstring> m_realms;
    std::map<utfstring, bool> m_credentialLookups;

    curl_slist* m_acceptList = nullptr;
    bool m_curlStarted = false;
    std::unique_ptr<CCookieJar> m_cookies;
    // Handles, with their open connections, between requests of a crawl.
    CEasyHandlePool m_handles;
    mutable std::mutex m_boundsMutex;
    CTransferBounds m_bounds;
    std::unique_ptr<CCredentialStore> m_credentials;
    std::unique_ptr<CProxyResolver> m_proxies;
};

// The status of a failed transfer.
int32_t CurlErrToHttpStatus(CURL* handle, CURLcode result);
// The status of a transfer a callback ended, or 0 when none did.
int32_t TransferStopStatus(TransferStop stop);

// Sets the status of a failed transfer with its description.
void SetTransferFailure(CPageHeaders& headers, int32_t status);

// Records the response status of a finished transfer; with a page, a
// followed redirect renames it.
void GetResponseStatus(CURL* handle, CPageHeaders& headers, CBrowserPage* page);

// "scheme://host[:port]/" of an address; empty when it does not parse.
utfstring GetProtectionUrl(const utfstring& address);

// The realm of the response's "www-authenticate" header, when it is the
// first parameter after the scheme; empty otherwise.
utfstring ParseRealm(const CPageHeaders& headers);

// The address without the user name and password it may carry: the one
// form in which an address is logged, stored or shown.
utfstring RedactUrlForLog(const utfstring& address);

// Milliseconds since 1970.
int64_t GetWallClockMs();
