#pragma once
// The proxy of a request: the system settings name proxies for an address as
// URLs ("direct://", "http://host:port", "socks5://host:port", ...), and the
// first one becomes the request's libcurl proxy options.
#include "Platform/StringTypes.h"

#include <curl/curl.h>
#include <memory>
#include <vector>

class CCredentialStore;

class CProxyResolver
{
public:
    virtual ~CProxyResolver() = default;
    // The proxies for the address, best first; empty or "direct://" for none.
    virtual std::vector<utfstring> GetProxies(const utfstring& address) = 0;
};

// The system's proxy settings through libproxy (desktop settings and the
// *_proxy environment variables).
std::unique_ptr<CProxyResolver> MakeSystemProxyResolver();

// What one proxy URL means for libcurl.
struct CProxyChoice
{
    bool m_useProxy = false;
    utfstring m_hostAndPort; // "host:port"
    utfstring m_host;
    int32_t m_port = 0;
    long m_type = CURLPROXY_HTTP;
    utfstring m_user; // from the proxy URL, when it names one
    utfstring m_password;
};

// Reads a proxy URL. A kind that is not supported gives no proxy after a
// line in the log.
CProxyChoice ChooseProxy(const utfstring& proxyUrl);

// Sets the proxy options of a request for a proxy URL; credentials come from
// the URL or else from the store's entry for the proxy. Returns whether a
// proxy was set.
bool CurlSetOptions(CURL* handle, const utfstring& proxyUrl, CCredentialStore* credentials);
