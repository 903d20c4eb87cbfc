#include "Crawl/CrawlCollect.h"

#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/PageRequest.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Error.h"
#include "Foundation/LogContext.h"
#include "FrontEnds/HtmlCompiler.h"
#include "FrontEnds/HtmlPageRecord.h"
#include "Host/AppHost.h"
#include "Settings/Prefs.h"
#include "WebAccess/BrowserControl.h"
#include "WebAccess/UrlParser.h"

#include <memory>

namespace
{
bool IsHtmlPage(const CPage& page)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    const utfstring& type =
        page.m_expectedMimeType->empty() ? page.m_headers.m_mimeType : *page.m_expectedMimeType;
    return type.find("html") != utfstring::npos;
}
} // namespace

void CollectCrawlPage(CPage& page)
{
    if (AppGetState() != kHostMapping || !page.m_link)
        return;
    bool headersOnly = false;
    utfstring address;
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        if (page.GetDownloadState() != DownloadState::None)
            return;
        page.SetDownloadState(DownloadState::Running);
        headersOnly = g_theWeb.IsNotDownloaded(*page.m_link);
        address = page.GetUrlWithoutFragment();
    }
    g_theLog.SetPageUrl(address.c_str());

    g_theWeb.WaitBetweenPages(*page.m_link, 1);
    AppStatus(kTextDownloading, address.c_str());
    CBrowserControl* browser = AppGetBrowserControl();
    CPageRequest request(page);
    CPageHeaders headers;
    if (!browser)
        headers.SetStatus(kStatusCannotConnect);
    else if (headersOnly)
        headers = browser->DownloadHeaders(address);
    else
        headers = browser->DownloadPage(request);

    const int32_t status = headers.GetStatus();
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        page.SetHeaders(headers);
        page.SetStatus(status);
        if (!headersOnly)
            page.m_localFile = request.GetLocalFile();
        page.SetDownloadState(DownloadState::Done);
    }
    if (!request.GetRedirectUrl().empty())
    {
        try
        {
            page.SetBaseLink(new CLink(&page, request.GetRedirectUrl().c_str(), CLink::typeBase));
        }
        catch (CError* error)
        {
            CError::Release(error);
        }
    }

    if (status != 200 || headersOnly || !page.TestFlag(PageFlag::FollowLinks) || !IsHtmlPage(page))
        return;
    {
        // A page collected before (a re-scan) keeps the links it has.
        CCriticalSectionLock hold(g_theWeb.GetLock());
        if (g_theWeb.m_traverseMode == TraverseMode::Recheck && !page.m_linksOut.empty())
            return;
    }
    AppStatus(kTextAnalyzing, address.c_str());
    const CPrefs* prefs = g_theWeb.GetCrawlPrefs();
    CHtmlCompilerSettings settings = CHtmlCompilerSettings::FromPrefs(prefs ? *prefs : g_thePrefs);
    // No page checking runs yet to find the links of scripted pages.
    settings.parseJavaScript = false;
    settings.parseTimer = &g_theWeb.GetTimer(WebTimer::ParseTagSoup);
    try
    {
        ParseHtmlPage(page, page.m_localFile, nullptr, settings, 0);
    }
    catch (const char* text)
    {
        // A fault of this page's parse ends this page only.
        g_theLog.Log(kLogError, "CPage::Collect: %hs failed: %hs\n", address.c_str(), text ? text : "");
    }
}
