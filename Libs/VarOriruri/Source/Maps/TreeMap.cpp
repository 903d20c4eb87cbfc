/*
 * Writes the page tree as nested HTML lists whose branches open and close by a script in the page.
 * Save walks the live tree from the root page through WriteNode, which writes each node straight
 * to the output and calls itself for the children. The style rules, the script and the list items
 * work together through the class names "open" and "closed", so a change to either name has to be
 * made in all three. The images come from a treeview folder that is expected beside the page.
 */
#include "Maps/TreeMap.h"

#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/PageTree.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/Escaping.h"
#include "Foundation/Text/TextConversion.h"
#include "Maps/MapFailure.h"
#include "Maps/TreeMapStyle.h"
#include "Maps/XmlMap.h"
#include "Settings/Prefs.h"

#include <ostream>
#include <vector>

namespace
{
// Selector and declarations of the fixed tree rules, in order.
struct CssRule
{
    const char* selector;
    const char* declarations;
};

// The pattern for Fill; its one %s takes the image name, which is the same as the class name.
constexpr const char* kToggleBox =
    "padding: 0;width: 16px;height: 18px;text-decoration: none;background-image: url( treeview/%s.gif );"
    "background-repeat: repeat-y;display: inline-block";
constexpr const char* kJoinBox = "width: 16px;height: 18px;padding: 0;margin: 0;background-image: url( "
                                 "treeview/%s.gif );background-repeat: repeat-y;display: inline-block";

// Replaces the first %s only. A pattern without one makes find return npos, and replace then
// throws std::out_of_range.
std::string Fill(const char* pattern, const char* name)
{
    std::string text = pattern;
    text.replace(text.find("%s"), 2, name);
    return text;
}

std::string TreeCss()
{
    // Order matters where selectors weigh the same, as the later rule wins. A list inside an open
    // item that itself lies in a closed one matches both rules, and the closed rule, coming
    // second, hides it.
    const std::vector<std::pair<std::string, std::string>> rules = {
        {"ul", "list-style-type: none;padding: 0;margin: 0"},
        {"li", "list-style-type: none;padding: 0;margin: 0;vertical-align: text-bottom"},
        {"li.open ul", "display: block"},
        {"li.closed ul", "display: none"},
        {"a img", "border: 0"},
        {"a", "padding-left: 18px;height: 18px"},
        {"a.page",
         "background-image: url( treeview/iedoc.gif );background-repeat: no-repeat;display: inline-block"},
        {"a.open", Fill(kToggleBox, "open")},
        {"a.closed", Fill(kToggleBox, "closed")},
        {"span.space", "width: 16px;height: 18px;display: inline-block"},
        {"span.join1", Fill(kJoinBox, "join1")},
        {"span.join2", Fill(kJoinBox, "join2")},
        {"span.join3", Fill(kJoinBox, "join3")},
        {"ul#root", "padding: 0px;margin: 0px"},
        {"li.open ul", "display: block"},
        {"li.closed ul", "display: none"},
        {"span.accessible", "display: block;overflow: hidden;width: 0;height: 0"},
    };
    std::string css;
    for (const auto& [selector, declarations] : rules)
    {
        css += selector + " { \n";
        size_t start = 0;
        while (start < declarations.size())
        {
            // The last declaration has no semicolon, so find gives npos and the size is used
            // instead. "padding: 0;margin: 0" is cut at 10, then from 11 to 20, and the start of
            // 21 ends the loop. A value holding a semicolon of its own would be cut in two.
            const size_t end = std::min(declarations.find(';', start), declarations.size());
            css += declarations.substr(start, end - start) + ";\n";
            start = end + 1;
        }
        css += "}\n";
    }
    return css;
}

// The function gets the toggle link and flips the class of both the link and its parent, so the
// link has to stay a direct child of the list item. Returning false keeps the browser from
// following the "#" address.
constexpr const char* kToggleScript = "<script type=\"text/javascript\">\n"
                                      "function toggleExpando(object)\n"
                                      "{\n"
                                      "  var parent = object ? object.parentNode : null;\n"
                                      "  if (object && parent && parent.className)\n"
                                      "  {\n"
                                      "    if (parent.className == 'closed')\n"
                                      "    {\n"
                                      "      parent.className = 'open';\n"
                                      "      object.className = 'open';\n"
                                      "    }\n"
                                      "    else\n"
                                      "    {\n"
                                      "      parent.className = 'closed';\n"
                                      "      object.className = 'closed';\n"
                                      "    }\n"
                                      "  }\n"
                                      "  return false;\n"
                                      "}\n"
                                      "</script>\n";

constexpr const char* kSpace = "<span class='space'>&nbsp;</span>";

// The class given here must agree with that of the list item around it, since the script sets both
// to the same name.
std::string Toggle(bool open)
{
    return std::string("<a href='#' onclick='return toggleExpando(this)' class='") +
           (open ? "open" : "closed") +
           "'>&nbsp;<img src='treeview/trans.gif' alt='Toggle branch' width='1' height='1' /></a>";
}

// Whether the node has a next sibling shown in the tree that has a page.
bool HasShownNextSibling(const CTreePageStruct* node)
{
    // A sibling without a page does not count, because WriteNode writes no item for it.
    const CTreePageStruct* next = node->NextShownSibling();
    return next && next->GetPage();
}
} // namespace

// As the base takes the style first, the limit is worked out from GetStyle; the parameter is empty
// by then.
CTreeMap::CTreeMap(std::unique_ptr<CMapStyle> style)
    : CSiteMap(std::move(style)), m_depthLimit(GetStyle() ? ListMapDepthLimit() : 0)
{
}

void CTreeMap::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "CTreeMap::Write\n");
    CSiteMap::Write(out);
    // Follows the base record, and Read relies on that order.
    out.WriteLong(static_cast<long>(m_depthLimit));
}

void CTreeMap::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CTreeMap::Read\n");
    CSiteMap::Read(in);
    m_depthLimit = static_cast<int32_t>(in.ReadLong());
}

int64_t CTreeMap::ExpansionDepth() const
{
    // The cast gives null both for no style and for a style of another class; either way the
    // default depth applies.
    const auto* style = dynamic_cast<const CTreeMapStyle*>(GetStyle());
    return style ? style->expansionDepth.m_value : CTreeMapStyle::kDefaultExpansionDepth;
}

void CTreeMap::Save(const OsString* path, uint32_t flags, int depth)
{
    LoggingFailure("CTreeMap::Save failed\n",
                   [&]
                   {
                       CSiteMap::Save(path, flags, depth);
                       if (flags & MapSave::HtmlPage)
                       {
                           // The page must be open before anything is sent to Out, and is closed
                           // only after the root list has ended.
                           OpenHtml(GetHtmlPath());
                           m_page.Out() << "<ul id='root'>";
                           WriteNode(GetRootPage(), 0);
                           m_page.Out() << "</ul>";
                           CloseHtml();
                       }
                       // Tested apart from the HTML flag, so the graphics can be copied without
                       // writing a page. A Preview save (0x301) lacks the Graphics bit (0x2) and
                       // copies none, while TemporaryFull (0x17F) has it.
                       if (flags & MapSave::Graphics)
                           CopyGraphicsBesidePage(L"treeview", GetHtmlPath());
                   });
}

void CTreeMap::OpenHtml(const OsString& htmlPath)
{
    LoggingFailure("CTocMap::OpenHtml failed\n",
                   [&]
                   {
                       // The font is set on the body, so the whole page inherits it, and the fixed
                       // tree rules follow.
                       const utfstring css =
                           "body { " + OsToUtf8(GetStyle()->GetFontCss()) + " } \n" + TreeCss();
                       m_page.Open(GetTemplatePath(), MapPagePath(htmlPath), css);
                       // Written right after opening, so the script stands before the list whose
                       // toggles call it.
                       m_page.Out() << kToggleScript;
                   });
}

// Writes one item and, inside it, the items of its children in tree order. A page that is null or
// has no tree node writes nothing, which also covers children without a page. The recursion goes
// no deeper than the depth limit allows.
void CTreeMap::WriteNode(const CPage* page, int64_t depth)
{
    const CTreePageStruct* node = page ? page->GetTreeNode() : nullptr;
    if (!node)
        return;
    std::ostream& out = m_page.Out();
    // With an expansion depth of 2, the items at depths 0 and 1 start open and the deeper ones
    // closed.
    const bool open = depth < ExpansionDepth();
    out << (open ? "<li class='open'>" : "<li class='closed'>");

    // Gathered from the parent upwards and then read backwards, so the cells run from the top of
    // the tree at the left to the parent at the right. The walk goes up to the top of the tree,
    // not to the map's root page, so the number of cells can exceed the depth.
    std::vector<const CTreePageStruct*> ancestors;
    for (const CTreePageStruct* up = node->GetParent(); up; up = up->GetParent())
        ancestors.push_back(up);
    // Each ancestor gives one cell: join1 while it still has a sibling to come, otherwise an empty
    // one of the same width, which keeps the columns in line.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
        out << (HasShownNextSibling(*it) ? "<span class='join1'>&nbsp;</span>" : kSpace);

    // Chooses between toggle and join cell here and decides below whether a nested list is
    // written.
    const bool hasChildren = node->FirstShownChild() != nullptr;
    if (depth == 0)
        out << kSpace;
    else if (hasChildren)
        out << Toggle(open);
    else
    {
        const CTreePageStruct* parent = node->GetParent();
        // The last child gets join2; a child with others after it gets join3.
        const bool last = parent && parent->LastShownChild() == node;
        out << (last ? "<span class='join2'>&nbsp;</span>" : "<span class='join3'>&nbsp;</span>");
    }

    // A page without a link is escaped as scheme 0.
    const int scheme = page->m_link ? page->m_link->m_scheme : 0;
    out << "<a href='" << HtmlEscapeUrl(GetPageUrl(page).c_str(), scheme) << "' class='page'>"
        << EscapeXml(GetPageLabel(page).c_str(), kEscapeXmlUtf8) << "</a>";

    if (hasChildren)
    {
        out << "<ul>";
        for (const CTreePageStruct* child = node->FirstShownChild(); child; child = child->NextShownSibling())
            if (depth < m_depthLimit)
                WriteNode(child->GetPage(), depth + 1);
        out << "</ul>";
    }
    // Closed after the nested list, so that the children lie inside this item and the "li.closed
    // ul" rule can hide them.
    out << "</li>\n";
}

void CTreeMap::CloseHtml()
{
    LoggingFailure("CTocMap::CloseHtml failed\n", [&] { m_page.Close(); });
}
