// The link records of a page check: one qvx-link per link into and out of
// the page under qvx-linksin and qvx-linksout, with the marks the checks
// gave it; links into the page are checked against its anchors.
#include "Crawl/MimeTypeKind.h"
#include "Checking/Validator.h"
#include "Crawl/Link.h"
#include "Crawl/LinkText.h"
#include "Crawl/Page.h"
#include "Crawl/Web.h"
#include "Foundation/Text/Escaping.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Text/TextConversion.h"
#include "FrontEnds/HtmlCompiler.h"

#include <algorithm>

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
AnchorState CheckAnchor(const CLink& link, const utfstring& fragment, const CAnchorIndex& anchors)
{
    if (fragment.empty() || fragment[0] == '!' || IsJavaScriptRoutingUrl(link.Url()) ||
        link.m_scheme == CLink::schemeUpload)
        return AnchorState::Unchecked;
    const OsString written = Utf8ToOs(fragment);
    const auto found = anchors.find(NormaliseLabelText(written));
    if (found == anchors.end())
        return AnchorState::Broken;
    return found->second == written ? AnchorState::Found : AnchorState::CaseBroken;
}

} // namespace

void CValidator::OutputLinkRecords()
{
    CPage* page = m_context->m_page;
    CXmlElement root(m_document);
    if (!page || !root.IsElement())
        return;
    CCriticalSectionLock hold(g_theWeb.GetLock());
    const auto writeLabel = [this](const CLink& link)
    {
        if (!link.Label().empty())
            AppendText(Utf8ToOs(link.Label()));
    };
    const auto writeMarks = [this](const CLink& link)
    {
        if (link.HasFlag(CLink::flagDupeLabel))
            SetAttributeFlag(L"dupe-link-label", 1);
        if (link.HasFlag(CLink::flagDupeContext))
            SetAttributeFlag(L"dupe-link-context", 1);
    };

    SetCurrentXmlNode(root);
    StartElement(L"qvx-linksin", 1, 1, 0, 0);
    for (const CLink* link : page->m_linksIn)
    {
        if (!link)
            continue;
        const utfstring fragment = GetUrlFragment(*link);
        const AnchorState anchor = CheckAnchor(*link, fragment, m_anchorIndex);
        const uint64_t position = link->m_position;
        StartElement(L"qvx-link", static_cast<int>(position & 0xFFFFFFFFu), static_cast<int>(position >> 32),
                     0, 0);
        SetAttributeUtf8(L"full-url", HtmlEscapeUrl(link->Url().c_str(), link->m_scheme));
        if (const CPage* referrer = link->m_source; referrer && referrer->m_link)
        {
            SetAttributeUtf8(L"referrer-url",
                             HtmlEscapeUrl(referrer->m_link->Url().c_str(), referrer->m_link->m_scheme));
            SetAttributeLong(L"referrer-pageid", referrer->m_id);
            SetAttributeUtf8(L"referrer-type", GetMimeTypeKind(referrer->m_headers.m_mimeType));
        }
        if (link->HasFlag(CLink::flagIgnored))
            SetAttributeFlag(L"ignored", 1);
        if (!fragment.empty())
            SetAttributeUtf8(L"anchor", fragment);
        if (anchor == AnchorState::Broken)
            SetAttributeUtf8(L"broken-anchor", fragment);
        else if (anchor == AnchorState::CaseBroken)
            SetAttributeUtf8(L"broken-anchor-case", fragment);
        writeMarks(*link);
        writeLabel(*link);
        EndElement(0, 0, 0);
    }
    EndElement(0, 0, 0);

    StartElement(L"qvx-linksout", 1, 1, 0, 0);
    for (const CLink* link : page->m_linksOut)
    {
        if (!link)
            continue;
        const uint64_t position = link->m_position;
        StartElement(L"qvx-link", static_cast<int>(position & 0xFFFFFFFFu), static_cast<int>(position >> 32),
                     0, 0);
        SetAttributeUtf8(L"full-url", link->Url());
        if (const CPage* target = link->m_target)
        {
            SetAttributeLong(L"pageid", target->m_id);
            SetAttributeUtf8(L"expected-mime-type", target->m_expectedMimeType->empty()
                                                        ? utfstring("*/*")
                                                        : *target->m_expectedMimeType);
            const int64_t contentLength = target->m_headers.m_contentLength;
            SetAttributeLong(L"content-length",
                             contentLength != 0 ? contentLength : target->m_headers.m_bytesReceived);
            SetAttributeLong(L"uncompressed-length", target->m_headers.m_bytesReceived);
        }
        SetAttributeLong(L"link-type", link->m_type);
        SetAttributeLong(L"link-scheme", link->m_scheme);
        if (link->HasFlag(CLink::flagIgnored))
            SetAttributeFlag(L"ignored", 1);
        if (const utfstring fragment = GetUrlFragment(*link); !fragment.empty())
            SetAttributeUtf8(L"anchor", fragment);
        writeMarks(*link);
        writeLabel(*link);
        EndElement(0, 0, 0);
    }
    EndElement(0, 0, 0);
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
