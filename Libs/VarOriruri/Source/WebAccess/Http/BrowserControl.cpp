/*
 * Fetches pages, forms and headers over libcurl and passes rendering, thumbnails and web-view
 * cookies on to a CThumbnail. Init must run before cookies can be loaded or saved, and Term or the
 * destructor undoes it. A page or form download opens the page's cache file, leases a pooled curl
 * handle, performs the request, repeats it once after a 401 and closes the file; failures come
 * back as a status in CPageHeaders. File addresses leave this path early and go to
 * DownloadLocalFile. Timers, transfer bounds and credential lookups are shared between threads,
 * with a lock for each group.
 */
#include "WebAccess/Http/BrowserControl.h"

#include "Foundation/Text/TextConversion.h"
#include "Platform/AppHost.h"
#include "Platform/WinPort.h"
#include "Settings/Prefs.h"
#include "WebAccess/Http/BrowserSettings.h"
#include "WebAccess/Http/ContentHash.h"
#include "WebAccess/Http/CredentialStore.h"
#include "WebAccess/Http/ProxySettings.h"
#include "WebAccess/Http/TransferCallbacks.h"
#include "WebAccess/Mime/FileTypes.h"
#include "WebAccess/Url/UrlParser.h"

#include <cerrno>
#include <chrono>
#include <cwctype>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A complete header line, as curl_slist entries must be; it takes the place of libcurl's own
// Accept header. HTML and XHTML have the full weight of 1, XML 0.9 and anything else 0.8.
constexpr const char* kAcceptHeader =
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
// Retries after the first attempt, so a locked file is tried 11 times at most.
constexpr int kCacheOpenRetries = 10;

bool IsFileAddress(const utfstring& address)
{
    const CUrlParser url(address.c_str(), nullptr);
    return url.IsValid() && url.m_scheme == "file";
}

// Opens the cache file for writing from its start, made when missing, as
// fopen's "wb" does; but a file that is already empty (the new cache file
// every download is given) is not truncated: on ext4 a truncation to zero
// makes the file's close write its data out at once, which would cost
// every page a disk write and its later removal a slower unlink. The file
// that exists is opened without O_CREAT, which would lock its folder
// against the other threads' files being made and removed there.
int OpenEmptiedFile(FILE** stream, const OsString& path)
{
    *stream = nullptr;
    // The result is 0 or an errno value. On success the caller owns the stream, and closing it
    // closes the descriptor too; on failure the stream stays null.
    const std::string narrow = OsToNarrow(path);
    int descriptor = open(narrow.c_str(), O_WRONLY);
    // Only a missing file leads to the second open. If another thread makes the file in between,
    // this open still succeeds, because O_EXCL is not given, and the size check below empties
    // whatever is in it.
    if (descriptor < 0 && errno == ENOENT)
        descriptor = open(narrow.c_str(), O_WRONLY | O_CREAT, 0666);
    if (descriptor < 0)
        return errno;
    struct stat info = {};
    // fdopen does not truncate, even with "wb", so old content has to go here. Otherwise a shorter
    // new body would leave the end of the old one behind it.
    if (fstat(descriptor, &info) != 0 || (info.st_size != 0 && ftruncate(descriptor, 0) != 0))
    {
        // Kept before close, which may set errno itself.
        const int error = errno;
        close(descriptor);
        return error;
    }
    *stream = fdopen(descriptor, "wb");
    // Without a stream nothing else owns the descriptor, so it is closed here.
    if (!*stream)
    {
        const int error = errno;
        close(descriptor);
        return error;
    }
    return 0;
}

// Opens the cache file for writing; a file that is locked (EACCES) is tried
// again for about the page time-out.
bool OpenCacheFile(const OsString& path, int64_t pageTimeoutMs, TransferContext& context)
{
    // An empty path is refused before any open and logged as ENOENT; pages that have no cache file
    // end here.
    if (path.empty())
    {
        g_theLog.Log(kLogError, "CFileHandle::fopen %ls failed %d\n", path.c_str(), ENOENT);
        return false;
    }
    FILE* stream = nullptr;
    int error = OpenEmptiedFile(&stream, path);
    // Only EACCES is worth waiting for; any other error ends the loop at once. With a time-out of
    // 180000 each wait is 18000 ms, so ten retries take about 180 seconds. A time-out of 0 or less
    // means no retry.
    for (int attempt = 0; error == EACCES && pageTimeoutMs > 0 && attempt < kCacheOpenRetries; ++attempt)
    {
        SleepForMs(static_cast<unsigned>(pageTimeoutMs / 10));
        error = OpenEmptiedFile(&stream, path);
    }
    if (error != 0 || !stream)
    {
        g_theLog.Log(kLogError, "CFileHandle::fopen %ls failed %d\n", path.c_str(), error);
        return false;
    }
    // From here the context owns the stream.
    context.m_cacheFile.reset(stream);
    return true;
}

// Empties the cache file and starts the body state afresh, for a second
// attempt on the same request.
void RestartBody(TransferContext& context)
{
    if (FILE* file = context.m_cacheFile.get())
    {
        // Bytes of the first answer still in the stream's buffer are written out before the
        // truncation; left there, they would reach the file after it was emptied.
        std::fflush(file);
        if (ftruncate(fileno(file), 0) != 0)
            context.m_writeFailed = true;
        // ftruncate does not move the file position. Without the rewind the second body would
        // start at the old offset, with a gap of zero bytes before it.
        std::rewind(file);
    }
    // The write mode, the byte memory, the hash and the byte count all describe the body received
    // so far, so they must go back to their starting values together with the file. Otherwise the
    // hash, for one, would cover both answers.
    context.m_writeMode = kWriteModeUnset;
    context.m_breakByte = 0;
    context.m_previousByte = -1;
    context.m_contentHash = HashInit();
    context.m_headers.m_bytesReceived = 0;
}

// The address that answered last, after any redirects, or the fallback when libcurl gives none.
// The text belongs to the handle, so it is returned as a string of its own before the handle is
// used again.
utfstring GetEffectiveUrl(CURL* handle, const utfstring& fallback)
{
    char* effective = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective && *effective)
        return effective;
    return fallback;
}

// A request for an address alone, outside the crawl.
class CAddressPage : public CBrowserPage
{
public:
    // The page lives only as long as one call and has no referrer, cache file, stored hash or
    // site. Its empty cache path makes Download answer 500, so it suits only callers that need no
    // cached body.
    explicit CAddressPage(utfstring address) : m_address(std::move(address)) {}
    // Cuts at the first '#': "page.html#top" gives "page.html". Without one, find returns npos and
    // substr keeps the whole address.
    utfstring GetUrlWithoutFragment() const override { return m_address.substr(0, m_address.find('#')); }
    utfstring GetReferrerUrl() const override { return {}; }
    bool IsLocalFile() const override { return IsFileAddress(m_address); }
    bool HasContentHash() const override { return false; }
    void HashLocalFile() override {}
    void SetContentHash(uint64_t) override {}
    OsString GetCacheFilePath() const override { return {}; }
    // Later calls on this object then use the redirect's target; the caller's own string is not
    // changed.
    void SetRedirectUrl(const utfstring& address) override { m_address = address; }
    CSiteDownloadTime* GetSiteDownloadTime() override { return nullptr; }

private:
    utfstring m_address;
};

} // namespace

// Time since the system clock's epoch, used to stamp downloads. The clock can be set back while
// the program runs, so durations are measured with CLogTimer instead.
int64_t GetWallClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A null thumbnail is replaced by the headless one, since the other methods call through
// m_thumbnail without checking it.
CBrowserControl::CBrowserControl(std::unique_ptr<CThumbnail> thumbnail)
    : m_thumbnail(thumbnail ? std::move(thumbnail) : std::make_unique<CHeadlessThumbnail>()),
      m_credentials(MakeSystemCredentialStore()), m_proxies(MakeSystemProxyResolver())
{
}

CBrowserControl::~CBrowserControl()
{
    // Cookies are saved first, while the jar and libcurl still exist. The handles go before the
    // header list and the jar, and global cleanup comes last, as libcurl requires of everything
    // made with it. After Term these steps find nothing left to do.
    m_scanState = 0;
    SaveCookies();
    m_handles.Clear();
    if (m_acceptList)
        curl_slist_free_all(m_acceptList);
    m_cookies.reset();
    if (m_curlStarted)
        curl_global_cleanup();
}

void CBrowserControl::Init()
{
    m_thumbnail->Init();
    // The flag pairs one global init with one global cleanup, even when Init is called again
    // without Term.
    if (!m_curlStarted)
    {
        curl_global_init(CURL_GLOBAL_ALL);
        m_curlStarted = true;
    }
    // A repeated Init would otherwise leak the earlier list.
    if (m_acceptList)
        curl_slist_free_all(m_acceptList);
    m_acceptList = curl_slist_append(nullptr, kAcceptHeader);
    const CBrowserSettings settings = ReadBrowserSettings();
    // The temporary folder already ends in "/", so the file name is simply appended. Without a
    // folder the jar is given an empty path.
    const std::string cookiePath =
        settings.m_tmpDir.empty() ? std::string() : OsToUtf8(settings.m_tmpDir) + "cookies.txt";
    m_cookies = std::make_unique<CCookieJar>(cookiePath);
    g_theLog.Log(kLogStartup, "CBrowserControl::Init curl version %s\n", curl_version());
}

void CBrowserControl::Term()
{
    // Same order as the destructor, but each member is also reset, so that the destructor does not
    // free it twice and Init can start again.
    SaveCookies();
    m_handles.Clear();
    m_cookies.reset();
    if (m_acceptList)
        curl_slist_free_all(m_acceptList);
    m_acceptList = nullptr;
    if (m_curlStarted)
    {
        curl_global_cleanup();
        m_curlStarted = false;
    }
    {
        // The lock covers only the clearing and is released before the web view is called.
        CCriticalSectionLock hold(m_lock);
        m_credentialLookups.clear();
    }
    m_thumbnail->ReleaseWebView();
}

void CBrowserControl::UpdateSettings()
{
    m_thumbnail->UpdateSettings();
}

// States move 0 to 1 to 2, and back to 0 from either. A request out of order is ignored: 2 while
// the state is 0 leaves it at 0, and 1 while it is 2 leaves it at 2. The exchange lets just one of
// several callers asking for 0 do the clean-up.
void CBrowserControl::SetScanState(int32_t request)
{
    if (request == 0)
    {
        // The end of a crawl: its cookies are written once, the
        // connections it kept open close, and thumbnails it started but
        // never took are given up.
        if (m_scanState.exchange(0) != 0)
        {
            SaveCookies();
            m_handles.Clear();
            m_thumbnail->DropStartedThumbnails();
        }
    }
    else if (request == 1)
    {
        int32_t expected = 0;
        m_scanState.compare_exchange_strong(expected, 1);
    }
    else if (request == 2)
    {
        int32_t expected = 1;
        m_scanState.compare_exchange_strong(expected, 2);
    }
}

// The time for one site, or for all downloads when no site is given.
int64_t CBrowserControl::GetLastDownloadTime(const CSiteDownloadTime* site) const
{
    return site ? site->m_lastDownloadMs.load() : m_lastDownloadMs.load();
}

// Returns a copy taken under the lock, so the caller can read it while other threads go on adding.
CLogTimer CBrowserControl::GetDownloadTimer() const
{
    std::lock_guard<std::mutex> hold(m_timerMutex);
    return m_downloadTimer;
}

void CBrowserControl::AddToDownloadTimer(const CLogTimer& timer)
{
    std::lock_guard<std::mutex> hold(m_timerMutex);
    m_downloadTimer.Add(timer);
}

// Makes a separate handle, not one from the pool, through which the jar can be read or changed. It
// is null before Init, after Term or when libcurl cannot make one; a handle that is not null
// therefore also means that m_cookies exists.
CEasyHandlePool::Handle CBrowserControl::JoinCookieJar()
{
    if (!m_cookies || !m_curlStarted)
        return nullptr;
    CEasyHandlePool::Handle handle(curl_easy_init());
    if (handle)
        m_cookies->Attach(handle.get());
    return handle;
}

// False when there is no jar or the jar could not be saved.
bool CBrowserControl::SaveCookies()
{
    const CEasyHandlePool::Handle handle = JoinCookieJar();
    return handle && m_cookies->Save(handle.get());
}

bool CBrowserControl::ClearCookies()
{
    const CEasyHandlePool::Handle handle = JoinCookieJar();
    if (!handle)
        return false;
    // Replacing with an empty list clears the cookies in memory; the save that follows carries
    // this over to the stored ones, which would otherwise return with the next load.
    m_cookies->Replace(handle.get(), {});
    return m_cookies->Save(handle.get());
}

void CBrowserControl::SetTransferBounds(const CTransferBounds& bounds)
{
    std::lock_guard<std::mutex> hold(m_boundsMutex);
    m_bounds = bounds;
}

CTransferBounds CBrowserControl::GetTransferBounds() const
{
    // Returned by value, so a caller works with one consistent set of bounds even if they are
    // changed meanwhile.
    std::lock_guard<std::mutex> hold(m_boundsMutex);
    return m_bounds;
}

void CBrowserControl::SetCredentialStore(std::unique_ptr<CCredentialStore> store)
{
    CCriticalSectionLock hold(m_lock);
    m_credentials = std::move(store);
    // Cleared under the same lock as the swap, so that lookups made with the old store are not
    // used with the new one.
    m_credentialLookups.clear();
}

void CBrowserControl::SetProxyResolver(std::unique_ptr<CProxyResolver> resolver)
{
    m_proxies = std::move(resolver);
}

void CBrowserControl::CopyCookies(const utfstring& siteAddress)
{
    // The flag is set only when the web view did copy cookies, and a later failure does not take
    // it back.
    if (m_thumbnail->CopyCookies(siteAddress))
        m_importSystemCookies = true;
}

void CBrowserControl::ImportSystemCookies(CURL* handle, const utfstring& address)
{
    const std::vector<CCookieRecord> cookies = m_thumbnail->GetCookiesForUrl(address);
    if (m_cookies)
        m_cookies->Replace(handle, cookies);
}

void CBrowserControl::StoreResponseCookies(const utfstring& address,
                                           const std::map<utfstring, utfstring>& fields)
{
    m_thumbnail->StoreResponseCookies(address, fields);
}

// Must be called for each attempt, because a handle keeps its options between requests and a
// password for one address must not go to the next. Returns true only when a credential was set;
// otherwise the request goes out without one.
bool CBrowserControl::SetCredential(CURL* handle, const utfstring& address, const CBrowserSettings& settings)
{
    // Whatever an earlier attempt set is forgotten first.
    curl_easy_setopt(handle, CURLOPT_USERPWD, nullptr);
    curl_easy_setopt(handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    if (settings.m_autoLogin == kAutoLoginOff)
        return false;
    const utfstring credential = FindStoredCredential(address);
    if (credential.empty())
        return false;
    // Basic sends the password as it is: only over TLS, unless the settings
    // allow it over plain http too.
    const CUrlParser url(address.c_str(), nullptr);
    // With the setting at 1, an https address allows every method while a plain http one gets
    // CURLAUTH_ANYSAFE, which leaves out Basic. With the setting at 2, both get CURLAUTH_ANY.
    const bool allowBasic = url.m_scheme == "https" || settings.m_autoLogin == kAutoLoginAllowPlainBasic;
    curl_easy_setopt(handle, CURLOPT_HTTPAUTH,
                     static_cast<long>(allowBasic ? CURLAUTH_ANY : CURLAUTH_ANYSAFE));
    // libcurl copies this string, so the local credential may go out of scope.
    curl_easy_setopt(handle, CURLOPT_USERPWD, credential.c_str());
    return true;
}

// Shared by DownloadPage and DownloadForm; only the page kind sends a referrer and stores a
// content hash. Closing the cache file comes last and always happens: if it fails after a
// completed transfer the status becomes 500, while a transfer that had already failed keeps its
// own status.
CPageHeaders CBrowserControl::Download(CBrowserPage& page, Kind kind, bool post, const utfstring& formData)
{
    const CBrowserSettings settings = ReadBrowserSettings();
    const utfstring address = page.GetUrlWithoutFragment();
    const char* const operation =
        kind == Kind::Page ? "CBrowserControl::DownloadPage" : "CBrowserControl::DownloadForm";

    // Must outlive both curl_easy_perform calls, as the request is set up to work on it. The
    // headers are a reference into it and are copied out on return.
    TransferContext context;
    CPageHeaders& headers = context.m_headers;
    context.m_contentHash = HashInit();
    // Opened before any request is sent, so a page whose body could not be kept costs no network
    // traffic.
    if (!OpenCacheFile(page.GetCacheFilePath(), settings.m_pageTimeoutMs, context))
    {
        headers.SetStatus(500);
        return headers;
    }
    // The lease lasts until the method returns, so the retry uses the same handle and can reuse
    // its connection.
    const CEasyHandlePool::CLease handle = m_handles.Acquire();
    if (!handle)
    {
        CloseCacheFile(context);
        headers.SetStatus(500);
        return headers;
    }

    SetRequestOptions(handle.get(), address, context, settings);
    if (kind == Kind::Page)
    {
        const utfstring referrer = page.GetReferrerUrl();
        if (!referrer.empty())
            curl_easy_setopt(handle.get(), CURLOPT_REFERER, referrer.c_str());
    }
    if (post)
    {
        // The size is given explicitly, so form data may contain zero bytes. libcurl does not copy
        // POSTFIELDS; formData has to stay unchanged until the last attempt is over.
        curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(formData.size()));
        curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDS, formData.c_str());
    }
    SetCredential(handle.get(), address, settings);

    CURLcode result = curl_easy_perform(handle.get());
    if (result == CURLE_OK)
    {
        GetResponseStatus(handle.get(), headers, &page);
        // A 401 is a completed transfer for libcurl, so it shows up here and not as an error code.
        if (headers.m_status == 401)
        {
            // One more attempt, at the address that answered, with the
            // realm it named and with the body started afresh.
            const utfstring retryAddress = GetEffectiveUrl(handle.get(), address);
            // The realm is stored before SetCredential runs again, so that the new lookup can take
            // it into account. Looking up by the answering address matters after a redirect to
            // another host, which needs its own credential.
            const utfstring protectionUrl = GetProtectionUrl(retryAddress);
            StoreRealm(protectionUrl, ParseRealm(headers));
            RestartBody(context);
            curl_easy_setopt(handle.get(), CURLOPT_URL, retryAddress.c_str());
            SetCredential(handle.get(), retryAddress, settings);
            result = curl_easy_perform(handle.get());
            if (result == CURLE_OK)
            {
                GetResponseStatus(handle.get(), headers, &page);
                // A second 401 is final: its realm is noted, but no third request follows.
                if (headers.m_status == 401)
                    StoreRealm(protectionUrl, ParseRealm(headers));
            }
        }
    }
    // Stopping a transfer on purpose also makes curl_easy_perform fail, so the recorded stop
    // reason is tested before the general error case.
    if (result != CURLE_OK && context.m_stop == TransferStop::PasswordRedirect)
    {
        // The redirect is the page's answer; its target is not followed.
        g_theLog.Log(kLogThread, "%hs redirect to an address with a password not followed: %hs\n", operation,
                     headers.m_location.c_str());
        GetResponseStatus(handle.get(), headers, nullptr);
        // Keeps the redirect's own status and changes only the text that goes with it.
        headers.SetStatus(headers.m_status, "Redirect to an address with a password");
    }
    else if (result != CURLE_OK)
    {
        g_theLog.Log(kLogThread, "%hs curl_easy_perform err=%d %hs\n", operation, static_cast<int>(result),
                     curl_easy_strerror(result));
        // A stop reason recorded during the transfer takes precedence; 0 means there was none, and
        // then the curl error is translated.
        int32_t status = TransferStopStatus(context.m_stop);
        if (status == 0)
            status = CurlErrToHttpStatus(handle.get(), result);
        SetTransferFailure(headers, status);
        if (kind == Kind::Form)
            g_theLog.Log(kLogError, "CBrowserControl::DownloadForm: caught error HTTP status = %ld\n",
                         static_cast<long>(status));
    }
    else
    {
        // Only a completed transfer gets here, so the hash of a body cut short never reaches the
        // page.
        if (kind == Kind::Page)
            page.SetContentHash(context.m_contentHash);
        StoreResponseCookies(address, context.m_fields);
        if (IsUnfollowedRedirect(headers.m_status))
            headers.SetStatus(headers.m_status, "Redirect without a target");
    }

    // The body is complete only once the cache file has taken all of it.
    if (!CloseCacheFile(context) && result == CURLE_OK)
        headers.SetStatus(500);
    return headers;
}

CPageHeaders CBrowserControl::DownloadPage(CBrowserPage& page)
{
    const utfstring address = page.GetUrlWithoutFragment();
    CLogTimer timer;
    timer.Start();
    g_theLog.Log(kLogThread, "CBrowserControl::DownloadPage IN %hs\n", RedactUrlForLog(address).c_str());
    // Either sign is enough: the page's own answer or a file scheme in the address. Local files
    // return before the timer is added and before the download times are set, so they do not count
    // as downloads.
    if (page.IsLocalFile() || IsFileAddress(address))
    {
        // A hash the page already has is kept, which saves reading the file again.
        if (!page.HasContentHash())
            page.HashLocalFile();
        return DownloadLocalFile(address.c_str());
    }

    CPageHeaders headers = Download(page, Kind::Page, false, utfstring());

    timer.Stop();
    AddToDownloadTimer(timer);
    // Set after failed downloads too, for the whole control and, when the page has one, for its
    // site. GetLastDownloadTime reads either value.
    const int64_t now = GetWallClockMs();
    m_lastDownloadMs = now;
    if (CSiteDownloadTime* site = page.GetSiteDownloadTime())
        site->m_lastDownloadMs = now;
    headers.m_downloadMs = static_cast<int32_t>(timer.GetMilliseconds());
    g_theLog.Log(kLogThread, "CBrowserControl::DownloadPage OUT %hs status=%d msecs=%ld\n",
                 RedactUrlForLog(address).c_str(), headers.m_status, static_cast<long>(headers.m_downloadMs));
    return headers;
}

CPageHeaders CBrowserControl::DownloadForm(CBrowserPage& page, const OsString& method,
                                           const utfstring& formData)
{
    // Compared in upper case, so "post" and "Post" also send a body. With any other method
    // formData is not used here.
    OsString upper = method;
    for (wchar_t& c : upper)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    g_theLog.Log(kLogTrace, "CBrowserControl::DownloadForm: IN url %hs %ls\n",
                 RedactUrlForLog(page.GetUrlWithoutFragment()).c_str(), upper.c_str());
    return Download(page, Kind::Form, upper == L"POST", formData);
}

// Works without a page: no cache file is opened, no credential is set and a 401 is returned as it
// is, without a second attempt.
CPageHeaders CBrowserControl::DownloadHeaders(const utfstring& address, CSiteDownloadTime* site)
{
    const CBrowserSettings settings = ReadBrowserSettings();
    TransferContext context;
    CPageHeaders& headers = context.m_headers;
    const utfstring logAddress = RedactUrlForLog(address);
    g_theLog.Log(kLogThread, "CBrowserControl::DownloadHeaders IN %hs\n", logAddress.c_str());
    CLogTimer timer;
    timer.Start();
    // Returns before the timer and the download times are touched, as DownloadPage does for local
    // files.
    if (IsFileAddress(address))
        return DownloadLocalFile(address.c_str());

    const CEasyHandlePool::CLease handle = m_handles.Acquire();
    // Even without a handle the code goes on to the timing below, so the attempt still counts in
    // the timer and the last download time.
    if (!handle)
        headers.SetStatus(500);
    else
    {
        SetRequestOptions(handle.get(), address, context, settings);
        const CURLcode result = curl_easy_perform(handle.get());
        if (result != CURLE_OK)
        {
            g_theLog.Log(kLogThread, "CBrowserControl::DownloadHeaders curl_easy_perform err=%d %hs\n",
                         static_cast<int>(result), curl_easy_strerror(result));
            const int32_t status = CurlErrToHttpStatus(handle.get(), result);
            SetTransferFailure(headers, status);
        }
        else
            GetResponseStatus(handle.get(), headers, nullptr);
    }
    g_theLog.Log(kLogThread, "CBrowserControl::DownloadHeaders OUT %hs status=%d\n", logAddress.c_str(),
                 headers.m_status);
    timer.Stop();
    AddToDownloadTimer(timer);
    const int64_t now = GetWallClockMs();
    m_lastDownloadMs = now;
    if (site)
        site->m_lastDownloadMs = now;
    headers.m_downloadMs = static_cast<int32_t>(timer.GetMilliseconds());
    g_theLog.Log(kLogTrace, "CBrowserControl::DownloadHeaders: OUT status %d tid=%ld\n", headers.m_status,
                 static_cast<long>(GetThreadId()));
    return headers;
}

CPageHeaders CBrowserControl::ViewUrl(const utfstring& address, int flags)
{
    // A redirect changes only this temporary page, which is gone when the call returns.
    CAddressPage page(address);
    return ViewPage(page, flags);
}

bool CBrowserControl::SaveThumbnail(CBrowserPage& page, const CPageHeaders& headers, int,
                                    const OsString& path)
{
    // The cached file and its type only decide whether to render; the web view is then given the
    // address, not the cached file.
    if (!CanDisplayFile(page.GetCacheFilePath(), headers.m_mimeType))
        return false;
    return m_thumbnail->SaveThumbnail(page.GetUrlWithoutFragment(), path);
}

void CBrowserControl::StartThumbnail(CBrowserPage& page, const CPageHeaders& headers)
{
    // Nothing is reported back when the type cannot be shown. SetScanState(0) drops thumbnails
    // started here that were not taken.
    if (CanDisplayFile(page.GetCacheFilePath(), headers.m_mimeType))
        m_thumbnail->StartThumbnail(page.GetUrlWithoutFragment());
}

bool CBrowserControl::CanDisplayFile(const OsString& path, const utfstring& mimeType)
{
    // The web view must support the type before the file is looked at.
    if (m_thumbnail->CanShowMimeType(mimeType))
    {
        const CBrowserSettings settings = ReadBrowserSettings();
        if (CanDisplayType(path, mimeType, settings.m_useContentSniffing))
            return true;
    }
    g_theLog.Log(kLogStartup, "CBrowserControl::CanDisplayFile cannot display %ls %s\n", path.c_str(),
                 mimeType.c_str());
    return false;
}

// A positive preference wins in both cases: 500 gives 500 whether or not rendering is needed. At 0
// or below the result is 2000 for a page that needs rendering and 0 for others.
int64_t CBrowserControl::GetScriptDelay(bool needsRendering)
{
    const int64_t delay = g_thePrefs.m_domReadyDelay.m_value;
    if (delay > 0)
        return delay;
    return needsRendering ? 2000 : 0;
}

bool CBrowserControl::GetDomSnapshot(CBrowserPage& page, bool needsRendering, utfstring& snapshot)
{
    // Outside the mapping state the web view is not asked, and snapshot keeps what the caller had
    // in it.
    if (AppGetState() != kHostMapping)
        return false;
    return m_thumbnail->GetDomSnapshot(page.GetUrlWithoutFragment(), GetScriptDelay(needsRendering),
                                       snapshot);
}
