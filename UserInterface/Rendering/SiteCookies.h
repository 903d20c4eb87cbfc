#pragma once
// The main view's cookies that a crawl of a site takes over: those set for
// the start host itself and, when the host is a domain name (not an IPv4
// or IPv6 address), those of a parent domain given with a leading point.
#include "WebAccess/Http/CookieJar.h"

#include <vector>

std::vector<CCookieRecord> SelectSiteCookies(const utfstring& host, bool hostIsDomainName,
                                             const std::vector<CCookieRecord>& cookies);
