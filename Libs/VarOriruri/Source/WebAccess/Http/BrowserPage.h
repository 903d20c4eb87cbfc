#pragma once
// What the HTTP client needs of a crawled page and of its site. The crawl's
// page implements it; a request for a bare address uses a page of the
// client's own. Each operation that changes the crawl (redirect, content
// hash, site time) takes the crawl's lock itself.
#include "Platform/StringTypes.h"

#include <atomic>
#include <cstdint>

// The end of the last download from a site, in milliseconds since 1970, for
// the politeness delay. A late or lost update only shifts the delay.
struct CSiteDownloadTime
{
    std::atomic<int64_t> m_lastDownloadMs{0};
};

class CBrowserPage
{
public:
    virtual ~CBrowserPage() = default;

    // The page's address cut at the first "#", as UTF-8.
    virtual utfstring GetUrlWithoutFragment() const = 0;
    // The address of the page that links here; empty when there is none.
    virtual utfstring GetReferrerUrl() const = 0;
    // Whether the page's link names a local file.
    virtual bool IsLocalFile() const = 0;
    virtual bool HasContentHash() const = 0;
    // Hashes the local file into the content hash.
    virtual void HashLocalFile() = 0;
    virtual void SetContentHash(uint64_t hash) = 0;
    // The path of the cache file that receives the body; empty when the
    // page has none (the request then fails with 500).
    virtual OsString GetCacheFilePath() const = 0;
    // A redirect followed to the address: the page is renamed, merged with
    // a page that has that address already, or the redirect is ignored.
    virtual void SetRedirectUrl(const utfstring& address) = 0;
    // The download time of the page's site; none for a page outside the web.
    virtual CSiteDownloadTime* GetSiteDownloadTime() = 0;
};
