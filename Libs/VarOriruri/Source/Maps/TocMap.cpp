/*
 * Flattens the page tree into a list of page and depth pairs, then prints that list as lines of
 * links. Create must run before Save, because Save writes whatever entries the last Create
 * collected and does not walk the tree itself. The depth limit is taken from the constructor's
 * style or from the archive and bounds the collecting, while the depth stored with each entry sets
 * its indent and font size.
 */
#include "Maps/TocMap.h"

#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/PageTree.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/Escaping.h"
#include "Foundation/Text/TextConversion.h"
#include "Maps/MapFailure.h"
#include "Maps/XmlMap.h"
#include "Settings/Prefs.h"

#include <algorithm>
#include <ostream>

// The style has already moved into the base when the limit is set, so it is tested through
// GetStyle and not through the parameter. Without a style the limit stays 0 until Read fills it.
CTocMap::CTocMap(std::unique_ptr<CMapStyle> style)
    : CSiteMap(std::move(style)), m_depthLimit(GetStyle() ? ListMapDepthLimit() : 0)
{
}

void CTocMap::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "CTocMap::Write\n");
    CSiteMap::Write(out);
    // Read must take the values back in this same order, the base record first and then the limit.
    out.WriteLong(static_cast<long>(m_depthLimit));
}

void CTocMap::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CTocMap::Read\n");
    CSiteMap::Read(in);
    m_depthLimit = static_cast<int32_t>(in.ReadLong());
}

void CTocMap::Create()
{
    LoggingFailure("CTocMap::Create failed\n",
                   [&]
                   {
                       // Emptied first, so that a second Create does not list the pages twice.
                       m_entries.clear();
                       Collect(GetRootPage(), 0);
                   });
}

// Pre-order with an explicit stack: a deep tree costs memory, not stack.
void CTocMap::Collect(const CPage* root, int64_t rootDepth)
{
    std::vector<std::pair<const CTreePageStruct*, int64_t>> pending;
    if (root && root->GetTreeNode())
        pending.emplace_back(root->GetTreeNode(), rootDepth);
    while (!pending.empty())
    {
        // Copied by value, since pop_back destroys the element.
        const auto [node, depth] = pending.back();
        pending.pop_back();
        m_entries.emplace_back(node->GetPage(), depth);
        // With a limit of 3, depths 0, 1 and 2 are collected. The root is added before this test,
        // so it is listed even when the limit is 0.
        if (depth + 1 >= m_depthLimit)
            continue;
        // Kept as an index because emplace_back may move the vector's storage and invalidate
        // iterators.
        const size_t firstChild = pending.size();
        for (const CTreePageStruct* child = node->FirstShownChild(); child; child = child->NextShownSibling())
            if (child->GetPage() && child->GetPage()->GetTreeNode())
                pending.emplace_back(child, depth + 1);
        // The last element is popped first, so the children are turned round: A, B, C become C, B,
        // A, and A comes out with its whole branch before B.
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstChild), pending.end());
    }
}

void CTocMap::Save(const OsString* path, uint32_t flags, int depth)
{
    LoggingFailure("CTocMap::Save failed\n",
                   [&]
                   {
                       CSiteMap::Save(path, flags, depth);
                       // Leaves only the lambda; the base save has already been done for saves
                       // without an HTML page.
                       if (!(flags & MapSave::HtmlPage))
                           return;
                       if (flags & MapSave::Temporary)
                           RecordTempFile(GetHtmlPath());
                       OpenHtml(GetHtmlPath());
                       WriteEntries();
                       CloseHtml();
                   });
}

void CTocMap::OpenHtml(const OsString& htmlPath)
{
    const utfstring css = "a { " + OsToUtf8(GetStyle()->GetFontCss()) + " }";
    m_page.Open(GetTemplatePath(), MapPagePath(htmlPath), css);
}

void CTocMap::WriteEntries()
{
    const CMapStyle& style = *GetStyle();
    std::ostream& out = m_page.Out();
    for (const auto& [page, depth] : m_entries)
    {
        // Collect checks children for a page but not the root's node, so an entry can be null.
        if (!page)
            continue;
        // One point smaller per level: a 12 point font gives 12, 11, 10 and 9 for depths 0 to 3,
        // and 8 from depth 4 on.
        int64_t size = style.mapFontPointSize.m_value - depth;
        if (size < 9)
            size = kSmallestFontSize;
        const int scheme = page->m_link ? page->m_link->m_scheme : 0;
        const utfstring address = HtmlEscapeUrl(GetPageUrl(page).c_str(), scheme);
        const utfstring label = EscapeXml(GetPageLabel(page).c_str(), kEscapeXmlUtf8);
        for (int64_t i = 0; i < depth; ++i)
            out << "&nbsp;&nbsp;&nbsp;";
        out << "<a href=\"" << address << "\" style='font-size:" << size << "pt; '>" << label << "</a>";
        if (style.showWhatsNew.m_value != 0 && IsRecentlyModified(*page))
            out << "<img width=" << 25 << " height=" << 16 << " src=\"" << GetNewIconPath(false) << "\">";
        if (!page->m_notes.empty() && style.noteStyle.m_value != 0)
        {
            // The template's font rule covers only links, so the notes span has to carry the font
            // itself.
            out << "<span class='Notes' style='font-size:" << size << "pt; ";
            if (style.mapFontStyle.m_value & CMapStyle::kFontBold)
                out << "font-weight: bold; ";
            if (style.mapFontStyle.m_value & CMapStyle::kFontItalic)
                out << "font-style: italic; ";
            out << "font-family: " << EscapeXml(style.mapFontName.m_value.c_str(), kEscapeXmlUtf8) << ";"
                << "'>" << EscapeXml(page->m_notes.c_str(), kEscapeXmlUtf8) << "</span>";
        }
        out << "<br>\n";
    }
}

void CTocMap::CloseHtml()
{
    m_page.Close();
}

bool IsRecentlyModified(const CPage& page)
{
    const TimeTicks modified = page.m_headers.m_lastModified;
    // A time of 0 is never recent, whatever the cutoff; a time equal to the cutoff is.
    return modified != 0 && modified >= g_thePrefs.GetNewPageCutoff();
}
