// Rule application on a page's annotated copy: the link-parsing rules find
// the page's links (and fetch the resources a rule parses inline), the menu
// check and the rules' predicates run over the copy, and the link records
// close the check of the page's links.
#include "Checking/NodePosition.h"
#include "Checking/PageIssues.h"
#include "Checking/PendingPageCheck.h"
#include "Checking/RuleExpressionScope.h"
#include "Checking/RuleGuard.h"
#include "Checking/TimedScope.h"
#include "Checking/Validator.h"
#include "Checking/XPathBudget.h"
#include "Crawl/Link.h"
#include "Crawl/MimeTypeKind.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Error.h"
#include "Foundation/LogContext.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Text/Escaping.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/TimeTicks.h"
#include "Foundation/Xml/XmlNodeList.h"
#include "Platform/AppHost.h"
#include "Settings/ParseLinkRule.h"
#include "Settings/Prefs.h"
#include "Settings/RuleSet.h"
#include "WebAccess/Http/BrowserControl.h"

#include <libxml/xpath.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

// The longest serialised inline element a target page keeps for reuse.
constexpr size_t kMaxInlineCache = 2047;

bool IsElementNode(const CXmlNode& node)
{
    return !node.IsEmpty() && node.GetNodeType() == XML_ELEMENT_NODE;
}

// Escapes the text for an attribute in apostrophes or for content.
utfstring EscapeContext(const utfstring& text)
{
    return EscapeXml(text.c_str(), kEscapeXmlUtf8);
}

// An address with one "?", two or more "=" and no "&" has lost the
// separator between its parameters (an unescaped "&amp;" read as text).
bool IsUnescapedLink(const utfstring& address)
{
    const auto count = [&address](char c) { return std::count(address.begin(), address.end(), c); };
    return count('?') == 1 && count('=') >= 2 && count('&') == 0;
}

// Holds the page's canonical link on a resource's link while the resource
// is parsed into the page's copy, and puts the page's own back afterwards,
// with the page's "links not followed" state.
class CInlineBase
{
public:
    CInlineBase(CPage& page, const CLink& resource) : m_page(page)
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        m_notFollowed =
            !page.TestFlag(PageFlag::FollowLinks) && page.m_link && page.m_link->HasFlag(CLink::flagExists);
        page.SetFlags(PageFlag::FollowLinks, true);
        if (page.m_baseLink)
            m_saved = CLink::CopyWithKind(*page.m_baseLink, CLink::typeBase);
        page.SetBaseLink(CLink::CopyWithKind(resource, CLink::typeBase));
    }
    ~CInlineBase()
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        m_page.SetBaseLink(std::move(m_saved));
        if (m_notFollowed)
            m_page.SetFlags(PageFlag::FollowLinks, false);
    }
    CInlineBase(const CInlineBase&) = delete;
    CInlineBase& operator=(const CInlineBase&) = delete;

private:
    CPage& m_page;
    std::unique_ptr<CLink> m_saved;
    bool m_notFollowed = false;
};

} // namespace

void CValidator::CheckRules()
{
    CPage* page = m_context->m_page;
    if (!page)
        return;
    g_theLog.Log(kLogTrace, "CValidator::CheckRules IN %hs\n", page->Url().c_str());
    const bool copied = m_document.GetDoc() != nullptr;
    {
        CTimedScope timed(WebTimer::CheckRules);
        {
            // The anchors the element events added are superseded by the
            // ones the rules find.
            CCriticalSectionLock hold(g_theWeb.GetLock());
            for (CLink* link : page->m_linksOut)
                if (link && link->m_type == CLink::typeLink)
                    link->SetFlag(CLink::flagIgnored, true);
        }
        m_srcdocCount = 0;
        if (copied)
        {
            for (const std::unique_ptr<CParseLinkRule>& rule : g_theRuleSet.GetParseLinks())
                RunRuleGuarded(rule->m_ruleId, [&] { ApplyLinkRule(*rule); });
            RunRuleGuarded("menu", [&] { CheckMenuStructure(); });
        }
    }
    if (copied)
    {
        {
            CTimedScope timed(WebTimer::CheckRules);
            StartPredicateRules();
        }
        // The check of the page before, if it is still under way, is
        // finished while this page's predicates run (timed as rules of its
        // own): its findings are filed before this page's. The runs share
        // nothing but the threads (each reads its own copy), and the order
        // in which this page's threads take the rules only spreads the work.
        CPendingPageCheck::Finish();
    }
    {
        CTimedScope timed(WebTimer::CheckRules);
        // The page's links as they are now, written once the predicates
        // (which must not see them) have finished.
        RunRuleGuarded("links", [&] { TakeLinkRecords(); });
    }
    g_theLog.Log(kLogTrace, "CValidator::CheckRules OUT %hs\n", page->Url().c_str());
}

void CValidator::ApplyLinkRule(CParseLinkRule& rule)
{
    CTimedScope timed(rule.m_timer);
    if (!MayMatch(GetPageFilter(), rule.m_filterKeys))
        return;
    // A compiled expression is taken from the cache right before each
    // evaluation: a resource parsed inline runs the rules again, and the
    // cache may compile an expression afresh for that run.
    CXPathExpressionCache ownCompiled;
    CXPathExpressionCache* const scoped = CRuleExpressionScope::Current();
    CXPathExpressionCache& compiled = scoped ? *scoped : ownCompiled;
    const CXPathBudget budget(m_document, CXPathBudget::kRuleSteps);
    const CXmlNodeList nodes = m_document.SelectNodes(compiled.Get(Utf8ToOs(rule.m_nodePath)));
    const OsString valueExpression = Utf8ToOs(rule.m_valueExpr);
    for (int i = 0; i < nodes.GetCount(); ++i)
    {
        const CXmlNode element = nodes.GetItem(i);
        if (!IsElementNode(element))
            continue;
        const utfstring value = element.EvalString(compiled.Get(valueExpression));
        const uint64_t position = GetNodePosition(element, false);
        SetCurrentXmlNode(element);
        utfstring address = value;
        if (rule.m_linkType == CLink::typeSrcDoc)
        {
            ++m_srcdocCount;
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "#!srcdoc(%d)", m_srcdocCount);
            address = m_page->GetUrlWithoutFragment() + suffix;
        }
        rule.m_timer.Stop();
        CLink* link = AddLink(address, rule.m_linkType, position, rule.m_parseInline != 0, rule.m_maxDepth,
                              rule.m_expectedMimeType);
        rule.m_timer.Start();
        if (link)
        {
            if (link->m_type == CLink::typeLink)
                ComputeAccessibleName(element, link);
            CPage* target = nullptr;
            {
                CCriticalSectionLock hold(g_theWeb.GetLock());
                target = link->m_target;
            }
            // A frame whose address the crawl files under the page itself
            // must not overwrite the page's own file.
            if (target && target != m_page && rule.m_linkType == CLink::typeSrcDoc)
                StoreSrcdocFrame(*target, value);
            bool foundNow = false;
            if (target)
            {
                CCriticalSectionLock hold(g_theWeb.GetLock());
                foundNow = target->m_linksIn.size() == 1;
            }
            if (target && foundNow && !rule.m_contexts.empty())
            {
                utfstring contexts = "<contexts>";
                for (const auto& [name, expression] : rule.m_contexts)
                    contexts += "<context name='" + EscapeContext(name) + "'>" +
                                EscapeContext(element.EvalString(compiled.Get(Utf8ToOs(expression)))) +
                                "</context>";
                contexts += "</contexts>";
                CCriticalSectionLock hold(g_theWeb.GetLock());
                target->m_linkContext = std::move(contexts);
            }
        }
        SetCurrentXmlNode(CXmlNode());
    }
}

void CValidator::StoreSrcdocFrame(CPage& target, const utfstring& markup)
{
    const OsString path = CBrowserControl::GetLocalFile(&target, ValidatorPass::Downloaded);
    std::FILE* file = path.empty() ? nullptr : std::fopen(OsToUtf8(path).c_str(), "wb");
    if (!file)
    {
        g_theLog.Log(kLogError, "CFileHandle::fopen %ls failed %d\n", path.c_str(), errno);
        return;
    }
    const size_t written = std::fwrite(markup.data(), 1, markup.size(), file);
    std::fclose(file);
    CCriticalSectionLock hold(g_theWeb.GetLock());
    target.SetHeaders(m_page->m_headers);
    target.m_headers.m_contentLength = static_cast<int64_t>(written);
    target.m_headers.m_bytesReceived = static_cast<int64_t>(written);
    target.SetDownloadState(DownloadState::Done);
}

CLink* CValidator::AddLink(const utfstring& address, int linkType, uint64_t position, bool parseInline,
                           int64_t maxDepth, const utfstring& expectedMimeType)
{
    CPage* page = m_context->m_page;
    if (address.empty() || !page || !page->m_site)
        return nullptr;
    if (m_type == "jscript" && g_thePrefs.m_useJavaScript.m_value == 0)
        return nullptr;
    if (IsUnescapedLink(address))
    {
        g_theLog.Log(kLogTrace, "CValidator::AddLink ignoring unescaped link %hs\n", address.c_str());
        return nullptr;
    }
    auto link = std::make_unique<CLink>(page, address.c_str(), linkType);
    link->m_position = position;
    const CPage::AddedLink added = page->AddLinkOut(std::move(link), maxDepth);
    if (!added.link)
        return nullptr;
    if (parseInline && added.target && added.target != page)
        ParseInline(*added.link, *added.target, position, expectedMimeType);
    return added.link;
}

void CValidator::ParseInline(CLink& link, CPage& target, uint64_t position, const utfstring& expectedMimeType)
{
    const int line = static_cast<int>(position & 0xFFFFFFFFu);
    const int column = static_cast<int>(position >> 32);
    utfstring cached;
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        target.m_linkRecordTime = GetCurrentTicks();
        // A record made for a copy that carried fewer annotations than
        // this one is made again.
        const uint8_t annotations = GetCopyAnnotations();
        if ((target.m_linkRecordAnnotations & annotations) == annotations)
            cached = target.m_linkRecord;
    }
    if (!cached.empty())
    {
        const CXmlElement element = CXmlElement::FromNode(m_document.AppendXml(GetCurrentXmlNode(), cached));
        element.SetAttributeLong(L"qvx-line", line);
        element.SetAttributeLong(L"qvx-col", column);
        return;
    }
    AppStatus(kTextAnalyzing, target.Url().c_str());
    target.Download(true);
    CPageHeaders headers;
    utfstring targetAddress;
    bool onStartSite = false;
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        headers = target.m_headers;
        targetAddress = target.Url();
        onStartSite = target.m_site && target.m_site == g_theWeb.GetStartSite();
    }
    // What the inline check writes carries its positions as attributes: a
    // page that embeds the target later takes them from the record, which
    // keeps no stamps.
    struct CPositionsCarried
    {
        CValidator& m_context;
        const uint8_t m_before;
        ~CPositionsCarried() { m_context.m_copyAnnotations = m_before; }
    } const carried{*m_context, m_context->m_copyAnnotations};
    m_context->m_copyAnnotations |= kPositions;
    const CXmlNode current = GetCurrentXmlNode();
    const OsString name = L"qvx-" + Utf8ToOs(current.GetName());
    const CXmlElement element = StartElement(name, line, column, 0, 0);
    if (!element.IsElement())
        return;
    SetAttributeUtf8(L"full-url", targetAddress);
    SetAttributeUtf8(L"expected-mime-type", expectedMimeType);
    SetAttributeUtf8(L"mime-type", headers.m_mimeType);
    SetAttributeLong(L"file-size", headers.m_bytesReceived);
    SetAttributeLong(L"http-status", headers.GetStatus());
    SetAttributeUtf8(L"last-modified", FormatHttpDate(headers.m_lastModified));
    SetAttributeLong(L"last-modified-timestamp", static_cast<int64_t>(headers.m_lastModified));
    SetAttributeLong(L"on-start-site", onStartSite ? 1 : 0);
    if (IsSuccessStatus(headers.GetStatus()) && GetMimeTypeKind(headers.m_mimeType) != kMimeKindHtml)
    {
        const CInlineBase base(*m_page, link);
        const utfstring type =
            expectedMimeType.find('*') != utfstring::npos ? headers.m_mimeType : expectedMimeType;
        ParseMimeType(CBrowserControl::GetLocalFile(&target, ValidatorPass::Downloaded), type, &target);
    }
    EndElement(0, 0, 0);
    const utfstring xml = element.GetXml();
    if (xml.size() <= kMaxInlineCache)
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        target.m_linkRecordTime = GetCurrentTicks();
        target.m_linkRecord = xml;
        target.m_linkRecordAnnotations = GetCopyAnnotations();
        target.RecountMemory();
    }
}

uint64_t CValidator::GetNodePosition(const CXmlNode& element, bool endTag) const
{
    int32_t status = 0;
    if (m_context->m_page)
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        status = m_context->m_page->GetStatus();
    }
    return FindNodePosition(element, endTag, !IsSuccessStatus(status), GetScriptedPassFlag());
}

bool CValidator::FindsLinksInCopy()
{
    return true;
}
