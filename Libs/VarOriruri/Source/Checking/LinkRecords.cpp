// The link records of a page check: one qvx-link per link into and out of
// the page under qvx-linksin and qvx-linksout, with the marks the checks
// gave it; links into the page are checked against its anchors. The facts
// they are made of are taken under the web lock as the page's check finds
// the links, for the parts something reads once they are written (the
// rules that read them, the statistics rules, a watch on the checks:
// LinkRecordReaders.h), since the copy is freed after its check and a large
// page's records cost as much as the copy. They are formatted and written
// into the copy once the page's predicates (which must not see them) have
// finished: when the copy is finished, maybe after the next page has added
// links into this one and off the scan thread, or, when rules read them, as
// the predicates' findings are filed, right before those rules run.
#include "Checking/LinkRecordReaders.h"
#include "Checking/PageCheckWatch.h"
#include "Checking/Validator.h"
#include "Crawl/Link.h"
#include "Crawl/LinkText.h"
#include "Crawl/MimeTypeKind.h"
#include "Crawl/Page.h"
#include "Crawl/Web.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Text/Escaping.h"
#include "Foundation/Text/TextConversion.h"
#include "FrontEnds/HtmlCompiler.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace
{

enum class AnchorState
{
    Unchecked,
    Found,
    Broken,
    CaseBroken,
};

// Whether the fragment names an anchor of the page: exactly, only after
// normalisation, or not at all. Script routes and special fragments are
// not anchors.
AnchorState CheckAnchor(std::string_view address, int scheme, const utfstring& fragment,
                        const CAnchorIndex& anchors)
{
    if (fragment.empty() || fragment[0] == '!' || IsJavaScriptRoutingUrl(address) ||
        scheme == CLink::schemeUpload)
        return AnchorState::Unchecked;
    const OsString written = Utf8ToOs(fragment);
    const auto found = anchors.find(NormaliseLabelText(written));
    if (found == anchors.end())
        return AnchorState::Broken;
    return found->second == written ? AnchorState::Found : AnchorState::CaseBroken;
}

// A text of the records' store: where it starts and how long it is.
struct CTextSpan
{
    size_t m_offset = 0;
    size_t m_length = 0;
};

// One link into or out of the page as the check found it: the facts its
// qvx-link is made of, as the web held them, its texts in the records'
// store. The page across the link is the referrer of a link in and the
// target of a link out.
struct CLinkFacts
{
    uint64_t m_position = 0;
    CTextSpan m_url;
    // Only when it holds a '#': the fragment comes from it.
    CTextSpan m_rawUrl;
    CTextSpan m_label;
    // The referrer's address (in) and MIME type, or the target's expected
    // MIME type (out).
    CTextSpan m_pageUrl;
    CTextSpan m_mimeType;
    int64_t m_pageId = 0;
    int64_t m_contentLength = 0;
    int64_t m_bytesReceived = 0;
    uint8_t m_scheme = 0;
    uint8_t m_type = 0;
    uint8_t m_flags = 0;
    uint8_t m_pageScheme = 0;
    bool m_hasPage = false;
};

} // namespace

// The page's links into and out of it as its check found them: the links
// in, then the links out, their texts one after the other in one store, so
// that taking them costs the scan thread a few allocations a page.
struct CLinkRecords
{
    // The parts taken (LinkRecordReaders.h): only those are written.
    uint8_t m_parts = 0;
    std::vector<CLinkFacts> m_links;
    size_t m_inCount = 0;
    utfstring m_text;

    CTextSpan Keep(const utfstring& text)
    {
        const CTextSpan span{m_text.size(), text.size()};
        m_text.append(text);
        return span;
    }
    // The span's text, copied into the caller's string (one string for
    // each text in use at once).
    const utfstring& Text(const CTextSpan& span, utfstring& scratch) const
    {
        scratch.assign(m_text, span.m_offset, span.m_length);
        return scratch;
    }
};

void CLinkRecordsEnd::operator()(CLinkRecords* records) const
{
    delete records;
}

namespace
{

// The texts a link's facts keep (at most: the raw address counts whole).
size_t CountTextBytes(const CLink& link)
{
    return link.Url().size() + link.RawUrl().size() + link.Label().size();
}

void KeepLinkTexts(CLinkRecords& records, CLinkFacts& facts, const CLink& link)
{
    facts.m_position = link.m_position;
    facts.m_url = records.Keep(link.Url());
    if (link.RawUrl().find('#') != utfstring::npos)
        facts.m_rawUrl = records.Keep(link.RawUrl());
    facts.m_label = records.Keep(link.Label());
    facts.m_scheme = link.m_scheme;
    facts.m_type = link.m_type;
    facts.m_flags = link.m_flags;
}

// The page whose facts a link in keeps: its source page, when that has its
// own link.
const CPage* GetReferrer(const CLink& link)
{
    const CPage* referrer = link.m_source;
    return referrer && referrer->m_link ? referrer : nullptr;
}

} // namespace

void CValidator::TakeLinkRecords()
{
    m_linkRecords.reset();
    CPage* page = m_context->m_page;
    if (!page || !CXmlElement(m_document).IsElement())
        return;
    // Only the parts something reads once they are written: the copy is
    // freed after its check, and a large page's records cost as much as
    // its copy.
    const uint8_t parts = CPageCheckWatch::IsWatching()
                              ? kAllLinkRecords
                              : m_linkRecordPartsRead | GetStatsRulesLinkRecordParts();
    if (parts == 0)
        return;
    std::unique_ptr<CLinkRecords, CLinkRecordsEnd> records(new CLinkRecords);
    records->m_parts = parts;
    const bool takeIn = (parts & kLinksInRecords) != 0;
    const bool takeOut = (parts & kLinksOutRecords) != 0;
    CCriticalSectionLock hold(g_theWeb.GetLock());
    // The texts' length first, so that the store is allocated once.
    size_t textBytes = 0;
    size_t linkCount = 0;
    if (takeIn)
    {
        linkCount += page->m_linksIn.size();
        for (const CLink* link : page->m_linksIn)
            if (link)
            {
                textBytes += CountTextBytes(*link);
                if (const CPage* referrer = GetReferrer(*link))
                    textBytes += referrer->m_link->Url().size() + referrer->m_headers.m_mimeType.size();
            }
    }
    if (takeOut)
    {
        linkCount += page->m_linksOut.size();
        for (const CLink* link : page->m_linksOut)
            if (link)
            {
                textBytes += CountTextBytes(*link);
                if (const CPage* target = link->m_target)
                    textBytes += target->m_expectedMimeType->size();
            }
    }
    records->m_text.reserve(textBytes);
    records->m_links.reserve(linkCount);
    if (takeIn)
        for (const CLink* link : page->m_linksIn)
        {
            if (!link)
                continue;
            CLinkFacts& facts = records->m_links.emplace_back();
            KeepLinkTexts(*records, facts, *link);
            if (const CPage* referrer = GetReferrer(*link))
            {
                facts.m_hasPage = true;
                facts.m_pageUrl = records->Keep(referrer->m_link->Url());
                facts.m_pageScheme = referrer->m_link->m_scheme;
                facts.m_pageId = referrer->m_id;
                facts.m_mimeType = records->Keep(referrer->m_headers.m_mimeType);
            }
        }
    records->m_inCount = records->m_links.size();
    if (takeOut)
        for (const CLink* link : page->m_linksOut)
        {
            if (!link)
                continue;
            CLinkFacts& facts = records->m_links.emplace_back();
            KeepLinkTexts(*records, facts, *link);
            if (const CPage* target = link->m_target)
            {
                facts.m_hasPage = true;
                facts.m_pageId = target->m_id;
                facts.m_mimeType = records->Keep(*target->m_expectedMimeType);
                facts.m_contentLength = target->m_headers.m_contentLength;
                facts.m_bytesReceived = target->m_headers.m_bytesReceived;
            }
        }
    m_linkRecords = std::move(records);
}

void CValidator::WriteLinkRecords()
{
    const std::unique_ptr<CLinkRecords, CLinkRecordsEnd> records = std::move(m_linkRecords);
    CXmlElement root(m_document);
    if (!records || !root.IsElement())
        return;
    const utfstring linkName = MakeElementName(L"qvx-link");
    // The anchors are this validator's: the parses filled them in before the
    // rules ran, and nothing changes them after the records were taken.
    // The texts of the link at hand, in strings reused link after link.
    utfstring url;
    utfstring rawUrl;
    utfstring text;
    const auto flag = [this](const CLinkFacts& facts, uint8_t bit, const char* name)
    {
        if ((facts.m_flags & bit) != 0)
            SetAttributeLong(name, 1);
    };
    const auto startLink = [&](const CLinkFacts& facts)
    {
        StartNamedElement(linkName, static_cast<int>(facts.m_position & 0xFFFFFFFFu),
                          static_cast<int>(facts.m_position >> 32), 0, 0);
        records->Text(facts.m_url, url);
        records->Text(facts.m_rawUrl, rawUrl);
    };
    const auto endLink = [&](const CLinkFacts& facts)
    {
        flag(facts, CLink::flagDupeLabel, "dupe-link-label");
        flag(facts, CLink::flagDupeContext, "dupe-link-context");
        if (facts.m_label.m_length != 0)
            AppendText(Utf8ToOs(records->Text(facts.m_label, text)));
        EndElement(0, 0, 0);
    };
    const auto links = std::span<const CLinkFacts>(records->m_links);
    SetCurrentXmlNode(root);
    if ((records->m_parts & kLinksInRecords) != 0)
    {
        StartElement(L"qvx-linksin", 1, 1, 0, 0);
        for (const CLinkFacts& facts : links.first(records->m_inCount))
        {
            startLink(facts);
            const utfstring fragment = GetUrlFragment(rawUrl, url);
            const AnchorState anchor = CheckAnchor(url, facts.m_scheme, fragment, m_anchorIndex);
            SetAttributeUtf8("full-url", HtmlEscapeUrl(url.c_str(), facts.m_scheme));
            if (facts.m_hasPage)
            {
                SetAttributeUtf8("referrer-url", HtmlEscapeUrl(records->Text(facts.m_pageUrl, text).c_str(),
                                                               facts.m_pageScheme));
                SetAttributeLong("referrer-pageid", facts.m_pageId);
                SetAttributeUtf8("referrer-type", GetMimeTypeKind(records->Text(facts.m_mimeType, text)));
            }
            flag(facts, CLink::flagIgnored, "ignored");
            if (!fragment.empty())
                SetAttributeUtf8("anchor", fragment);
            if (anchor == AnchorState::Broken)
                SetAttributeUtf8("broken-anchor", fragment);
            else if (anchor == AnchorState::CaseBroken)
                SetAttributeUtf8("broken-anchor-case", fragment);
            endLink(facts);
        }
        EndElement(0, 0, 0);
    }
    if ((records->m_parts & kLinksOutRecords) != 0)
    {
        StartElement(L"qvx-linksout", 1, 1, 0, 0);
        for (const CLinkFacts& facts : links.subspan(records->m_inCount))
        {
            startLink(facts);
            SetAttributeUtf8("full-url", url);
            if (facts.m_hasPage)
            {
                SetAttributeLong("pageid", facts.m_pageId);
                records->Text(facts.m_mimeType, text);
                SetAttributeUtf8("expected-mime-type", text.empty() ? utfstring("*/*") : text);
                SetAttributeLong("content-length",
                                 facts.m_contentLength != 0 ? facts.m_contentLength : facts.m_bytesReceived);
                SetAttributeLong("uncompressed-length", facts.m_bytesReceived);
            }
            SetAttributeLong("link-type", facts.m_type);
            SetAttributeLong("link-scheme", facts.m_scheme);
            flag(facts, CLink::flagIgnored, "ignored");
            if (const utfstring fragment = GetUrlFragment(rawUrl, url); !fragment.empty())
                SetAttributeUtf8("anchor", fragment);
            endLink(facts);
        }
        EndElement(0, 0, 0);
    }
    SetCurrentXmlNode(CXmlNode());
}

void CValidator::ReleaseLinkTexts()
{
    CPage* page = m_context->m_page;
    if (!page)
        return;
    CCriticalSectionLock hold(g_theWeb.GetLock());
    if (!IsSuccessStatus(page->GetStatus()))
        return;
    const auto release = [](CLink* link)
    {
        if (link && !link->HasFlag(CLink::flagSameLabel) && !link->HasFlag(CLink::flagDupeLabel))
            CLink::SetPooled(link->m_label, "");
    };
    std::for_each(page->m_linksIn.begin(), page->m_linksIn.end(), release);
    std::for_each(page->m_linksOut.begin(), page->m_linksOut.end(), release);
}
