// The HTML link extractor's view of a page of the crawl. Links become links
// of the crawl resolved against the page and go through CPage::AddLinkOut;
// header changes are made under the web lock.
#include "Crawl/HtmlPageRecord.h"

#include "Crawl/Link.h"
#include "Crawl/LinkResolve.h"
#include "Crawl/MimeTypeKind.h"
#include "Crawl/Page.h"
#include "Crawl/PageChecker.h"
#include "Crawl/PreparedPage.h"
#include "Crawl/PreparedPages.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/LogContext.h"
#include "Settings/Prefs.h"
#include "WebAccess/Mime/MimeType.h"

#include <memory>

namespace
{

// A link of the crawl for what the extractor found, resolved against the
// page's base address (or ahead of it).
std::unique_ptr<CLink> MakeFoundLink(CPage& page, const CHtmlFoundLink& found,
                                     const CResolvedAddress* resolved)
{
    auto link = resolved ? std::make_unique<CLink>(&page, found.address.c_str(), found.type, *resolved)
                         : std::make_unique<CLink>(&page, found.address.c_str(), found.type);
    link->m_position = found.position;
    if (found.hidden)
        link->SetFlag(CLink::flagHidden, true);
    return link;
}

class CHtmlPageRecord final : public CHtmlPageSink
{
public:
    CHtmlPageRecord(CPage& page, CHtmlNameIndex* names) : m_page(page), m_names(names) {}

    utfstring GetAddress() const override { return m_page.Url(); }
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
    bool OwnLinkExists() const override
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        return m_page.m_link && m_page.m_link->HasFlag(CLink::flagExists);
    }

    bool HasTitle() const override { return !m_page.Title().empty(); }
    void SetTitle(const utfstring& title) override { m_page.SetTitle(title.c_str()); }
    bool HasDocType() const override
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        return !m_page.m_docType->empty();
    }
    void SetDocType(const utfstring& docType) override
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        CLink::SetPooled(m_page.m_docType, docType);
    }
    void SetMeta(const utfstring& name, const utfstring& content) override
    {
        m_page.SetMeta(name.c_str(), content.c_str());
    }

    void AddLinkOut(const CHtmlFoundLink& found) override { m_page.AddLinkOut(MakeLink(found), 0); }
    void SetBaseLink(const CHtmlFoundLink& found) override { m_page.SetBaseLink(MakeLink(found)); }
    bool IsThisPage(const utfstring& address) const override
    {
        const CLink probe(&m_page, address.c_str(), CLink::typeLinkElement);
        return g_theWeb.FindPage(probe) == &m_page;
    }
    bool IsOwnUrl(const utfstring& address) const override
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        const CLink probe(&m_page, address.c_str(), CLink::typeLink);
        return m_page.m_link && probe.IsSameUrl(*m_page.m_link);
    }
    bool SetRedirectUrl(const utfstring& address) override
    {
        return m_page.SetRedirectURL(address.c_str(), false) != nullptr;
    }
    bool IsHomePageOfHomeSite() const override
    {
        const CSite* home = g_theWeb.GetHomeSite();
        return home && home->GetHomePage() == &m_page;
    }
    void BlockHomeSite() override
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        if (CSite* home = g_theWeb.GetHomeSite())
            home->m_blocked = true;
    }
    bool IsTypedAsHtml() const override
    {
        return GetMimeTypeKind(m_page.GetEffectiveMimeType()) == kMimeKindHtml;
    }

    void NoteRule(const char* ruleId, uint64_t position) override
    {
        g_theLog.Log(kLogCrawl, "CPage::ParseFile %hs: %hs at line %u column %u\n", m_page.Url().c_str(),
                     ruleId, static_cast<unsigned>(position & 0xFFFFFFFFu),
                     static_cast<unsigned>(position >> 32));
    }
    void ParseFailed(const char* message) override
    {
        g_theLog.Log(kLogError, "CPage::ParseFile %hs stopped: %hs\n", m_page.Url().c_str(), message);
        // The links after the point where the scan stopped are missing, so
        // the page carries the scanner's message as an issue of its own.
        // There is no rule for it: the issue holds the text alone.
        CIssue issue;
        issue.m_texts.emplace_back(message ? message : "");
        CCriticalSectionLock hold(g_theWeb.GetLock());
        m_page.m_issues.push_back(std::move(issue));
    }

    void EnterName(const OsString& key, const OsString& value) override
    {
        if (m_names)
            (*m_names)[key] = value;
    }

private:
    std::unique_ptr<CLink> MakeLink(const CHtmlFoundLink& found) const
    {
        return MakeFoundLink(m_page, found, nullptr);
    }

    CPage& m_page;
    CHtmlNameIndex* m_names;
};

} // namespace

std::unique_ptr<CHtmlPageSink> MakeHtmlPageRecord(CPage& page, CHtmlNameIndex* names)
{
    return std::make_unique<CHtmlPageRecord>(page, names);
}

CHtmlParseStats ParseHtmlPage(CPage& page, const OsString& localPath, CHtmlNameIndex* names,
                              const CHtmlCompilerSettings& settings, uint64_t fixedPosition)
{
    CHtmlPageRecord record(page, names);
    return CHtmlCompiler::ParseFile(record, localPath, settings, fixedPosition);
}

void AddResolvedLinkOut(CPage& page, const CHtmlFoundLink& found, const CResolvedAddress& resolved)
{
    page.AddLinkOut(MakeFoundLink(page, found, &resolved), 0);
}

CHtmlCompilerSettings GetPageExtractorSettings(bool withCheck)
{
    CHtmlCompilerSettings settings = CHtmlCompilerSettings::FromPrefs(g_thePrefs);
    // Once page checking finds a page's links in its copy, the extractor
    // leaves them to it when scripts are parsed; until then, and without a
    // page check, the extractor supplies them all.
    if (!withCheck || !CheckingFindsLinksInCopy())
        settings.parseJavaScript = false;
    return settings;
}

void CPage::ParseFile(const OsString& localPath, CValidator* validator, uint64_t fixedPosition)
{
    CHtmlCompilerSettings settings = GetPageExtractorSettings(validator != nullptr);
    CHtmlNameIndex* names = validator ? &GetValidatorAnchorIndex(*validator) : nullptr;
    CLogTimer& timer = g_theWeb.GetTimer(WebTimer::ParseTagSoup);
    // A page a download thread or the visit fetcher parsed ahead is filed
    // from that parse when nothing the parse read has changed since. While
    // the download threads run, the visit fetcher goes on with the pages
    // after this one, and the visit waits for a parse under way rather than
    // parse the page again.
    CPreparedPages& pages = g_theWeb.GetPreparedPages();
    std::unique_ptr<CPreparedPage> prepared;
    if (fixedPosition == 0 && g_theWeb.IsVisitingAhead())
    {
        g_theWeb.WakeVisitFetcher(*this);
        prepared = pages.TakeWhenParsed(*this);
    }
    else
        prepared = pages.Take(*this);
    if (prepared && fixedPosition == 0 && prepared->IsCurrent(*this, settings, localPath))
    {
        timer.Start();
        prepared->Replay(*this, names);
        timer.Stop();
        g_theWeb.GetPreparedPages().NoteFiled();
        return;
    }
    settings.parseTimer = &timer;
    ParseHtmlPage(*this, localPath, names, settings, fixedPosition);
}
