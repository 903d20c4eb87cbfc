/*
 * Turns a proxy URL into libcurl options in two steps. ChooseProxy splits the URL into scheme,
 * user info, host and port without touching a handle; CurlSetOptions applies the result and asks
 * the credential store when the URL lacks a user or password. The choice starts as "no proxy", and
 * m_useProxy turns true only once host and port have passed, so a failed parse leaves the handle
 * unchanged.
 */
#include "WebAccess/Http/ProxySettings.h"

#include "Foundation/LogContext.h"
#include "Foundation/Text/AsciiCase.h"
#include "WebAccess/Http/CredentialStore.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{

int ProxyDefaultPort(std::string_view scheme)
{
    if (scheme == "https")
        return 443;
    if (scheme == "http")
        return 80;
    return 1080; // SOCKS
}

// A "%" without two hex digits after it is copied as it stands: "a%40b" gives "a@b", while "5%"
// and "%zz" stay unchanged.
utfstring PercentDecode(std::string_view text)
{
    utfstring out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        {
            out.push_back(
                static_cast<char>(std::strtol(std::string(text.substr(i + 1, 2)).c_str(), nullptr, 16)));
            i += 2;
        }
        else
            out.push_back(text[i]);
    }
    return out;
}

} // namespace

// An early return can leave the type, user or password filled in, so callers must test m_useProxy
// first.
CProxyChoice ChooseProxy(const utfstring& proxyUrl)
{
    CProxyChoice choice;
    const size_t schemeEnd = proxyUrl.find("://");
    if (schemeEnd == utfstring::npos)
    {
        if (!proxyUrl.empty())
            g_theLog.Log(kLogError, "CurlSetOptions: unknown proxy type\n");
        return choice;
    }
    const utfstring scheme = ToLowerAscii(std::string_view(proxyUrl).substr(0, schemeEnd));
    if (scheme == "direct")
        return choice;
    if (scheme == "http" || scheme == "https")
        choice.m_type = CURLPROXY_HTTP;
    else if (scheme == "socks" || scheme == "socks5")
        choice.m_type = CURLPROXY_SOCKS5;
    else if (scheme == "socks4")
        choice.m_type = CURLPROXY_SOCKS4;
    else if (scheme == "socks4a")
        choice.m_type = CURLPROXY_SOCKS4A;
    else
    {
        if (scheme == "ftp")
            g_theLog.Log(kLogError, "CurlSetOptions: unsupported proxy kCFProxyTypeFTP\n");
        else if (scheme.rfind("pac+", 0) == 0 || scheme == "wpad")
            g_theLog.Log(kLogError, "CurlSetOptions: unsupported proxy kCFProxyTypeAutoConfigurationURL\n");
        else
            g_theLog.Log(kLogError, "CurlSetOptions: unknown proxy type\n");
        return choice;
    }

    std::string_view authority = std::string_view(proxyUrl).substr(schemeEnd + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // The last "@" ends the user info and the first ":" splits it: "u:p@s:s@host:80" gives user
    // "u" and password "p@s:s". Decoding follows the split, so an encoded ":" or "@" cannot move
    // it.
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos)
    {
        const std::string_view userInfo = authority.substr(0, at);
        const size_t colon = userInfo.find(':');
        choice.m_user = PercentDecode(userInfo.substr(0, colon));
        if (colon != std::string_view::npos)
            choice.m_password = PercentDecode(userInfo.substr(colon + 1));
        authority = authority.substr(at + 1);
    }
    // The port follows the last ":" outside an IPv6 literal.
    const size_t bracket = authority.rfind(']');
    const size_t colon = authority.rfind(':');
    int port = ProxyDefaultPort(scheme);
    std::string_view host = authority;
    // In "[::1]:3128" the colon at 5 lies past the bracket at 4, so the port is 3128; in "[::1]"
    // the last colon is at 2 and the default port stays.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket))
    {
        host = authority.substr(0, colon);
        const std::string digits(authority.substr(colon + 1));
        char* end = nullptr;
        const long value = std::strtol(digits.c_str(), &end, 10);
        // A bad port drops the proxy instead of falling back to the default. strtol saturates on
        // overflow, which the range test catches.
        if (digits.empty() || *end != '\0' || value <= 0 || value > 65535)
            return choice;
        port = static_cast<int>(value);
    }
    if (host.empty())
        return choice;
    choice.m_useProxy = true;
    choice.m_host = utfstring(host);
    choice.m_port = port;
    choice.m_hostAndPort = choice.m_host + ":" + std::to_string(port);
    return choice;
}

bool CurlSetOptions(CURL* handle, const utfstring& proxyUrl, CCredentialStore* credentials)
{
    const CProxyChoice choice = ChooseProxy(proxyUrl);
    if (!choice.m_useProxy)
        return false;
    utfstring user = choice.m_user;
    utfstring password = choice.m_password;
    // Credentials work as a pair: a usable store entry replaces both values, and with only half a
    // pair neither option is set.
    if ((user.empty() || password.empty()) && credentials)
    {
        CProtectionSpace space;
        space.m_host = choice.m_host;
        space.m_port = choice.m_port;
        space.m_protocol = "proxy";
        if (const auto credential = credentials->FindCredential(space); credential && credential->IsUsable())
        {
            user = credential->m_user;
            password = credential->m_password;
        }
    }
    if (!user.empty() && !password.empty())
    {
        curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, user.c_str());
        curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, password.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_PROXY, choice.m_hostAndPort.c_str());
    // The host string carries no scheme, so without this libcurl would take a SOCKS proxy for an
    // HTTP one.
    curl_easy_setopt(handle, CURLOPT_PROXYTYPE, choice.m_type);
    return true;
}
