#include "Rendering/SiteCookies.h"

std::vector<CCookieRecord> SelectSiteCookies(const utfstring& host, bool hostIsDomainName,
                                             const std::vector<CCookieRecord>& cookies)
{
    std::vector<CCookieRecord> selected;
    for (const CCookieRecord& cookie : cookies)
    {
        const utfstring& domain = cookie.m_domain;
        const bool own = domain == host;
        const bool parent =
            hostIsDomainName && domain.size() > 1 && domain[0] == '.' && host.ends_with(domain);
        if (own || parent)
            selected.push_back(cookie);
    }
    return selected;
}
