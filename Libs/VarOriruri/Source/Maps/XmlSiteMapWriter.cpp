// The XML site map: the crawl written as one XML file, read by the XSLT map
// styles and the report stylesheets; and the report parameters those
// stylesheets receive.
#include "Crawl/Link.h"
#include "Crawl/MimeTypeKind.h"
#include "Crawl/Page.h"
#include "Crawl/PageTree.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Drawing/SvgDocument.h"
#include "Drawing/SvgDrawingContext.h"
#include "Foundation/Error.h"
#include "Foundation/Text/Escaping.h"
#include "Foundation/Text/FormatString.h"
#include "Foundation/TimeTicks.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XslDoc.h"
#include "Maps/XmlMap.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"
#include "Settings/RuleSet.h"

#include <cerrno>
#include <set>

namespace
{
// Pages below this many (all depths) still make the map category active.
constexpr int64_t kMapCategoryPageLimit = 2000;

// Null when there is no start site; IsWritten then turns the page down, so the map is written with
// an empty name and no home page.
const CPage* HomePage()
{
    const CSite* site = g_theWeb.GetStartSite();
    return site ? site->GetHomePage() : nullptr;
}

utfstring Escaped(const utfstring& text)
{
    return EscapeXml(text.c_str(), kEscapeXmlUtf8);
}

// Puts the value between the quotation marks as it is, so callers have to escape text beforehand.
void Attribute(std::string& out, const char* name, const utfstring& value)
{
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

void Attribute(std::string& out, const char* name, long long value)
{
    Attribute(out, name, std::to_string(value));
}

// Every character beyond ASCII as a numeric character reference, so that a
// file declared "ASCII" stays well-formed and keeps its titles. The text is
// valid UTF-8 (the escaping made it so).
std::string AsciiOnly(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80)
        {
            out += text[i++];
            continue;
        }
        // The lead byte gives the sequence length, and the shifted mask keeps its payload bits.
        // For the bytes C3 A9 the length is 2 and the mask 0x1F: 3 from the lead, then 3 * 64 +
        // 0x29 = 233, written as "&#233;".
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        uint32_t code = lead & (0x3F >> (length - 1));
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out += FormatString("&#%u;", static_cast<unsigned>(code));
        i += length;
    }
    return out;
}

// The page passes the page-link test: its own link leads to a page that is
// not off the site.
bool PassesPageTest(const CLink& link)
{
    return link.IsPage() && link.m_dest != CLink::destOffSite;
}

// Decides whether a page gets an element. AllPages lifts only the page-link test; the id limit of
// FirstPagesOnly holds regardless, so id 500 is written and 501 is not. WriteXmlPage relies on
// this check before it dereferences the page and its link.
bool IsWritten(const CPage* page, uint32_t flags)
{
    if (!page || !page->m_link)
        return false;
    if ((flags & XmlMapFlag::FirstPagesOnly) && page->m_id > CXmlMap::kFirstPagesLimit)
        return false;
    if ((flags & XmlMapFlag::PageLinksOnly) && !(flags & XmlMapFlag::AllPages) &&
        !PassesPageTest(*page->m_link))
        return false;
    return true;
}

// Lists one end of each link by page id: the source for incoming links, the target for outgoing
// ones. Links within the same page are left out, and a link with no page at that end is written
// with id 0.
template <class Links>
void WriteLinkList(std::string& out, const char* element, const char* attribute, const Links& links,
                   bool incoming)
{
    out += FormatString("<%s>\n", element);
    for (const CLink* link : links)
    {
        if (!link || link->m_dest == CLink::destSamePage)
            continue;
        const CPage* other = incoming ? link->m_source : link->m_target;
        out += "<link";
        Attribute(out, attribute, other ? other->m_id : 0);
        out += "/>\n";
    }
    out += FormatString("</%s>\n", element);
}

utfstring TypeOfPage(const CPage& page)
{
    const utfstring& own = *page.m_expectedMimeType;
    const utfstring& served = page.m_headers.m_mimeType;
    return GetMimeTypeKind(own.empty() || own.find('*') != utfstring::npos ? served : own);
}
} // namespace

int64_t ListMapDepthLimit()
{
    const CSite* site = g_theWeb.GetStartSite();
    return CSiteMap::kSubMapDepthLimit + (site && site->HomeLinksToOnePage() ? 1 : 0);
}

// Opens, fills and closes the file in that order. With HeaderOnly the result is still a complete
// document: a "sitemap" element with its attributes and no pages.
void CSiteMap::WriteXml(const OsString& path, uint32_t flags)
{
    std::unique_ptr<CXmlMap::XmlOutput> out = CXmlMap::OpenXml(*this, path, flags);
    if (!(flags & XmlMapFlag::HeaderOnly))
        CXmlMap::WriteXmlBody(*this, *out, flags);
    CXmlMap::CloseXml(std::move(out));
}

// Only collects the opening text in memory; CloseXml writes it out. If the file cannot be created,
// the exception carries the path and the half-built output is released.
std::unique_ptr<CXmlMap::XmlOutput> CXmlMap::OpenXml(const CSiteMap&, const OsString& path, uint32_t flags)
{
    auto out = std::make_unique<XmlOutput>();
    out->path = path;
    out->flags = flags;
    if (const int error = out->file.Create(path))
        throw new CWriteError(path, error, __FILE__, __LINE__);
    const bool ascii = flags & XmlMapFlag::Ascii;
    const CPage* home = HomePage();
    // The name is escaped for ASCII here because the later conversion in WriteXmlBody starts
    // behind this header.
    const utfstring name =
        home ? EscapeXml(home->ShortTitle().c_str(), ascii ? kEscapeXmlAscii : kEscapeXmlUtf8) : utfstring();
    // Built as a string of its own length, so a long site name never cuts
    // the start tag of "sitemap".
    std::string& text = out->text;
    text += FormatString("<?xml version=\"1.0\" encoding=\"%s\"?>\n", ascii ? "ASCII" : "UTF-8");
    text += "<!-- " + Escaped(AppGetProductId()) + " -->\n\n";
    text += "<sitemap";
    Attribute(text, "name", name);
    Attribute(text, "version", AppGetVersion());
    Attribute(text, "scandate", FormatIsoDate(g_theWeb.m_startStamp));
    text += ">\n";
    return out;
}

void CXmlMap::WriteXmlBody(const CSiteMap& map, XmlOutput& out, uint32_t flags)
{
    CSvgDocument measureDocument;
    std::unique_ptr<CSvgDrawingContext> measure;
    // Titles are measured in the style's font; a map without a style (an
    // object the archive made) writes no widths.
    if ((flags & XmlMapFlag::TitleWidths) && map.GetStyle())
    {
        measureDocument.NewDoc();
        measure = std::make_unique<CSvgDrawingContext>(measureDocument);
        measure->Begin(map.GetStyle(), RECT{});
    }
    // Marks where the pages begin, so that the ASCII conversion at the end touches just the text
    // added by this call.
    const std::string::size_type bodyStart = out.text.size();
    // The same measuring context serves the whole tree and the robots.txt page; it is null when no
    // widths are wanted or the map has no style.
    WriteXmlPage(map, out, HomePage(), measure.get(), flags, 0);
    const CSite* site = g_theWeb.GetStartSite();
    if (const CPage* robots = site ? site->GetRobotsTxtPage() : nullptr)
    {
        out.text += "<robots>\n";
        WriteXmlPage(map, out, robots, measure.get(), flags, 0);
        out.text += "</robots>\n";
    }
    if (measure)
    {
        // The context was built on the measuring document, so it is ended and released before that
        // document is closed.
        measure->End();
        measure.reset();
        measureDocument.Close();
    }
    if (flags & XmlMapFlag::Ascii)
        out.text.replace(bodyStart, std::string::npos, AsciiOnly(out.text.substr(bodyStart)));
}

// Appends the element to the text in memory and calls itself for the children before writing the
// end tag, which nests the XML like the page tree. A page that IsWritten turns down takes its
// whole subtree with it, even children that would pass on their own.
void CXmlMap::WriteXmlPage(const CSiteMap& map, XmlOutput& out, const CPage* page, CDrawingContext* measure,
                           uint32_t flags, int depth)
{
    if (!IsWritten(page, flags))
        return;
    const CLink& link = *page->m_link;
    std::string& text = out.text;
    const utfstring title = Escaped(map.GetPageLabel(page));
    text += "<page";
    Attribute(text, "pageid", page->m_id);
    Attribute(text, "status", page->GetStatus());
    Attribute(text, "title", title);
    Attribute(text, "uri", HtmlEscapeUrl(map.GetPageUrl(page).c_str(), link.m_scheme));
    // The flag alone is not enough: a map without a style has the flag set but no context to
    // measure with.
    if ((flags & XmlMapFlag::TitleWidths) && measure)
        Attribute(text, "title-width", static_cast<long long>(measure->MeasureText(title.c_str()).width));
    if (flags & XmlMapFlag::PageTitles)
    {
        Attribute(text, "short-title", Escaped(page->ShortTitle()));
        Attribute(text, "full-title", Escaped(page->Title()));
    }
    Attribute(text, "offsite", link.m_dest == CLink::destOffSite ? 1 : 0);
    Attribute(text, "linktype", link.m_type);
    Attribute(text, "thumbnail",
              HtmlEscapeUrl(map.GetThumbnailPath(page, flags).c_str(), kLinkKindLocalFile));
    // A stamp of 0 means no modification date is known, so the attribute is left out instead of
    // showing a made-up date.
    if (page->m_headers.m_lastModified != 0)
        Attribute(text, "timemodified", FormatIsoDate(page->m_headers.m_lastModified));
    if (flags & XmlMapFlag::MimeTypes)
    {
        Attribute(text, "type", Escaped(TypeOfPage(*page)));
        Attribute(text, "inv-type", Escaped(GetPageTypeClass(*page)));
        Attribute(text, "mime-type", Escaped(page->m_headers.m_mimeType));
    }
    text += ">\n";

    if (flags & XmlMapFlag::MetaData)
        for (const auto& [name, value] : page->m_meta)
            text += "<meta name='" + Escaped(*name) + "' value='" + Escaped(*value) + "'/>";
    const CMapStyle* style = map.GetStyle();
    // Notes appear when the map is limited to page links or when the style shows notes; a map
    // without a style writes them only in the first case.
    if (!page->m_notes.empty() &&
        ((flags & XmlMapFlag::PageLinksOnly) || (style && style->noteStyle.m_value != 0)))
        text += "<notes>" + Escaped(page->m_notes) + "</notes>";
    if (flags & XmlMapFlag::Links)
    {
        WriteLinkList(text, "links-in", "ref-pageid", page->GetLinksIn(), true);
        WriteLinkList(text, "links-out", "target-pageid", page->GetLinksOut(), false);
    }
    // Follows the shown children only, in sibling order. A page without a tree node ends the
    // recursion here.
    if (const CTreePageStruct* node = page->GetTreeNode())
        for (const CTreePageStruct* child = node->FirstShownChild(); child; child = child->NextShownSibling())
            WriteXmlPage(map, out, child->GetPage(), measure, flags, depth + 1);
    text += "</page>\n";
}

// Takes over the output, so it is gone after the call whether or not the write succeeds. A null
// output is ignored.
void CXmlMap::CloseXml(std::unique_ptr<XmlOutput> out)
{
    if (!out)
        return;
    out->text += "</sitemap>\n";
    int error = out->file.Write(out->text.data(), out->text.size());
    // The commit, which replaces the old file, is tried only after a full write; a failed write
    // leaves the previous map in place.
    if (error == 0)
        error = out->file.Commit();
    if (error != 0)
        throw new CWriteError(out->path, error, __FILE__, __LINE__);
}

std::map<utfstring, bool> SetReportParameters(CXslDoc& stylesheet)
{
    std::map<utfstring, bool> categories;
    // A rule class counts as active when its state is 0; a missing class object is entered as
    // inactive. The fixed codes below are set afterwards and so override a class with the same id.
    for (const auto& [id, ruleClass] : g_theRuleSet.GetClasses())
        categories[id] = ruleClass && ruleClass->m_state == 0;
    categories["ALL"] = true;
    categories["INV"] = true;
    categories["RUL"] = true;
    categories["MAP"] = g_theWeb.CountPagesAtDepth(-1) <= kMapCategoryPageLimit;
    // The map is sorted by code, so the list is too. With no rule classes and at most 2000 pages
    // it reads "ALL,INV,MAP,RUL".
    utfstring active;
    for (const auto& [code, on] : categories)
        if (on)
            active += (active.empty() ? "" : ",") + code;

    // Taken once, so that both date parameters describe the same moment even around midnight.
    const TimeTicks now = GetCurrentTicks();
    stylesheet.SetParam(L"mapCurrentDateHuman", FormatLongDate(now));
    stylesheet.SetParam(L"mapCurrentDateIso8601", FormatIsoDate(now));
    stylesheet.SetParam(L"mapActiveCategories", active);
    stylesheet.SetParamLong(L"mapMaxIssueCount", static_cast<long>(g_thePrefs.m_maxIssueCount.m_value));
    stylesheet.SetParamLong(L"mapMaxPageCount", static_cast<long>(g_thePrefs.m_maxPageCount.m_value));
    return categories;
}
