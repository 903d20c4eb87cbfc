#pragma once
// A web of hand-made sites and pages for the link and page tests. The global
// web is emptied before and after each test; links without a source page
// (start links) belong to the fixture and go after the web.
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Settings/Prefs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class CrawlFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_theWeb.Clear();
        g_theWeb.m_scope = CrawlScope::StartSite;
        g_theWeb.m_traverseMode = TraverseMode::Idle;
        g_theWeb.m_importInProgress = false;
        m_savedIgnored = g_thePrefs.m_ignoredParams.m_value;
        g_thePrefs.m_ignoredParams.m_value.clear();
        m_savedJunkWords = g_thePrefs.m_junkWords;
        g_thePrefs.m_junkWords = "at the of or to and in it &";
    }

    void TearDown() override
    {
        g_theWeb.Clear();
        g_theWeb.m_traverseMode = TraverseMode::Idle;
        g_theWeb.m_scope = CrawlScope::StartSite;
        g_thePrefs.m_ignoredParams.m_value = m_savedIgnored;
        g_thePrefs.m_junkWords = m_savedJunkWords;
    }

    // A new site whose home page is at the address; the web keeps its start
    // link.
    CPage* MakeSite(const char* url)
    {
        CLink& start = *g_theWeb.AdoptStartLink(std::make_unique<CLink>(nullptr, url, CLink::typeLink));
        CSite* site = g_theWeb.AddSite(start);
        return site->AddPage(start);
    }

    // A page found through a link of the type on the page, on the page's site.
    CPage* AddPage(CPage* from, const char* url, int type = CLink::typeLink)
    {
        auto* link = new CLink(from, url, type);
        from->m_linksOut.push_back(std::unique_ptr<CLink>(link));
        return from->m_site->AddPage(*link);
    }

    // A link with the fields given, not resolved.
    static std::unique_ptr<CLink> RawLink(const std::string& url, int type = CLink::typeLink,
                                          const std::string& raw = "", const std::string& alias = "")
    {
        auto link = std::make_unique<CLink>();
        CLink::SetPooled(link->m_url, url);
        CLink::SetPooled(link->m_rawUrl, raw);
        CLink::SetPooled(link->m_aliasUrl, alias);
        link->m_type = static_cast<uint8_t>(type);
        link->m_scheme = url.rfind("ftp:", 0) == 0 ? CLink::schemeFtp : CLink::schemeHttp;
        return link;
    }

    std::vector<utfstring> m_savedIgnored;
    utfstring m_savedJunkWords;
};

// The start site's page at the address; none when there is none.
inline CPage* FindStartSitePage(const std::string& address)
{
    if (!g_theWeb.GetStartSite())
        return nullptr;
    for (CPage* page : g_theWeb.GetStartSite()->GetPages())
        if (page && page->Url() == address)
            return page;
    return nullptr;
}
