/*
 * Picks the cookies that belong to a host out of a list, and updates such a list from one newly
 * set cookie.
 */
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

void StoreSiteCookie(std::vector<CCookieRecord>& cookies, const CCookieRecord& cookie, bool expired)
{
    std::erase_if(cookies,
                  [&cookie](const CCookieRecord& stored)
                  {
                      return stored.m_domain == cookie.m_domain && stored.m_path == cookie.m_path &&
                             stored.m_name == cookie.m_name;
                  });
    if (!expired)
        cookies.push_back(cookie);
}
