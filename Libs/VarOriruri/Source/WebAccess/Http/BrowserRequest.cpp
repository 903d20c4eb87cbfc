// The options of one request, and the statuses of its outcome.
#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"
#include "Platform/AppHost.h"
#include "WebAccess/Http/BrowserControl.h"
#include "WebAccess/Http/BrowserSettings.h"
#include "WebAccess/Http/ProxySettings.h"
#include "WebAccess/Http/TransferCallbacks.h"

#include <algorithm>
#include <atomic>

namespace
{

constexpr long kMaxRedirects = 15;
constexpr long kBufferSize = 102400;
constexpr long kMaxServerResponseSeconds = 2;

std::atomic<int64_t> g_requestCount{0};

} // namespace

int64_t CBrowserControl::GetRequestCount()
{
    return g_requestCount.load();
}

void CBrowserControl::SetRequestOptions(CURL* handle, const utfstring& address, TransferContext& context,
                                        const CBrowserSettings& settings)
{
    ++g_requestCount;
    // The record keeps the address until a response arrives; it is logged
    // and saved with the page, so a password the address carries stays out.
    context.m_headers.m_location = RedactUrlForLog(address);

    // Cookies: every request joins the crawl's shared cookies; when the web
    // view has handed its cookies over, they replace them first.
    if (m_cookies)
    {
        m_cookies->Attach(handle);
        if (m_importSystemCookies.exchange(false))
            ImportSystemCookies(handle, address);
    }

    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    // A password set for the request never follows a redirect to another host.
    curl_easy_setopt(handle, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &ProgressCallback);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &context);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &HeaderCallback);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &context);

    const CTransferBounds bounds = GetTransferBounds();
    context.m_maxBodyBytes = bounds.m_maxPageBytes;
    context.m_maxHeaderBytes = bounds.m_maxHeaderBytes;
    const long timeout = static_cast<long>(std::max<int64_t>(0, settings.m_pageTimeoutMs));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeout);
    // Connecting has a bound of its own, within the page's.
    long connectTimeout = static_cast<long>(std::max<int64_t>(0, bounds.m_connectTimeoutMs));
    if (timeout > 0 && (connectTimeout == 0 || connectTimeout > timeout))
        connectTimeout = timeout;
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, connectTimeout);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(bounds.m_lowSpeedBytesPerSecond));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(bounds.m_lowSpeedSeconds));
    curl_easy_setopt(handle, CURLOPT_ACCEPTTIMEOUT_MS, timeout);
    curl_easy_setopt(handle, CURLOPT_EXPECT_100_TIMEOUT_MS, timeout);
    curl_easy_setopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     std::min(timeout / 1000, kMaxServerResponseSeconds));
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);

    curl_easy_setopt(handle, CURLOPT_USERAGENT, settings.m_userAgent.c_str());
    curl_easy_setopt(handle, CURLOPT_AUTOREFERER, 1L);
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kBufferSize);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, m_acceptList);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");

    // The system's proxy for the address; none means a direct connection,
    // whatever libcurl's own environment variables say.
    bool proxied = false;
    if (m_proxies)
    {
        const std::vector<utfstring> proxies = m_proxies->GetProxies(address);
        if (!proxies.empty())
            proxied = CurlSetOptions(handle, proxies.front(), m_credentials.get());
    }
    if (!proxied)
        curl_easy_setopt(handle, CURLOPT_PROXY, "");

    if (context.m_cacheFile)
    {
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &context);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &BodyCallback);
    }
    else
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
}

void GetResponseStatus(CURL* handle, CPageHeaders& headers, CBrowserPage* page)
{
    long code = 0;
    if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK || code == 0)
        code = 500;
    const utfstring text = headers.m_statusText;
    headers.SetStatus(static_cast<int32_t>(code), text.c_str());

    if (!page)
        return;
    long redirects = 0;
    char* effective = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_REDIRECT_COUNT, &redirects) == CURLE_OK && redirects >= 1 &&
        curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective && *effective)
        page->SetRedirectUrl(effective);
}

int32_t CurlErrToHttpStatus(CURL* handle, CURLcode result)
{
    switch (result)
    {
    case CURLE_OK:
        return 500;
    case CURLE_UNSUPPORTED_PROTOCOL:
    {
        // Refused before connecting: a scheme that is not HTTP. Refused
        // after: the server's answer was no HTTP (an HTTP/0.9 reply).
        char* ip = nullptr;
        if (handle && curl_easy_getinfo(handle, CURLINFO_PRIMARY_IP, &ip) == CURLE_OK && ip && *ip)
            return kStatusNotHttp;
        return kStatusInvalidAddress;
    }
    case CURLE_URL_MALFORMAT:
        return kStatusInvalidAddress;
    case CURLE_WEIRD_SERVER_REPLY:
        return kStatusNotHttp;
    // libcurl refuses a header line longer than it keeps with this result
    // (and with a result of its own from version 8.6 on).
    case CURLE_OUT_OF_MEMORY:
        return kStatusHeaderTooLarge;
#if LIBCURL_VERSION_NUM >= 0x080600
    case CURLE_TOO_LARGE:
        return kStatusHeaderTooLarge;
#endif
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return kStatusCannotConnect;
    case CURLE_COULDNT_RESOLVE_HOST:
        return kStatusHostNotResolved;
    case CURLE_OPERATION_TIMEDOUT:
        return kStatusTimedOut;
    case CURLE_ABORTED_BY_CALLBACK:
        return kStatusUnvisited;
    // The connection broke: whatever status line came before, the body is
    // incomplete.
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return kStatusCannotConnect;
    // The cache file did not take the body.
    case CURLE_WRITE_ERROR:
        return 500;
    case CURLE_TOO_MANY_REDIRECTS:
        return kStatusTooManyRedirects;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
        return kStatusTlsFailed;
    default:
        break;
    }
    g_theLog.Log(kLogError, "CurlErrToHttpStatus unexpected err=%d\n", static_cast<int>(result));
    return 503;
}

int32_t TransferStopStatus(TransferStop stop)
{
    switch (stop)
    {
    case TransferStop::BodyTooLarge:
        return kStatusPageTooLarge;
    case TransferStop::HeaderTooLarge:
        return kStatusHeaderTooLarge;
    case TransferStop::PasswordRedirect:
    case TransferStop::None:
        break;
    }
    return 0;
}

void SetTransferFailure(CPageHeaders& headers, int32_t status)
{
    const struct
    {
        int32_t status;
        const char* text;
    } texts[] = {
        {kStatusTooManyRedirects, "Too many redirects"},
        {kStatusPageTooLarge, "Page too large"},
        {kStatusNotHttp, "Not an HTTP server"},
        {kStatusHeaderTooLarge, "Response header too large"},
    };
    for (const auto& row : texts)
        if (row.status == status)
        {
            headers.SetStatus(status, row.text);
            return;
        }
    if (status == kStatusUnvisited)
    {
        // A cancelled page is unvisited, whatever its answer had begun with.
        wchar_t text[256];
        AppLoadString(50036, text, sizeof text / sizeof text[0]);
        headers.SetStatus(status, OsToUtf8(text).c_str());
        return;
    }
    headers.SetStatus(status);
}
