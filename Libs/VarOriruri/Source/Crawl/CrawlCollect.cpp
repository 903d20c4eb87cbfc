#include "Crawl/CrawlCollect.h"

#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/PageRequest.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Error.h"
#include "Foundation/LogContext.h"
#include "FrontEnds/HtmlCompiler.h"
#include "Host/AppHost.h"
#include "Settings/Prefs.h"
#include "WebAccess/BrowserControl.h"
#include "WebAccess/MimeType.h"
#include "WebAccess/UrlParser.h"

#include <memory>

namespace
{

// The page as the link extractor sees it.
class CCrawlPageSink : public CHtmlPageSink
{
public:
    explicit CCrawlPageSink(CPage& page) : m_page(page), m_address(page.Url()) {}

    utfstring GetAddress() const override { return m_address; }
    utfstring GetCharset() const override { return m_page.GetCharset(); }
    void SetCharset(std::string_view label, int32_t priority) override
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        m_page.m_headers.SetCharset(label, priority);
    }
    void SetContentType(std::string_view value) override
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        m_page.m_headers.SetContentType(value, kContentTypeFromPage);
    }
    void AddHeader(std::string_view name, std::string_view value) override
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        m_page.m_headers.AddHeader(name, value);
    }

    bool FollowsLinks() const override { return m_page.TestFlag(PageFlag::FollowLinks); }
    void StopFollowingLinks() override { m_page.SetFlags(PageFlag::FollowLinks, false); }
    void LeavePageTree() override { m_page.SetFlags(PageFlag::TreeLinks, false); }
    void SetXmlDeclaration() override { m_page.SetFlags(PageFlag::XmlDeclaration, true); }
    void SetReexamine() override { m_page.SetFlags(PageFlag::Reexamine, true); }
    bool OwnLinkExists() const override { return m_page.m_link && m_page.m_link->HasFlag(CLink::flagExists); }

    bool HasTitle() const override { return !m_page.Title().empty(); }
    void SetTitle(const utfstring& title) override { m_page.SetTitle(title.c_str()); }
    bool HasDocType() const override { return !m_page.m_docType->empty(); }
    void SetDocType(const utfstring& docType) override
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        CLink::SetPooled(m_page.m_docType, docType);
    }
    void SetMeta(const utfstring& name, const utfstring& content) override
    {
        m_page.SetMeta(name.c_str(), content.c_str());
    }

    void AddLinkOut(const CHtmlFoundLink& found) override
    {
        if (!g_theWeb.CanAddLinks())
            return;
        CLink* link = MakeLink(found.address, found.type);
        if (!link)
            return;
        link->m_position = found.position;
        {
            CCriticalSectionLock hold(g_theWeb.GetLock());
            m_page.m_linksOut.push_back(link);
        }
        g_theWeb.AddPage(link);
    }
    void SetBaseLink(const CHtmlFoundLink& found) override
    {
        if (CLink* link = MakeLink(found.address, CLink::typeBase))
            m_page.SetBaseLink(link);
    }
    bool IsThisPage(const utfstring& address) const override
    {
        const std::unique_ptr<CLink> link(MakeLink(address, CLink::typeLink));
        return link && g_theWeb.FindPage(*link) == &m_page;
    }
    bool IsOwnUrl(const utfstring& address) const override
    {
        const std::unique_ptr<CLink> link(MakeLink(address, CLink::typeLink));
        return link && m_page.m_link && link->IsSameUrl(*m_page.m_link);
    }
    bool SetRedirectUrl(const utfstring&) override { return false; }
    bool IsHomePageOfHomeSite() const override
    {
        const CSite* start = g_theWeb.GetStartSite();
        return start && m_page.m_site == start && start->GetHomePage() == &m_page;
    }
    void BlockHomeSite() override
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        if (CSite* start = g_theWeb.GetStartSite())
            start->m_blocked = true;
    }
    bool IsTypedAsHtml() const override { return IsHtmlPage(m_page); }

    void NoteRule(const char*, uint64_t) override {}
    void ParseFailed(const char* message) override
    {
        g_theLog.Log(kLogError, "CPage::Collect: parse of %hs failed: %hs\n", m_address.c_str(),
                     message ? message : "");
    }
    void EnterName(const OsString&, const OsString&) override {}

    static bool IsHtmlPage(const CPage& page)
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        const utfstring& type =
            page.m_expectedMimeType->empty() ? page.m_headers.m_mimeType : *page.m_expectedMimeType;
        return type.find("html") != utfstring::npos;
    }

private:
    // A link found on this page, or none when its address cannot be made.
    CLink* MakeLink(const utfstring& address, int type) const
    {
        try
        {
            return new CLink(&m_page, address.c_str(), type);
        }
        catch (CError* error)
        {
            CError::Release(error);
        }
        catch (const char* text)
        {
            g_theLog.Log(kLogError, "CPage::Collect: link %hs failed: %hs\n", address.c_str(),
                         text ? text : "");
        }
        return nullptr;
    }

    CPage& m_page;
    utfstring m_address;
};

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

    if (status != 200 || headersOnly || !page.TestFlag(PageFlag::FollowLinks) ||
        !CCrawlPageSink::IsHtmlPage(page))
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
    CCrawlPageSink sink(page);
    try
    {
        CHtmlCompiler::ParseFile(sink, page.m_localFile, settings, 0);
    }
    catch (const char* text)
    {
        // A fault of this page's parse ends this page only.
        g_theLog.Log(kLogError, "CPage::Collect: %hs failed: %hs\n", address.c_str(), text ? text : "");
    }
}
