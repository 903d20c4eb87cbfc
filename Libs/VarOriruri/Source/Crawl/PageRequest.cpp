#include "Crawl/PageRequest.h"

#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/FormatString.h"
#include "Foundation/TextConversion.h"
#include "Settings/Prefs.h"
#include "WebAccess/UrlParser.h"

#include <filesystem>
#include <system_error>

namespace
{
// The folder of the crawl's cache files, made on first use; empty when the
// process has no temporary folder.
OsString CacheFolder()
{
    if (g_thePrefs.m_tmpDir.empty())
        return {};
    const OsString folder = g_thePrefs.m_tmpDir + L"cache/";
    std::error_code ignored;
    std::filesystem::create_directories(OsToNarrow(folder), ignored);
    return folder;
}
} // namespace

CPageRequest::CPageRequest(CPage& page) : m_page(page)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    m_address = page.GetUrlWithoutFragment();
    if (const char* referrer = page.GetReferrerUrl())
        m_referrer = referrer;
    m_isLocalFile = page.m_link && page.m_link->m_scheme == CLink::schemeFile;
    if (page.m_site)
        m_siteTime = &page.m_site->m_downloadTime;
    if (m_isLocalFile)
        page.m_localFile = Utf8ToOs(FileUrlToPath(m_address.c_str()));
    const OsString folder = CacheFolder();
    if (!folder.empty())
        m_cacheFile = folder + Utf8ToOs(FormatString("page%d.cache", static_cast<int>(page.m_id)));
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
}

OsString CPageRequest::GetLocalFile() const
{
    if (m_isLocalFile)
        return Utf8ToOs(FileUrlToPath(m_address.c_str()));
    return m_cacheFile;
}
