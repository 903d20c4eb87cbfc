// The site-map document: its stored record, the current map, and what every
// map draws for a page (labels, links, sub-map links and icons, notes).
#include "Maps/SiteMap.h"

#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Drawing/DrawingContext.h"
#include "Foundation/Error.h"
#include "Foundation/Text/FormatString.h"
#include "Foundation/LogContext.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Files/PathUtil.h"
#include "Foundation/RedactUserInfo.h"
#include "Foundation/Text/TextConversion.h"
#include "Maps/MapIconList.h"
#include "Settings/Prefs.h"
#include "WebAccess/Url/UrlParser.h"

#include <atomic>

namespace
{
// Owns the map it points to, though as a raw pointer: SetCurrentMap deletes the one it replaces.
std::atomic<CSiteMap*> s_currentMap{nullptr};

CPage* HomePageOfCrawl()
{
    const CSite* site = g_theWeb.GetStartSite();
    return site ? site->GetHomePage() : nullptr;
}

// The page's own address as text for a label: path and query (or, full,
// scheme, host, port, path and query), percent-decoded, never with the user
// information or the fragment.
utfstring AddressText(const CPage* page, bool full)
{
    if (!page || !page->m_link)
        return {};
    const CUrlParser url(page->m_link->Url().c_str(), nullptr);
    // An address that does not parse is shown as stored, less its user information.
    if (!url.IsValid())
        return RedactUserInfo(page->m_link->Url());
    unsigned flags = CUrlParser::kSerializeDecoded;
    if (full)
        flags |= CUrlParser::kSerializeSchemeAndAuthority;
    return url.Serialize(flags);
}

// The address a page's link in a map leads to: parsed and serialised
// without user information (a local path starting with "/" as a file
// address), or taken as it is when it has no scheme. The drawing escapes it
// for its markup.
utfstring LinkAddress(const utfstring& address, bool localFile)
{
    // Both conditions count: a path starting with "/" on a page that is not a local file is parsed
    // as a plain address.
    const CUrlParser url = localFile && !address.empty() && address[0] == '/'
                               ? CUrlParser::FromPath(address.c_str())
                               : CUrlParser(address.c_str(), nullptr);
    if (url.m_errorCode == CUrlParser::kNoScheme || !url.IsValid())
        return RedactUserInfo(address);
    return url.Serialize(CUrlParser::kSerializeSchemeAndAuthority | CUrlParser::kSerializeFragment);
}

// An empty part is found in every text, so GetPageLabel adds no empty address to a title.
bool Contains(const utfstring& text, const utfstring& part)
{
    return text.find(part) != utfstring::npos;
}
} // namespace

// The root is the crawl's home page at this moment, or null without a start site. The style may be
// null, which the methods below allow for.
CSiteMap::CSiteMap(std::unique_ptr<CMapStyle> style)
    : m_style(std::move(style)), m_rootPage(HomePageOfCrawl())
{
}

CSiteMap::~CSiteMap() = default;

// Read takes the same items in the same order. GetPageSetup makes a setup if there is none yet,
// and a sub-map writes the one of its top map.
void CSiteMap::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "CSiteMap::Write\n");
    out.WriteObject(&g_theWeb);
    out.WriteByte(m_storedFlags[0]);
    out.WriteByte(m_storedFlags[1]);
    out.WriteObject(m_style.get());
    out.WriteObject(GetPageSetup());
}

// The style and the page setup are read as new objects made by the archive,
// which the map then owns.
void CSiteMap::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CSiteMap::Read\n");
    const uint16_t schema = in.GetStoredSchema(this);
    in.ReadObject(&g_theWeb);
    m_storedFlags[0] = in.ReadByte();
    m_storedFlags[1] = in.ReadByte();
    m_style = in.ReadOwnedObjectOf<CMapStyle>();
    // Older records hold no page setup; GetPageSetup supplies one when it is first asked for.
    if (schema > 2)
    {
        m_ownPageSetup = in.ReadOwnedObjectOf<CPageSetup>();
        m_pageSetup = m_ownPageSetup.get();
    }
    // This has to follow the reading of g_theWeb, since the home page is looked up in it.
    m_rootPage = HomePageOfCrawl();
}

// The call is made for its side effect: once it has run, the page setup exists and CountObjects
// includes it. The answer itself depends on the style alone.
bool CSiteMap::IsValid() const
{
    const_cast<CSiteMap*>(this)->GetPageSetup();
    return m_style && m_style->IsValid();
}

// The leading 1 stands for the map itself. Being const, this counts a page setup only if one has
// already been made or read.
long CSiteMap::CountObjects() const
{
    long count = 1 + g_theWeb.CountObjects();
    if (m_pageSetup)
        count += m_pageSetup->CountObjects();
    if (m_style)
        count += m_style->CountObjects();
    return count;
}

void CSiteMap::EraseBackground(CDrawingContext&, const RECT&) {}

// The pointer is borrowed and holds only until SetCurrentMap installs another map.
CSiteMap* CSiteMap::GetCurrentMap()
{
    return s_currentMap.load();
}

void CSiteMap::SetCurrentMap(std::unique_ptr<CSiteMap> map)
{
    CSiteMap* const incoming = map.release();
    CSiteMap* const previous = s_currentMap.exchange(incoming);
    // Without this test, handing in the map that is already current would delete it. A null
    // argument just clears the current map.
    if (previous != incoming)
        delete previous;
}

// The top map owns one setup and the maps below it borrow the pointer, so the top map has to
// outlive them. The result is cached in m_pageSetup either way.
CPageSetup* CSiteMap::GetPageSetup()
{
    if (m_pageSetup)
        return m_pageSetup;
    if (m_parent)
        m_pageSetup = GetTopMap()->GetPageSetup();
    else
    {
        m_ownPageSetup = std::make_unique<CPageSetup>();
        m_pageSetup = m_ownPageSetup.get();
    }
    return m_pageSetup;
}

CSiteMap* CSiteMap::GetTopMap()
{
    CSiteMap* map = this;
    while (map->m_parent)
        map = map->m_parent;
    return map;
}

// Counting in the top map keeps numbers distinct across all its sub-maps. The increment comes
// first, so a counter at 0 gives 1 and leaves 0 free to mean no sub-map.
int64_t CSiteMap::NextSubMapNumber()
{
    return ++GetTopMap()->m_subMapCounter;
}

// With urlStyle 1 the short address also becomes the target of the page's link, as BeginPageLink
// takes it from here. A map without a style gives an empty address.
utfstring CSiteMap::GetPageUrl(const CPage* page) const
{
    if (!page || !m_style)
        return {};
    if (m_style->urlStyle.m_value == 1)
        return RedactUserInfo(page->GetShortUrl());
    return page->m_link ? RedactUserInfo(page->m_link->Url()) : utfstring();
}

utfstring CSiteMap::GetPageTitle(const CPage* page) const
{
    return page ? page->Title() : utfstring();
}

// Without a style, titleStyle counts as 0. Styles 0 and 1 add the address only for a page whose
// status is not a success, so that a failed page can be told by its label.
utfstring CSiteMap::GetPageLabel(const CPage* page) const
{
    if (!page)
        return {};
    const int64_t titleStyle = m_style ? m_style->titleStyle.m_value : 0;
    const bool failed = !IsSuccessStatus(page->GetStatus());
    switch (titleStyle)
    {
    case 0:
    case 1:
    {
        utfstring label = titleStyle == 0 ? page->ShortTitle() : page->Title();
        if (failed)
            label += " " + AddressText(page, false);
        return label;
    }
    case 2:
        return AddressText(page, false);
    case 4:
        return AddressText(page, true);
    default:
    {
        utfstring label = page->ShortTitle();
        const utfstring& title = page->Title();
        const utfstring address = AddressText(page, false);
        // The address is added only if it tells more than the title: "a.htm" at "/docs/a.htm"
        // stays as it is, while "News" at "/docs/a.htm" becomes "News /docs/a.htm". The full title
        // is compared, although the label shows the short one.
        if (!title.empty() && title != address && !Contains(address, title) && !Contains(title, address))
            label += " " + address;
        return label;
    }
    }
}

// Leaves the link open, so whatever is drawn until EndPageLink belongs to it. The "_top" target
// makes the page replace the whole window instead of a frame.
void CSiteMap::BeginPageLink(CDrawingContext& dc, const CPage* page)
{
    const bool localFile = page && page->m_link && page->m_link->m_scheme == CLink::schemeFile;
    const utfstring address = LinkAddress(GetPageUrl(page), localFile);
    const utfstring label = GetPageLabel(page);
    dc.BeginLink(address.c_str(), label.c_str(), LinkAttributes{{L"target", "_top"}});
}

void CSiteMap::EndPageLink(CDrawingContext& dc)
{
    dc.EndLink();
}

// The top map (-1) has no number in its name: with the extension ".htm", -1 gives "map.htm" and 3
// gives "map3.htm".
utfstring CSiteMap::GetSubMapPath(int64_t number, bool absolute) const
{
    OsString name = L"map";
    if (number != -1)
        name += std::to_wstring(number);
    name += g_thePrefs.m_htmlExtension.m_value;
    if (absolute)
    {
        const CSiteMap* top = this;
        while (top->m_parent)
            top = top->m_parent;
        wchar_t folder[4096] = {};
        GetDirectory(top->m_htmlPath.c_str(), folder, 4096);
        // A bare file name has no folder to put in front, so the name stays relative.
        if (top->m_htmlPath.find(L'/') != OsString::npos)
            name = OsString(folder) + name;
    }
    return OsToUtf8(name);
}

// Only opens the link; the caller draws the marker or icon and then calls EndLink. When disabled,
// a click shows the message instead of leading to a map.
void CSiteMap::AddSubMapLink(CDrawingContext& dc, int64_t number, bool enabled)
{
    const utfstring label = FormatString("Link to sub map %ld", static_cast<long>(number));
    const utfstring address =
        enabled
            ? GetSubMapPath(number, false)
            : utfstring("javascript:alert(\"To improve editing performance this link is disabled until the "
                        "Save button is used.\")");
    dc.BeginLink(address.c_str(), label.c_str(), LinkAttributes{});
}

// Puts the icon in the node's top right corner: with a right edge of 200 and an icon 16 wide it
// spans 184 to 200. The link to the top map works in every mode.
void CSiteMap::DrawSubMapIcon(CDrawingContext& dc, bool zoomOut, int64_t number, const RECT& node)
{
    const CDrawBitmap& icon = zoomOut ? CMapIconList::Get().ZoomOutIcon() : CMapIconList::Get().ZoomInIcon();
    int64_t width = 0;
    int64_t height = 0;
    icon.GetSize(width, height);
    const RECT rect{node.right - width, node.top, node.right, node.top + height};
    AddSubMapLink(dc, number, m_mode != kModeNoSubMaps || number == -1);
    dc.DrawImageFlags(icon, rect, 0);
    dc.EndLink();
}

// Measures the text first and then aligns it within the node: 60 wide in a node from 100 to 200,
// it starts at 100 for alignment 0, 120 for 1 and 140 for 2. The same value goes to DrawText as a
// flag, so the text inside the box follows it.
void CSiteMap::DrawPageNotes(CDrawingContext& dc, const CPage* page, const CMapStyle& style, const RECT& node,
                             int alignment)
{
    if (style.noteStyle.m_value == 0 || !page || page->m_notes.empty())
        return;
    const char* notes = page->m_notes.c_str();
    RECT text = node;
    dc.CalcTextRect(notes, text, true);
    const int64_t textWidth = text.right - text.left;
    if (alignment == 1)
    {
        text.left = node.left + (node.right - node.left - textWidth) / 2;
        text.right = text.left + textWidth;
    }
    else if (alignment == 2)
    {
        text.right = node.right;
        text.left = node.right - textWidth;
    }
    const RECT box{text.left - 2, text.top - 2, text.right + 2, text.bottom + 2};
    dc.SelectBrush(0x80FFFF);
    dc.SelectPen(kPenSolid, 1, 0x808080);
    dc.Rectangle(box);
    dc.DrawText(notes, text, alignment | 0x10);
    // Keeps whatever is drawn later off the notes, so anything meant to overlap the box has to be
    // drawn before this call.
    dc.ExcludeClipRect(box);
}

// The folder is that of this map's own file, unlike GetSubMapPath, which goes by the top map.
utfstring CSiteMap::GetNewIconPath(bool absolute) const
{
    wchar_t title[4096] = {};
    GetFileTitle(m_htmlPath.c_str(), title, 4096);
    OsString name = OsString(title) + L"-new.png";
    if (absolute)
    {
        wchar_t folder[4096] = {};
        GetDirectory(m_htmlPath.c_str(), folder, 4096);
        if (m_htmlPath.find(L'/') != OsString::npos)
            name = OsString(folder) + name;
    }
    return OsToUtf8(name);
}

void CSiteMap::RecordTempFile(const OsString& path)
{
    CMapIconList::Get().RecordTempFile(path);
}

// A style can come from a stored map and name a file anywhere. Its template is used only if it
// lies in the template or application data folder, or is the one chosen in the preferences;
// otherwise the refusal is logged and the default is used.
OsString CSiteMap::GetTemplatePath() const
{
    const OsString defaultTemplate = g_thePrefs.m_mapTemplateDir + L"Template.htm";
    if (!m_style)
        return defaultTemplate;
    const OsString chosen = m_style->GetTemplateFile();
    const std::string path = OsToUtf8(chosen);
    if (IsPathInsideFolder(path, OsToUtf8(g_thePrefs.m_mapTemplateDir)) ||
        IsPathInsideFolder(path, OsToUtf8(GetAppDataFolder())) ||
        (g_thePrefs.m_mapStyle && g_thePrefs.m_mapStyle->GetTemplateFile() == chosen))
        return chosen;
    g_theLog.Log(kLogError, "CSiteMap::GetTemplatePath: template %ls is outside the template folders\n",
                 chosen.c_str());
    return defaultTemplate;
}
