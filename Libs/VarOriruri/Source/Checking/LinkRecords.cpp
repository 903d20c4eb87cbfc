// The link records of a page check: one qvx-link per link into and out of
// the page under qvx-linksin and qvx-linksout, with the marks the checks
// gave it; links into the page are checked against its anchors. They are
// taken as the page's check finds the links and written into the copy once
// the page's predicates (which must not see them) have finished, maybe
// after the next page has added links into this one.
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

// One attribute of a qvx-link, in the order it is written; its name is
// ASCII, written into the copy as it is.
struct CLinkAttribute
{
    enum class Kind
    {
        Text,
        Number,
        Flag
    };
    const char* m_name = nullptr;
    Kind m_kind = Kind::Text;
    utfstring m_text;
    int64_t m_number = 0;
};

// The most attributes a qvx-link into and out of the page has (the address,
// referrer or target facts, marks and anchor): each record's are reserved at
// once rather than grown attribute by attribute.
constexpr size_t kMostInAttributes = 9;
constexpr size_t kMostOutAttributes = 11;

// One qvx-link as the check found the link.
struct CLinkRecord
{
    uint64_t m_position = 0;
    std::vector<CLinkAttribute> m_attributes;
    utfstring m_label;

    void Text(const char* name, utfstring text)
    {
        m_attributes.push_back({name, CLinkAttribute::Kind::Text, std::move(text), 0});
    }
    void Number(const char* name, int64_t number)
    {
        m_attributes.push_back({name, CLinkAttribute::Kind::Number, {}, number});
    }
    void Flag(const char* name) { m_attributes.push_back({name, CLinkAttribute::Kind::Flag, {}, 1}); }
    void Marks(const CLink& link)
    {
        if (link.HasFlag(CLink::flagDupeLabel))
            Flag("dupe-link-label");
        if (link.HasFlag(CLink::flagDupeContext))
            Flag("dupe-link-context");
    }
};

} // namespace

// The page's links into and out of it as its check found them.
struct CLinkRecords
{
    std::vector<CLinkRecord> m_in;
    std::vector<CLinkRecord> m_out;
};

void CLinkRecordsEnd::operator()(CLinkRecords* records) const
{
    delete records;
}

void CValidator::TakeLinkRecords()
{
    m_linkRecords.reset();
    CPage* page = m_context->m_page;
    if (!page || !CXmlElement(m_document).IsElement())
        return;
    std::unique_ptr<CLinkRecords, CLinkRecordsEnd> records(new CLinkRecords);
    CCriticalSectionLock hold(g_theWeb.GetLock());
    records->m_in.reserve(page->m_linksIn.size());
    for (const CLink* link : page->m_linksIn)
    {
        if (!link)
            continue;
        CLinkRecord& record = records->m_in.emplace_back();
        record.m_attributes.reserve(kMostInAttributes);
        const utfstring fragment = GetUrlFragment(*link);
        const AnchorState anchor = CheckAnchor(*link, fragment, m_anchorIndex);
        record.m_position = link->m_position;
        record.Text("full-url", HtmlEscapeUrl(link->Url().c_str(), link->m_scheme));
        if (const CPage* referrer = link->m_source; referrer && referrer->m_link)
        {
            record.Text("referrer-url",
                        HtmlEscapeUrl(referrer->m_link->Url().c_str(), referrer->m_link->m_scheme));
            record.Number("referrer-pageid", referrer->m_id);
            record.Text("referrer-type", GetMimeTypeKind(referrer->m_headers.m_mimeType));
        }
        if (link->HasFlag(CLink::flagIgnored))
            record.Flag("ignored");
        if (!fragment.empty())
            record.Text("anchor", fragment);
        if (anchor == AnchorState::Broken)
            record.Text("broken-anchor", fragment);
        else if (anchor == AnchorState::CaseBroken)
            record.Text("broken-anchor-case", fragment);
        record.Marks(*link);
        record.m_label = link->Label();
    }
    records->m_out.reserve(page->m_linksOut.size());
    for (const CLink* link : page->m_linksOut)
    {
        if (!link)
            continue;
        CLinkRecord& record = records->m_out.emplace_back();
        record.m_attributes.reserve(kMostOutAttributes);
        record.m_position = link->m_position;
        record.Text("full-url", link->Url());
        if (const CPage* target = link->m_target)
        {
            record.Number("pageid", target->m_id);
            record.Text("expected-mime-type",
                        target->m_expectedMimeType->empty() ? utfstring("*/*") : *target->m_expectedMimeType);
            const int64_t contentLength = target->m_headers.m_contentLength;
            record.Number("content-length",
                          contentLength != 0 ? contentLength : target->m_headers.m_bytesReceived);
            record.Number("uncompressed-length", target->m_headers.m_bytesReceived);
        }
        record.Number("link-type", link->m_type);
        record.Number("link-scheme", link->m_scheme);
        if (link->HasFlag(CLink::flagIgnored))
            record.Flag("ignored");
        if (const utfstring fragment = GetUrlFragment(*link); !fragment.empty())
            record.Text("anchor", fragment);
        record.Marks(*link);
        record.m_label = link->Label();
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
    const auto write = [this, &linkName](const OsString& name, const std::vector<CLinkRecord>& list)
    {
        StartElement(name, 1, 1, 0, 0);
        for (const CLinkRecord& record : list)
        {
            StartNamedElement(linkName, static_cast<int>(record.m_position & 0xFFFFFFFFu),
                              static_cast<int>(record.m_position >> 32), 0, 0);
            for (const CLinkAttribute& attribute : record.m_attributes)
                switch (attribute.m_kind)
                {
                case CLinkAttribute::Kind::Text:
                    SetAttributeUtf8(attribute.m_name, attribute.m_text);
                    break;
                case CLinkAttribute::Kind::Number:
                case CLinkAttribute::Kind::Flag:
                    SetAttributeLong(attribute.m_name, attribute.m_number);
                    break;
                }
            if (!record.m_label.empty())
                AppendText(Utf8ToOs(record.m_label));
            EndElement(0, 0, 0);
        }
        EndElement(0, 0, 0);
    };
    SetCurrentXmlNode(root);
    write(L"qvx-linksin", records->m_in);
    write(L"qvx-linksout", records->m_out);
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
