/*
 * Connects one crawled page with the client that fetches it. The constructor fills the address,
 * referrer and cache file once and the getters answer from them. The hash and redirect calls go
 * through to the page and take no lock here, so the page must outlive the request.
 */
#include "Crawl/PageRequest.h"

#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Text/FormatString.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/Prefs.h"
#include "WebAccess/Http/BrowserControl.h"
#include "WebAccess/Url/UrlParser.h"

#include <filesystem>
#include <system_error>

CPageRequest::CPageRequest(CPage& page) : m_page(page)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    m_address = page.GetUrlWithoutFragment();
    if (const char* referrer = page.GetReferrerUrl())
        m_referrer = referrer;
    m_isLocalFile = page.m_link && page.m_link->m_scheme == CLink::schemeFile;
    // This points into the site rather than copying from it, and stays null for a page without a
    // site.
    if (page.m_site)
        m_siteTime = &page.m_site->m_downloadTime;
    // The page's cache file, named once: private and unpredictable.
    m_cacheFile = CBrowserControl::GetLocalFile(&page, 1);
}

bool CPageRequest::HasContentHash() const
{
    return m_page.HasContentHash();
}

void CPageRequest::HashLocalFile()
{
    m_page.HashLocalFile();
}

void CPageRequest::SetContentHash(uint64_t hash)
{
    SetHashBlob(hash, m_page.m_contentHash);
}

void CPageRequest::SetRedirectUrl(const utfstring& address)
{
    m_redirect = address;
    m_page.SetRedirectURL(address.c_str(), false);
}

OsString CPageRequest::GetLocalFile() const
{
    return m_cacheFile;
}
