// The robots.txt of the start site: the request runs without the web lock;
// the robots.txt page, its answer and the patterns are recorded under it.
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/PageRequest.h"
#include "Crawl/Site.h"
#include "Crawl/UrlFilters.h"
#include "Crawl/Web.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"
#include "WebAccess/Http/BrowserControl.h"
#include "WebAccess/Robots/RobotsTxt.h"

#include <memory>

// Works in three stages: claim the fetch and build the address, create the numbered page, then
// send the request. The lock is released between them, so the address is copied into a local
// first.
void CSite::FetchRobotsTxt()
{
    utfstring address;
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        if (m_robotsFetched)
            return;
        // Set before the checks below, so a site that needs no robots.txt also counts as done, and
        // a second caller returns at once even while the first request is still running.
        m_robotsFetched = true;
        if (g_thePrefs.m_useREP.m_value == 0 || !m_homeLink || m_homeLink->m_scheme == CLink::schemeFile ||
            this != g_theWeb.GetStartSite())
            return;
        address = m_homeLink->GetServerUrl();
        if (address.empty())
            return;
        address += "/robots.txt";
    }
    AppStatus(kTextLookingForRobots);

    CPage* page = nullptr;
    {
        const CLink temporary(nullptr, address.c_str(), CLink::typeLink);
        const std::unique_ptr<CLink> robotsLink(CLink::CopyWithKind(temporary, CLink::typeRobotsTxt));
        robotsLink->m_dest = CLink::destOnSite;
        CCriticalSectionLock hold(g_theWeb.GetLock());
        m_robotsPage = std::make_unique<CPage>(this, *robotsLink);
        page = m_robotsPage.get();
        // Raised before it is read: a counter at 0 gives this page the number 1, and the next page
        // made gets 2.
        if (CSite* start = g_theWeb.GetStartSite())
            page->m_id = static_cast<int32_t>(++start->m_pageCounter);
    }

    // Without a browser the page keeps its number and the fetched flag stays set, so a later call
    // does not try again.
    CBrowserControl* browser = AppGetBrowserControl();
    if (!browser)
        return;
    CPageRequest request(*page);
    CRobotsTxt robots(this, address);
    robots.Process(*browser, request);
}

void CSite::SetRobotsResponse(CPageHeaders headers, const OsString& localFile)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    // An answer is recorded only on a page FetchRobotsTxt has already created; otherwise it is
    // dropped.
    if (!m_robotsPage)
        return;
    m_robotsPage->m_headers = std::move(headers);
    m_robotsPage->m_localFile = localFile;
    m_robotsPage->SetDownloadState(DownloadState::Done);
    m_robotsPage->m_localFile = localFile;
}

utfstring CSite::GetServerUrl() const
{
    return m_homeLink ? m_homeLink->GetServerUrl() : utfstring();
}

utfstring CSite::GetHomeUrl() const
{
    return m_homeLink ? m_homeLink->Url() : utfstring();
}

void CSite::AddRobotsBlock(CRobotsPattern pattern)
{
    // Any kind other than allow becomes a block link.
    std::unique_ptr<CLink> link = MakePatternLink(
        pattern.address, pattern.kind == kRobotsAllowKind ? CLink::typeAllow : CLink::typeBlock);
    // The path as the robots.txt wrote it: its length weighs the pattern.
    CLink::SetPooled(link->m_aliasUrl, pattern.path);
    // The alias must be set before this call, which gives the link away.
    AddRobotsBlock(std::move(link));
}
