// Realms learned from 401 answers, and the stored credential of a
// protection space.
#include "WebAccess/Http/BrowserControl.h"

#include "Foundation/RedactUserInfo.h"
#include "WebAccess/Http/CredentialStore.h"
#include "WebAccess/Url/PercentEncoding.h"
#include "WebAccess/Url/UrlParser.h"

#include <cctype>
#include <string_view>

namespace
{

bool IsCSpace(char c)
{
    // isspace is undefined for negative values, so a byte above 127 must go in as unsigned.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

size_t SkipSpace(std::string_view text, size_t i)
{
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    return i;
}

} // namespace

utfstring GetProtectionUrl(const utfstring& address)
{
    const CUrlParser url(address.c_str(), nullptr);
    if (!url.IsValid() || !url.HasHost())
        return {};
    return url.m_scheme + "://" + url.GetHost() + "/";
}

// Finds the realm only as the first parameter after the scheme. For Basic realm="Staff area" the
// scan skips the scheme to index 6, matches realm there, finds the = at 11 and the quote at 12,
// and returns Staff area.
utfstring ParseRealm(const CPageHeaders& headers)
{
    const auto found = headers.m_headers.find("www-authenticate");
    if (found == headers.m_headers.end())
        return {};
    const std::string_view value = found->second;
    size_t i = SkipSpace(value, 0);
    while (i < value.size() && !IsCSpace(value[i]))
        ++i; // the scheme
    i = SkipSpace(value, i);
    if (value.substr(i, 5) != "realm")
        return {};
    i = SkipSpace(value, i + 5);
    if (i >= value.size() || value[i] != '=')
        return {};
    i = SkipSpace(value, i + 1);
    if (i < value.size() && value[i] == '"')
    {
        // A quote that is never closed takes the rest of the value.
        const size_t end = value.find('"', i + 1);
        return utfstring(
            value.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
    }
    size_t end = i;
    while (end < value.size() && !IsCSpace(value[end]))
        ++end;
    return utfstring(value.substr(i, end - i));
}

utfstring RedactUrlForLog(const utfstring& address)
{
    return RedactUserInfo(address);
}

void CBrowserControl::StoreRealm(const utfstring& protectionUrl, const utfstring& realm)
{
    CCriticalSectionLock hold(m_lock);
    m_realms[protectionUrl] = realm;
}

utfstring CBrowserControl::GetRealm(const utfstring& protectionUrl)
{
    CCriticalSectionLock hold(m_lock);
    // operator[] adds an empty entry for an unknown URL, so even this read changes the map and
    // needs the lock.
    return m_realms[protectionUrl];
}

utfstring CBrowserControl::FindStoredCredential(const utfstring& address)
{
    const CUrlParser url(address.c_str(), nullptr);
    if (!url.IsValid() || !url.HasHost() || !m_credentials)
        return {};

    // GetRealm takes m_lock again while it is held here, so the lock must stay re-entrant.
    CCriticalSectionLock hold(m_lock);
    const utfstring protectionUrl = GetProtectionUrl(address);
    const utfstring realm = GetRealm(protectionUrl);
    // The realm is part of the key, so a miss recorded before StoreRealm learned the realm does
    // not block the look-up made afterwards.
    const utfstring key = protectionUrl + realm;
    const auto known = m_credentialLookups.find(key);
    if (known != m_credentialLookups.end() && !known->second)
        return {};
    // Entered as a miss first, so the early return below leaves it remembered. A hit is only
    // marked as true; its credential is fetched from the store again each time.
    m_credentialLookups[key] = false;

    CProtectionSpace space;
    space.m_host = url.HostText();
    space.m_port = url.m_port.empty() ? std::max(0, DefaultPort(url.m_scheme)) : std::stoi(url.m_port);
    space.m_protocol = url.m_scheme;
    space.m_realm = realm;
    const auto credential = m_credentials->FindCredential(space);
    if (!credential || !credential->IsUsable())
        return {};
    m_credentialLookups[key] = true;
    return credential->m_user + ":" + credential->m_password;
}
