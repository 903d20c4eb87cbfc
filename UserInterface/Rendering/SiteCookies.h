#pragma once
// The cookie storage the web views share with the crawl.
#include "WebAccess/Http/CookieJar.h"

#include <vector>

// The main view's cookies that a crawl of a site takes over: those set for
// the start host itself and, when the host is a domain name (not an IPv4
// or IPv6 address), those of a parent domain given with a leading point.
std::vector<CCookieRecord> SelectSiteCookies(const utfstring& host, bool hostIsDomainName,
                                             const std::vector<CCookieRecord>& cookies);

// Stores a cookie a response set: it replaces the stored one of the same
// domain, path and name; an expired one only removes that.
void StoreSiteCookie(std::vector<CCookieRecord>& cookies, const CCookieRecord& cookie, bool expired);
