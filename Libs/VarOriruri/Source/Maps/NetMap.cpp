/*
 * Lays out a crawled site as a tree of buttons, draws it and saves it with link areas. Redraw
 * drives the work: it measures the column width, lets AddNode walk the page tree depth first and
 * fill m_nodes, then sizes the surface from the gathered extent and draws the nodes in that order.
 * m_column and m_row are running counters shared by the whole recursion, and a node refers to its
 * parent by its index in m_nodes. Save uses the rectangles that the last Redraw left there.
 */
#include "Maps/NetMap.h"

#include "Crawl/Page.h"
#include "Crawl/PageTree.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Maps/DrawnMapSupport.h"
#include "Maps/MapFailure.h"
#include "Maps/NetMapStyle.h"
#include "Platform/AppHost.h"

#include <algorithm>

namespace
{
constexpr int kLabelFlags = kTextCentre | kTextVCentre | kTextSingleLine;

// An image counts only when it has both content and a resource path; otherwise the map is laid out
// and drawn without it.
bool HasImage(const CDrawBitmap& image)
{
    return !image.IsEmpty() && !image.m_resourcePath.empty();
}

int64_t MiddleX(const RECT& rect)
{
    return rect.left + (rect.right - rect.left) / 2;
}

// What the column width is measured from: the labels of every page.
struct LabelWidths
{
    CNetMap* map = nullptr;
    CDrawingContext* dc = nullptr;
    int64_t count = 0;
    int64_t widest = 0;
    double sum = 0;
};
} // namespace

CNetMap::CNetMap(std::unique_ptr<CMapStyle> style) : CLevelledMap(std::move(style), "CNetMap", 0)
{
    if (!m_style)
        return;
    SetDepthLimits(13, 2, HomeSiteLinksToOnePage());
}

CNetMap::~CNetMap() = default;

// Gives null when there is no style or it is of another class. Redraw tests for that before it
// calls the methods that dereference the result.
CNetMapStyle* CNetMap::NetStyle() const
{
    return dynamic_cast<CNetMapStyle*>(m_style.get());
}

void CNetMap::Create()
{
    LoggingFailure("CNetMap::Create failed\n", [&] { Redraw(); });
}

void CNetMap::Redraw()
{
    LoggingFailure("CNetMap::Redraw failed\n",
                   [&]
                   {
                       CNetMapStyle* style = NetStyle();
                       if (!style)
                           return;
                       // The images come before the layout because AddNode takes the size of the
                       // root's slot from the logo.
                       m_images = std::make_unique<CNetRes>(*style);
                       ResetExtent();
                       m_nodes.clear();
                       // The counters restart together with the node list; a leftover column would
                       // push the whole map to the right.
                       m_column = 0;
                       m_row = 0;
                       if (const CSite* site = g_theWeb.GetHomeSite())
                       {
                           // Must run before AddNode, which builds its rectangles from the column
                           // width.
                           MeasureColumnWidth();
                           CPage* home = site->GetHomePage();
                           AddNode(home ? home->GetTreeNode() : nullptr, -1, 0);
                       }
                       const RECT extent = GetExtent();
                       CreateSurface(extent.right - extent.left, extent.bottom - extent.top);
                       for (NetMapNode& node : m_nodes)
                       {
                           // The layout can begin left of zero: with no first-row columns, a logo
                           // 200 wide gets x = -100 and a slot starting at -90. Subtracting the
                           // extent's corner moves the nodes onto the surface just created.
                           node.cell = OffsetRectBy(node.cell, -extent.left, -extent.top);
                           node.button = OffsetRectBy(node.button, -extent.left, -extent.top);
                       }
                       if (CDrawingContext* dc = BeginDrawing())
                           Draw(*dc);
                       EndDrawing();
                   });
}

// Stores the column width in the style, where AddNode picks it up. A surface of 10 by 10 is enough
// because text is only measured on it, and it is released before Redraw creates the real one.
void CNetMap::MeasureColumnWidth()
{
    CreateSurface(10, 10);
    LabelWidths widths;
    widths.map = this;
    widths.dc = BeginDrawing();
    if (widths.dc)
        g_theWeb.ForEachPage(
            [](CPage* page, void* data)
            {
                auto& w = *static_cast<LabelWidths*>(data);
                const int64_t width = w.dc->MeasureText(w.map->GetPageLabel(page).c_str()).width;
                ++w.count;
                w.widest = std::max(w.widest, width);
                w.sum += static_cast<double>(width);
            },
            &widths);
    // Up to 10 labels, the widest decides; beyond that it is 90 percent of the mean, so a single
    // long label does not stretch every column. 20 labels with a sum of 4000 give 180. Without
    // pages or a drawing context the width is 0, which the clamp raises to 100.
    const int64_t width = widths.count <= 10
                              ? widths.widest
                              : TruncToPixel(widths.sum * 0.9 / static_cast<double>(widths.count));
    NetStyle()->ColWidth.m_value = std::clamp<int64_t>(width, 100, 280);
    EndDrawing();
    ReleaseSurface();
}

// Places one page and then its subtree. Each branch appends the node and counts its row before
// visiting the children, because they look up their parent by index and take their position from
// the nodes and rows already there. The level picks the kind: 0 is the logo, up to f + 1 the first
// row, up to m_rowSwitchLevel the second level, and anything deeper a list entry.
void CNetMap::AddNode(CTreePageStruct* treeNode, int64_t parent, int64_t level)
{
    if (!treeNode)
        return;
    const CNetMapStyle& style = *NetStyle();
    const int64_t cw = style.ColWidth.m_value;
    // When the home page leads to a single page, f is 1: that page gets a line of its own and the
    // row of columns moves one level down.
    const int64_t f = HomeSiteLinksToOnePage() ? 1 : 0;
    const auto index = static_cast<int64_t>(m_nodes.size());
    NetMapNode node;
    node.page = treeNode->GetPage();
    node.parent = parent;
    node.level = level;
    node.column = m_column;
    node.row = m_row;
    // A node below an invisible parent is invisible too.
    if (parent != -1)
        node.visible = m_nodes[static_cast<size_t>(parent)].visible;
    const auto addChildren = [&]
    {
        // Levels count from 0, so a limit of 13 lets in levels 0 to 12.
        if (level + 1 >= std::min(m_depthLimit, kMaxDrawnTreeDepth))
            return;
        for (CTreePageStruct* child = treeNode->FirstShownChild(); child; child = child->NextShownSibling())
            AddNode(child, index, level + 1);
    };

    if (level == 0)
    {
        node.kind = kNetLogo;
        CTreePageStruct* fork = treeNode->SkipSingleChildChain();
        const int64_t k = fork ? fork->CountShownChildren() : 0;
        int64_t logoWidth = cw;
        int64_t bottom = 100;
        if (m_images && HasImage(m_images->m_logo))
        {
            int64_t height = 0;
            m_images->m_logo.GetSize(logoWidth, height);
            bottom = height + 10;
        }
        // Centres the logo over the k columns. With cw 100, k 5 and a logo 200 wide, x is 150 and
        // the logo spans 160 to 360; its middle, 260, is also that of the columns, which span 10
        // to 510.
        const int64_t x = (cw * k - logoWidth) / 2;
        node.cell = RECT{x + 10, 10, x + logoWidth + 10, bottom};
        node.button = node.cell;
        m_nodes.push_back(node);
        ++m_row;
        // The first row: columns one to k right of the root's column.
        for (int64_t j = 1; j <= k; ++j)
        {
            const int64_t g = (m_column + j) * cw;
            const int64_t y = (m_row - 1) * 70;
            ExtendExtent(RECT{g + 10, y + 100, g + cw + 10, y + 170});
            ExtendExtent(RECT{g + 25, y + 100, g + cw - 5, y + 150});
        }
        addChildren();
    }
    else if (level <= f + 1)
    {
        node.kind = kNetFirstRow;
        int64_t x = m_column * cw;
        int64_t step = 70;
        if (level == f)
        {
            // Centres the single page over its children's columns: 5 children at cw 100 give x =
            // 200 and a slot from 210 to 310.
            x = cw * (treeNode->CountShownChildren() - 1) / 2;
            step = 80;
        }
        // Directly below the logo m_row is 1 and the slot runs from 100 to 170. Below a single
        // linked page it is 2, so the slot starts at 170.
        const int64_t y0 = (m_row - 1) * step;
        node.cell = RECT{x + 10, y0 + 100, x + cw + 10, y0 + 170};
        node.button = RECT{x + 25, y0 + 100, x + cw - 5, y0 + 150};
        m_nodes.push_back(node);
        ++m_row;
        addChildren();
        if (level == f + 1)
        {
            // Reached once the whole subtree is placed. The next page of this row gets a new
            // column, and m_row returns to the value this page started with.
            ++m_column;
            m_row = level;
        }
    }
    else if (level <= m_rowSwitchLevel)
    {
        node.kind = kNetSecondLevel;
        const int64_t x0 = m_column * cw;
        // The last node added, not the parent, sets the height, so the button lands below
        // everything listed under the previous sibling. If that node was deeper, 10 more separates
        // the groups. The reference must not be used after push_back, which may move the nodes.
        const NetMapNode& before = m_nodes.back();
        int64_t y = before.cell.bottom;
        if (y == 0 && parent >= 0)
            y = m_nodes[static_cast<size_t>(parent)].cell.bottom;
        if (before.level > level)
            y += 10;
        node.cell = RECT{x0 + 10, y, x0 + cw + 10, y + 30};
        node.button = RECT{x0 + 22, y, x0 + cw - 3, y + 25};
        m_nodes.push_back(node);
        ++m_row;
        addChildren();
    }
    else
    {
        node.kind = kNetListEntry;
        const int64_t x0 = m_column * cw;
        const NetMapNode& up = m_nodes[static_cast<size_t>(parent)];
        // All nodes added since the parent are list entries 20 high, so the rows counted since
        // then give the offset: 0 for the first child, 40 for a child with two entries before it.
        const int64_t y4 = up.cell.bottom + 20 * (m_row - up.row - 1);
        node.cell = RECT{x0 + 10, y4, x0 + cw + 10, y4 + 20};
        node.button = RECT{x0 + 22, y4, x0 + cw - 3, y4 + 15};
        m_nodes.push_back(node);
        ++m_row;
        addChildren();
    }

    // Looked up again by index, since the recursion may have moved the vector's storage and this
    // node need not be the last one any more.
    const NetMapNode& added = m_nodes[static_cast<size_t>(index)];
    ExtendExtent(added.cell);
    ExtendExtent(added.button);
    // A recently modified page takes up room beyond its button, 9 to the right and 5 above the
    // upper right corner.
    if (IsRecentlyModified(added.page))
        ExtendExtent(RECT{added.button.right - 16, added.button.top - 5, added.button.right + 9,
                          added.button.top + 11});
}

// Divides both sides by the larger of the two whole quotients, which keeps the proportions: 320 by
// 60 gives 4 and 2, so the result is 80 by 15.
void CNetMap::FitIcon(int64_t& width, int64_t& height)
{
    if (width <= 80 && height <= 30)
        return;
    const int64_t divisor = std::max<int64_t>(1, std::max(width / 80, height / 30));
    width /= divisor;
    height /= divisor;
}

// The basic size is as high as the button and 4 to 3 in shape, or square for data style 3: a
// button 25 high gives 33 by 25, or 25 by 25. The node's kind and the data style then choose the
// place.
RECT CNetMap::GetChartRect(const NetMapNode& node) const
{
    const RECT& b = node.button;
    const int64_t h = b.bottom - b.top;
    const int64_t bw = b.right - b.left;
    const int64_t d = h * 40 / 30;
    const int64_t dataStyle = m_style ? m_style->dataStyle.m_value : 0;
    const int64_t width = dataStyle == 3 ? std::min(h, d) : d;
    const int64_t height = dataStyle == 3 ? std::min(h, d) : h;
    if (node.kind == kNetLogo)
    {
        const int64_t left = b.right + width / 2;
        const int64_t top = b.top + (h - height) / 2;
        return RECT{left, top, left + width, top + height};
    }
    if (node.kind == kNetFirstRow)
    {
        // Centred in a space as wide as the button, directly to its right.
        if (dataStyle == 2)
            return RECT{b.right + (bw - width) / 2, b.top, b.right + (bw - width) / 2 + width,
                        b.top + height};
        // Here the box lies on the button and has a fixed size. For a button 50 high it starts (50
        // - 43) / 2 = 3 below the top.
        const int64_t boxWidth = dataStyle == 3 ? 30 : 40;
        const int64_t left = b.left + (bw - boxWidth) / 2;
        const int64_t top = b.top + (h - 43) / 2;
        return RECT{left, top, left + boxWidth, top + 30};
    }
    if (dataStyle == 2)
        return RECT{b.right, b.top, b.right + width, b.top + height};
    // Covers the right end of the button and sticks out 10 beyond it.
    const int64_t left = b.right - width + 10;
    const int64_t top = b.top + (h - height) / 2;
    return RECT{left, top, left + width, top + height};
}

void CNetMap::Draw(CDrawingContext& dc)
{
    OnBeginDraw();
    dc.SelectBrush(0x000000);
    const auto count = static_cast<int64_t>(m_nodes.size());
    for (int64_t i = 0; i < count; ++i)
    {
        DrawNode(dc, m_nodes[static_cast<size_t>(i)]);
        AppProgress((i + 1) * 100 / count);
    }
    OnEndDraw();
}

// The page link encloses only the logo or button; it is closed before the connector, chart, legend
// and notes are drawn.
void CNetMap::DrawNode(CDrawingContext& dc, const NetMapNode& node)
{
    if (!node.page || !node.visible)
        return;
    const CNetMapStyle& style = *NetStyle();
    const RECT& button = node.button;
    BeginPageLink(dc, node.page);
    if (node.kind == kNetLogo)
    {
        if (m_images && HasImage(m_images->m_logo))
            dc.DrawImage(m_images->m_logo, button);
    }
    else
    {
        const int64_t paletteIndex = node.kind == kNetFirstRow      ? style.ColorRow1.m_value
                                     : node.kind == kNetSecondLevel ? style.ColorRow2.m_value
                                                                    : style.ColorRowN.m_value;
        const PaletteColours& palette = GetPaletteColours(static_cast<int>(paletteIndex));
        dc.FillRect(button, palette[1]);
        dc.FrameRect(button, palette[2]);
        RECT label = button;
        if (node.kind != kNetListEntry)
        {
            label.left += 3;
            label.right -= 3;
        }
        if (node.kind == kNetFirstRow && m_images && HasImage(m_images->m_icon))
        {
            int64_t width = 0;
            int64_t height = 0;
            m_images->m_icon.GetSize(width, height);
            FitIcon(width, height);
            const int64_t left = button.left + (button.right - button.left - width) / 2;
            dc.DrawImage(m_images->m_icon, RECT{left, button.top + 8, left + width, button.top + height + 8});
            // The label gets what is left under the icon: with an icon 30 high on a button 50
            // high, the strip from 38 to 50.
            label.top = button.top + height + 8;
        }
        // A value whose low 32 bits are all set means no font colour of its own, and the palette's
        // text colour is used. The mask also catches that value held as a positive 64-bit number,
        // which does not equal -1.
        const int64_t colour = style.mapFontColor.m_value;
        dc.SetTextColour(colour == -1 || (colour & 0xFFFFFFFF) == 0xFFFFFFFF
                             ? palette[3]
                             : static_cast<DrawColour>(colour));
        DrawText(dc, GetPageLabel(node.page).c_str(), label, kLabelFlags);
    }
    EndPageLink(dc);
    DrawConnector(dc, node);
    const RECT chart = GetChartRect(node);
    DrawPageData(dc, node.page, style, chart, 255);
    if (IsHomeSiteHomePage(node.page))
    {
        // The legend starts a third of the chart's width to the right of the home page's chart;
        // data style 0 passes an empty rectangle instead.
        const int64_t a = chart.right + (chart.right - chart.left) / 3;
        DrawDataLegend(dc, node.page, style,
                       style.dataStyle.m_value != 0 ? RECT{a, node.cell.top, a + 300, node.cell.bottom}
                                                    : RECT{});
    }
    if (!node.page->m_notes.empty())
        DrawPageNotes(dc, node.page, style,
                      RECT{button.right - (button.right - button.left) / 2, node.cell.top, node.cell.right,
                           node.cell.bottom},
                      0);
}

void CNetMap::DrawConnector(CDrawingContext& dc, const NetMapNode& node)
{
    if (node.parent < 0)
        return;
    const RECT& up = m_nodes[static_cast<size_t>(node.parent)].button;
    const RECT& button = node.button;
    const int64_t px = MiddleX(up);
    const int64_t pb = up.bottom;
    const int64_t mx = MiddleX(button);
    const auto lineTo = [&](int64_t x, int64_t y)
    {
        dc.SelectPen(kPenDashed, 1, GetShadeColour(6, 1));
        dc.LineTo(x, y);
    };
    if (node.kind == kNetFirstRow)
    {
        // The bend lies half way between the two ends: from a parent ending at 60 to a button
        // starting at 100, the line runs from 64 to 96 and turns at 80.
        const int64_t ym = (pb + 4) + ((button.top - 4) - (pb + 4)) / 2;
        dc.MoveTo(px, pb + 4);
        lineTo(px, ym);
        lineTo(mx, ym);
        lineTo(mx, button.top - 4);
    }
    else if (node.kind == kNetSecondLevel)
    {
        const int64_t my = button.top + (button.bottom - button.top) / 2;
        // Siblings share the parent's end and the vertical at 12 left of their buttons, so their
        // elbows overlap into one trunk with a branch to each button.
        dc.MoveTo(px, pb + 4);
        lineTo(px, pb + 14);
        lineTo(button.left - 12, pb + 14);
        lineTo(button.left - 12, my);
        lineTo(button.left - 2, my);
    }
    else if (node.kind == kNetListEntry)
    {
        // Buttons at this depth end 5 above the next slot, and this short line bridges that gap.
        dc.MoveTo(mx, button.top - 5);
        dc.LineTo(mx, button.top);
    }
}

void CNetMap::Save(const OsString* path, uint32_t flags, int depth)
{
    LoggingFailure("CNetMap::Save failed\n",
                   [&]
                   {
                       AppSetProgressRange(0, 30);
                       CSiteMap::Save(path, flags, depth);
                       AppSetProgressRange(30, 90);
                       if (flags & MapSave::HtmlPage)
                       {
                           OpenHtml(GetHtmlPath(), flags);
                           const auto count = static_cast<int64_t>(m_nodes.size());
                           for (int64_t i = 0; i < count; ++i)
                           {
                               const NetMapNode& node = m_nodes[static_cast<size_t>(i)];
                               // The link area reaches 2 beyond the button on each side, except
                               // for the logo; nodes without a page get none.
                               if (node.page)
                                   AddLink(node.page,
                                           node.level > 0 ? InflateRectBy(node.button, 2) : node.button);
                               AppProgress((i + 1) * 100 / count);
                           }
                           CloseHtml(nullptr);
                       }
                       AppSetProgressRange(90, 100);
                       if (flags & MapSave::Graphics)
                           SaveSvg(GetHtmlPath(), flags);
                       AppProgress(100);
                   });
}

// The whole map on one sheet.
void CNetMap::PreparePrinting()
{
    CollectPrintPages([](const CTreePageStruct&) { return false; });
}
