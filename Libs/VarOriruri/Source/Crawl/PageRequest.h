#pragma once
// A crawled page as the HTTP client sees it: what a request needs of the
// page is copied under the web lock when the request is made, so the
// request itself runs without the lock. The body goes to a cache file of
// the page in the process's temporary folder.
#include "Platform/StringTypes.h"
#include "WebAccess/Http/BrowserPage.h"

#include <cstdint>

class CPage;

class CPageRequest : public CBrowserPage
{
public:
    // Takes the web lock to copy the page's facts.
    explicit CPageRequest(CPage& page);

    utfstring GetUrlWithoutFragment() const override { return m_address; }
    utfstring GetReferrerUrl() const override { return m_referrer; }
    bool IsLocalFile() const override { return m_isLocalFile; }
    bool HasContentHash() const override;
    void HashLocalFile() override;
    void SetContentHash(uint64_t hash) override;
    OsString GetCacheFilePath() const override { return m_cacheFile; }
    void SetRedirectUrl(const utfstring& address) override;
    CSiteDownloadTime* GetSiteDownloadTime() override { return m_siteTime; }

    // The file that holds the page's body after the request: the local file
    // itself for a file address, else the cache file.
    OsString GetLocalFile() const;
    // The address a followed redirect ended at; empty when there was none.
    const utfstring& GetRedirectUrl() const { return m_redirect; }

private:
    CPage& m_page;
    utfstring m_address;
    utfstring m_referrer;
    bool m_isLocalFile = false;
    OsString m_cacheFile;
    CSiteDownloadTime* m_siteTime = nullptr;
    utfstring m_redirect;
};
