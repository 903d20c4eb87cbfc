// The HTML validator's element events: OpenSP reports the document's
// structure, and each event becomes the page's part of the annotated copy
// (elements with their positions, class codes and normalised attributes,
// character data, comments, processing instructions and the document type),
// while the page gets its anchor links, title and meta refresh and inline
// style and script texts go on to their validators.
#include "Checking/AttributeValues.h"
#include "Checking/HtmlElementClass.h"
#include "Checking/HtmlValidator.h"
#include "Checking/OpenSpMessage.h"
#include "Checking/PageIssues.h"
#include "Checking/PreparedParse.h"
#include "Checking/XmlTreeWalk.h"
#include "Crawl/Link.h"
#include "Crawl/MimeTypeKind.h"
#include "Crawl/Page.h"
#include "Crawl/Web.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlNodeList.h"
#include "FrontEnds/HtmlCompiler.h"

#include <algorithm>
#include <memory>

extern CLogContext g_theLog;

namespace
{

OsString ToOs(const SGMLApplication::CharString& text)
{
    return CharStringToOs(text.ptr, text.len);
}

// An element name as the copy writes it: A-Z lowered, colons removed.
utfstring CopyElementName(const SGMLApplication::CharString& gi)
{
    utfstring name = OsToUtf8(ToOs(gi));
    LowerAscii(name);
    std::erase(name, ':');
    return name;
}

} // namespace

void CHtmlValidator::PullIssueLocations(int line, int column)
{
    const uint32_t flags = GetScriptedPassFlag();
    IssueMap& issues = GetIssueMap();
    for (const utfstring& id : m_unpulledIssues)
    {
        const auto found = issues.find(id);
        if (found == issues.end())
            continue;
        std::vector<uint64_t>& locations = found->second.m_locations;
        size_t& pulled = m_pulledLocations[id];
        for (size_t i = std::min(pulled, locations.size()); i < locations.size(); ++i)
        {
            uint64_t& location = locations[i];
            const uint32_t high = static_cast<uint32_t>(location >> 32);
            if ((high & 0xF0000000u) != flags)
                continue;
            const uint32_t locationLine = static_cast<uint32_t>(location);
            if (locationLine < static_cast<uint32_t>(line))
                continue;
            const uint32_t locationColumn = high & 0x0FFFFFFFu;
            const uint32_t newColumn = std::min(locationColumn, static_cast<uint32_t>(column) & 0x0FFFFFFFu);
            location = PackPosition(line, static_cast<int>(newColumn), flags);
        }
        pulled = locations.size();
    }
    m_unpulledIssues.clear();
}

void CHtmlValidator::startDtd(const StartDtdEvent& event)
{
    int line = 0;
    int column = 0;
    GetLocation(event.pos, line, column);
    m_lastLine = line;
    if (!StartElement(L"qvx-doctype", line, column, 0, 0).IsElement())
        return;
    SetAttribute(L"name", ToOs(event.name));
    if (event.haveExternalId)
    {
        const ExternalId& id = event.externalId;
        if (id.havePublicId)
            SetAttribute(L"publicid", ToOs(id.publicId));
        if (id.haveSystemId)
            SetAttribute(L"systemid", ToOs(id.systemId));
        if (id.haveGeneratedSystemId)
            SetAttribute(L"gensysid", ToOs(id.generatedSystemId));
    }
    EndCurrentElement(0);
}

void CHtmlValidator::startElement(const StartElementEvent& event)
{
    int line = 0;
    int column = 0;
    GetLocation(event.pos, line, column);
    PullIssueLocations(line, column);
    m_pendingEmptyElement = event.contentType == StartElementEvent::empty ? event.pos : 0;
    m_lastLine = line;
    const utfstring name = CopyElementName(event.gi);
    // Elements the parser finds inside a script are not the page's.
    if (m_inScript)
        return;
    if (name == "script")
        m_inScript = true;
    const CXmlElement element = StartElement(Utf8ToOs(name), line, column, ClassifyHtmlElement(name), 0);
    if (name == "rss" || name == "feed")
    {
        SetMode(ValidatorMode::Feed);
        GetContext()->SetMode(ValidatorMode::Feed);
        GetContext()->SetType("rss");
    }
    if (!element.IsElement())
        return;
    CopyAttributes(event, name, line, column);
    // An attribute given by its name alone has the empty value (HTML).
    utfstring given;
    for (const OsString& minimized : m_minimizedAttributes)
        if (!element.GetAttribute(minimized, given))
            SetAttribute(minimized, OsString());
    m_minimizedAttributes.clear();
    if (!m_quiet)
        ReadHeadElement(name);
    // Parsed without a document type definition, a void element of HTML
    // (img, input, br ...) would hold everything up to its parent's end:
    // it is closed here, and the end the parser reports later is skipped.
    m_afterVoidElement = false;
    if (event.contentType != StartElementEvent::empty && IsHtmlVoidElement(name))
    {
        EndElement(line, column, 0);
        ++m_closedVoidElements[name];
        m_afterVoidElement = true;
    }
}

void CHtmlValidator::CopyAttributes(const StartElementEvent& event, const utfstring& element, int line,
                                    int column)
{
    for (size_t i = 0; i < event.nAttributes; ++i)
    {
        const Attribute& attribute = event.attributes[i];
        // Only the attributes the document gives enter the copy (the parser
        // reports every attribute the element type declares); the others
        // have no value to classify.
        const bool specified =
            (attribute.type == Attribute::cdata || attribute.type == Attribute::tokenized) &&
            attribute.defaulted == Attribute::specified;
        if (!specified)
            continue;
        OsString name = ToOs(attribute.name);
        LowerAscii(name);
        if (name == L"xmlns")
            name = L"qxv-xmlns";
        const utfstring nameUtf8 = OsToUtf8(name);
        OsString value;
        if (attribute.type == Attribute::cdata)
        {
            for (size_t j = 0; j < attribute.nCdataChunks; ++j)
                value += ToOs(attribute.cdataChunks[j].data);
        }
        else
        {
            value = ToOs(attribute.tokens);
            if (m_sgmlMode)
            {
                // SGML reports names in upper case: the page's own form of
                // an id or name is the one the anchor index holds.
                LowerAscii(value);
                if (name == L"id" || name == L"name" || name == L"for")
                {
                    const OsString key = NormaliseLabelText(value);
                    CAnchorIndex& anchors = GetAnchorIndex();
                    const auto found = anchors.find(key);
                    if (found != anchors.end())
                        value = found->second;
                    else
                        anchors.emplace(key, value);
                }
            }
        }
        value = NormaliseAttributeValue(element, nameUtf8, value);
        const utfstring valueUtf8 = OsToUtf8(value);
        SetAttributeUtf8(nameUtf8, valueUtf8);
        if (m_quiet)
            continue;
        // An href the document does not give makes no link.
        if (element == "a" && name == L"href")
            AddAnchorLink(valueUtf8, PackPosition(line, column, GetScriptedPassFlag()));
        ClassifyTexts(name, value);
    }
}

void CHtmlValidator::ReadHeadElement(const utfstring& element)
{
    // The element's own attributes, as "@lang" and the meta element's
    // "@content[ translate(../@http-equiv, 'A..Z', 'a..z') = 'refresh' ]"
    // and "@content[ translate(../@name, ...) = 'description' ]" select them.
    xmlNodePtr current = GetCurrentXmlNode().GetNode();
    const utfstring language = GetUnprefixedAttribute(current, "lang");
    if (!language.empty())
        GetTextAnalysis().SetLanguage(language);
    if (element != "meta")
        return;
    const auto lowered = [current](const char* name)
    {
        utfstring value = GetUnprefixedAttribute(current, name);
        LowerAscii(value);
        return value;
    };
    if (lowered("http-equiv") == "refresh")
    {
        const utfstring refresh = GetUnprefixedAttribute(current, "content");
        if (!refresh.empty())
            GetDocument().SetAttribute(L"/doc", L"qvx-meta-refresh", refresh);
    }
    if (lowered("name") == "description")
    {
        const utfstring description = GetUnprefixedAttribute(current, "content");
        if (!description.empty())
            ClassifyTexts(L"content", Utf8ToOs(description));
    }
}

void CHtmlValidator::endElement(const EndElementEvent& event)
{
    int line = 0;
    int column = 0;
    GetLocation(event.pos, line, column);
    FlushText();
    m_lastLine = line;
    const utfstring name = CopyElementName(event.gi);
    m_afterVoidElement = false;
    if (const auto closed = m_closedVoidElements.find(name);
        closed != m_closedVoidElements.end() && closed->second > 0)
    {
        --closed->second;
        return;
    }
    bool copied = true;
    if (name == "script")
        m_inScript = false;
    else if (m_inScript)
        copied = false;
    if (copied)
    {
        if (!m_quiet)
        {
            if (name == "style" || name == "script")
                ParseInlineText(name);
            else if (name == "title" && !m_titleTaken)
            {
                const CXmlNode title = GetCurrentXmlNode();
                if (CPage* page = GetContext()->GetPage(); page && GetWorkPage() == page)
                {
                    if (CPreparedParse* prepared = GetPreparedParse())
                        prepared->SetTitle(title.GetText());
                    else
                        page->SetTitle(title.GetText().c_str());
                }
                m_titleTaken = true;
            }
        }
        // The elements opened before the run (the document's frame) are
        // never closed here.
        if (GetOpenElementCount() > m_startDepth)
            EndElement(line, column, 0);
    }
    if (m_pendingEmptyElement != 0)
    {
        int emptyLine = 0;
        int emptyColumn = 0;
        GetLocation(m_pendingEmptyElement, emptyLine, emptyColumn);
        PullIssueLocations(emptyLine, emptyColumn);
    }
}

void CHtmlValidator::ParseInlineText(const utfstring& element)
{
    const OsString text = GetInlineText(GetCurrentXmlNode());
    if (text.empty())
        return;
    CPage* page = GetWorkPage();
    if (!page)
        return;
    int64_t fileSize = 0;
    bool offSite = false;
    CPreparedParse* const prepared = GetPreparedParse();
    if (prepared)
    {
        fileSize = prepared->GetFacts().bytesReceived;
        offSite = prepared->GetFacts().offSite;
    }
    else
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        fileSize = page->m_headers.m_bytesReceived;
        offSite = page->m_link && page->m_link->m_dest == CLink::destOffSite;
    }
    if (fileSize > 0 && static_cast<int64_t>(text.size()) > fileSize)
    {
        g_theLog.Log(kLogError,
                     "CHtmlValidator::endElement: length of script/style section (%ld) is bigger than HTML "
                     "file size (%ld)\n",
                     static_cast<long>(text.size()), static_cast<long>(fileSize));
        return;
    }
    if (offSite)
        return;
    xmlNodePtr current = GetCurrentXmlNode().GetNode();
    if (element == "style")
    {
        const utfstring type = GetUnprefixedAttribute(current, "type", "text/css");
        if (GetMimeTypeKind(type) == kMimeKindCss)
            GetContext()->ParseMimeType(text.c_str(), text.size(), "text/css");
        return;
    }
    const utfstring type = GetUnprefixedAttribute(current, "type", "text/javascript");
    if (GetMimeTypeKind(type) != kMimeKindScript)
        return;
    // The analysis of a script reads and changes the page: only the visit
    // may run it.
    if (prepared)
        prepared->SetUnusable();
    else
        GetContext()->ParseMimeType(text.c_str(), text.size(), "text/javascript");
}

OsString CHtmlValidator::GetInlineText(const CXmlNode& element)
{
    if (element.IsEmpty())
        return {};
    utfstring text;
    const CXmlNodeList parts = element.SelectNodes(L"text() | comment()[ not( starts-with( ., '#' ))] ");
    for (int i = 0; i < parts.GetCount(); ++i)
        text += parts.GetItem(i).GetText();
    return Utf8ToOs(text);
}

void CHtmlValidator::AddAnchorLink(const utfstring& address, uint64_t position)
{
    CPage* page = GetContext()->GetPage();
    if (CPreparedParse* prepared = GetPreparedParse())
    {
        if (page && prepared->GetFacts().onCurrentSite)
            prepared->AddAnchorLink(address, position);
        return;
    }
    if (!page || !page->m_site || !page->IsOnCurrentSite())
        return;
    auto link = std::make_unique<CLink>(page, address.c_str(), CLink::typeLink);
    link->m_position = position;
    page->AddLinkOut(std::move(link));
}

void CHtmlValidator::data(const DataEvent& event)
{
    OsString text = ToOs(event.data);
    // "<img ... />" read without a document type definition: the "/" ends
    // the tag and its ">" comes as text.
    if (m_afterVoidElement && !text.empty() && text[0] == L'>')
        text.erase(0, 1);
    m_afterVoidElement = false;
    AddCharacterData(std::move(text), event.pos);
}

void CHtmlValidator::sdata(const SdataEvent& event)
{
    AddCharacterData(ToOs(event.text), event.pos);
}

void CHtmlValidator::AddCharacterData(OsString text, Position position)
{
    int line = 0;
    int column = 0;
    GetLocation(position, line, column);
    if (std::count(text.begin(), text.end(), L'\r') >= 2)
        std::erase(text, L'\n');
    else
    {
        std::erase_if(text, [](wchar_t c) { return c == L'\r' || c == L'\n'; });
        if (line > m_lastLine)
        {
            // Entities can take the line back and forth: the breaks of one
            // run are bounded like the characters its events carry.
            const int64_t gap = std::min<int64_t>(line - m_lastLine, kExpansionAllowance - m_insertedBreaks);
            if (gap > 0)
            {
                OsString breaks;
                breaks.reserve(static_cast<size_t>(gap) * 2);
                for (int64_t i = 0; i < gap; ++i)
                    breaks += L"\r\n";
                text = breaks + text;
                m_insertedBreaks += gap;
            }
        }
    }
    m_lastLine = line;
    AppendText(text.c_str());
}

void CHtmlValidator::pi(const PiEvent& event)
{
    const OsString data = ToOs(event.data);
    const size_t space = data.find(L' ');
    if (space == OsString::npos)
        return;
    OsString target = data.substr(0, space);
    LowerAscii(target);
    if (target == L"xml")
        target = L"qvx-xml";
    else if (target != L"import")
        return;
    AppendProcessingInstruction(target, data.substr(space + 1));
}

void CHtmlValidator::commentDecl(const CommentDeclEvent& event)
{
    OsString text;
    for (size_t i = 0; i < event.nComments; ++i)
        text += ToOs(event.comments[i]);
    AppendComment(text);
}
