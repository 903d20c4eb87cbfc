/*
 * Lays out a page tree as rows of thumbnails receding at 45 degrees and paints them on floor
 * tiles. Redraw runs the whole pass: Layout fills m_nodes and grows the extent, the extent sizes
 * the surface, all positions are shifted to its origin, and Draw paints. Save builds its link
 * areas from the same nodes, so it relies on an earlier layout. The nodes are kept in depth-first
 * order and refer to their parents by index, and the painting loops run backwards so that front
 * pages come after those behind them. The rectangle helpers read m_measures, which Layout must set
 * first.
 */
#include "Maps/IsoMap.h"

#include "Crawl/Page.h"
#include "Crawl/PageTree.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Maps/DrawnMapSupport.h"
#include "Maps/IsoMapStyle.h"
#include "Maps/MapFailure.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"

#include <algorithm>

namespace
{
// Passing false aligns the image's bottom edge with the window's, so a tall map opens at its front
// rows, which PlaceNode puts lowest.
constexpr const char* kScrollScript = "<script type='text/javascript'>if ( document.images[0] "
                                      ")\tdocument.images[0].scrollIntoView(false);</script>\n";

DrawPoint Shifted(DrawPoint point, int64_t dx, int64_t dy)
{
    return DrawPoint{point.x + dx, point.y + dy};
}
} // namespace

// The 1 is the count of numbers that CLevelledMap::Read drops from a stream of schema 1 or lower.
CIsoMap::CIsoMap(std::unique_ptr<CMapStyle> style) : CLevelledMap(std::move(style), "CIsoMap", 1)
{
    if (m_style)
        SetDepthLimits(3, 2, false);
}

// A missing style, or one of another class, makes the cast null, and the shared defaults are used
// instead. They are static so that the returned reference stays valid.
const CIsoMapStyle& CIsoMap::IsoStyle() const
{
    static const CIsoMapStyle defaults;
    const auto* style = dynamic_cast<const CIsoMapStyle*>(m_style.get());
    return style ? *style : defaults;
}

// Thumbnails of 80 by 60 give a pitch of 120, a row pitch of 152 and a base line at 86, or 93 with
// a title style. Those narrower than 60 still get a slot of 100, which leaves room for the label.
CIsoMap::Measures CIsoMap::GetMeasures() const
{
    Measures m;
    m.thumbWidth = g_thePrefs.m_thumbWidth.m_value;
    m.thumbHeight = g_thePrefs.m_thumbHeight.m_value;
    m.width = std::max<int64_t>(m.thumbWidth, 60);
    m.pitch = m.width + 40;
    m.rowPitch = 2 * m.thumbHeight + 32;
    // The lower bound keeps stacked pages moving backwards even when the setting is zero or
    // negative.
    m.spacing = std::clamp<int64_t>(IsoStyle().ColSpacing.m_value, 6, 100);
    m.baseY = m.thumbHeight + (IsoStyle().titleStyle.m_value != 0 ? 33 : 26);
    return m;
}

// The node's rectangle is exactly one pitch wide, so half the difference centres the thumbnail: 20
// pixels on each side for a pitch of 120 and a width of 80.
RECT CIsoMap::GetThumbnailRect(const IsoMapNode& node) const
{
    const int64_t left = node.rect.left + (m_measures.pitch - m_measures.thumbWidth) / 2;
    return RECT{left, node.rect.top, left + m_measures.thumbWidth, node.rect.top + m_measures.thumbHeight};
}

RECT CIsoMap::GetIconRect(const IsoMapNode& node) const
{
    const RECT thumb = GetThumbnailRect(node);
    return RECT{thumb.right, thumb.top, thumb.right + 16, thumb.top + 16};
}

// The gap to the slot is half the slot's width. PlaceNode adds this rectangle to the extent
// whenever DrawNode will use it.
RECT CIsoMap::GetLegendRect(const IsoMapNode& node) const
{
    const int64_t left = node.rect.right + (node.rect.right - node.rect.left) / 2;
    return RECT{left, node.rect.top, left + 220, node.rect.top + 220};
}

RECT CIsoMap::GetWhatsNewRect(const IsoMapNode& node) const
{
    const RECT thumb = GetThumbnailRect(node);
    return RECT{thumb.left - 12, thumb.top - 8, thumb.left + 13, thumb.top + 8};
}

void CIsoMap::Redraw()
{
    LoggingFailure("CIsoMap::Redraw failed\n",
                   [&]
                   {
                       Layout();
                       const RECT extent = GetExtent();
                       CreateSurface(extent.right - extent.left, extent.bottom - extent.top);
                       for (IsoMapNode& node : m_nodes)
                       {
                           // The extent can start at negative coordinates, while the surface
                           // starts at 0. Rectangle, tile and both connector points must move
                           // together; the thumbnail, icon and legend follow because they are
                           // computed from the rectangle.
                           node.rect = OffsetRectBy(node.rect, -extent.left, -extent.top);
                           for (DrawPoint& point : node.tile)
                               point = Shifted(point, -extent.left, -extent.top);
                           node.connectorStart = Shifted(node.connectorStart, -extent.left, -extent.top);
                           node.connectorEnd = Shifted(node.connectorEnd, -extent.left, -extent.top);
                       }
                       if (CDrawingContext* dc = BeginDrawing())
                           Draw(*dc);
                       EndDrawing();
                   });
}

void CIsoMap::Layout()
{
    CPage* root = GetRootPage();
    // The usual limits show levels 0 to 2 and spread only level 1 into columns. When the home page
    // leads to one page, they become 4 and 3, so that page's children spread out instead.
    SetDepthLimits(3, 2, IsHomeSiteHomePage(root) && HomeSiteLinksToOnePage());
    RestartSubMapNumbers();
    ResetExtent();
    m_nodes.clear();
    m_measures = GetMeasures();
    CTreePageStruct* rootNode = root ? root->GetTreeNode() : nullptr;
    if (!rootNode)
        return;
    // PlaceNode uses this count for the depth of every level from 1 on, so it must be set before
    // the tree is laid out.
    m_ancestorCount = CountTreeAncestors(rootNode);
    const int64_t childCount = rootNode->CountShownChildren();
    // The walk goes upwards while the rows count down, so the topmost page gets row 0, the very
    // front. With two ancestors the parent has row 1 and the root row 2.
    int64_t row = m_ancestorCount - 1;
    for (CTreePageStruct* ancestor = rootNode->GetParent(); ancestor; ancestor = ancestor->GetParent(), --row)
    {
        IsoMapNode node;
        node.page = ancestor->GetPage();
        node.level = -1;
        // An ancestor's index points to the page laid out just before it, the one nearer the root;
        // the first gets -1.
        node.parent = static_cast<int64_t>(m_nodes.size()) - 1;
        // The root's child count is passed so that the ancestors line up with the root.
        PlaceNode(node, 0, row, childCount);
        m_nodes.push_back(node);
    }
    LayoutTree(rootNode, -1, 0, m_ancestorCount, 0);
}

void CIsoMap::LayoutTree(CTreePageStruct* treeNode, int64_t parent, int64_t column, int64_t row,
                         int64_t level)
{
    if (!treeNode)
        return;
    IsoMapNode node;
    node.page = treeNode->GetPage();
    node.parent = parent;
    node.level = level;
    if (parent != -1)
        node.visible = m_nodes[static_cast<size_t>(parent)].visible;
    // Numbers are handed out in layout order, and only to level 1.
    if (level == 1 && treeNode->CountShownDescendants() >= 2)
        node.subMap = NextSubMapNumber();
    PlaceNode(node, column, row, treeNode->CountShownChildren());
    // The index is kept rather than a reference, because the recursive calls append to m_nodes and
    // may move its elements.
    const auto index = static_cast<int64_t>(m_nodes.size());
    m_nodes.push_back(node);

    int64_t childColumn = column;
    int64_t childRow = row + 1;
    for (CTreePageStruct* child = treeNode->FirstShownChild(); child; child = child->NextShownSibling())
    {
        if (level + 1 < m_depthLimit)
            LayoutTree(child, index, childColumn, childRow, level + 1);
        // With a switch level of 2, the root's children advance the column and share a row, while
        // a child's own children keep its column and advance the row.
        if (level + 1 < m_rowSwitchLevel)
            ++childColumn;
        else
            ++childRow;
    }
}

// A position is worked out on the floor as t across and d back, then projected: d moves the point
// right by d times the sine and up by d times the cosine. With a pitch of 120, a row pitch of 152
// and no ancestors, column 0 of level 1 has t 0 and d 152, so its slot runs from x -13 to 107 with
// its top at -107.
void CIsoMap::PlaceNode(IsoMapNode& node, int64_t column, int64_t row, int64_t childCount)
{
    const Measures& m = m_measures;
    const int64_t level = node.level;
    // The root and its ancestors stand before the middle of the row of children: with 3 children
    // and a pitch of 120, t is 120, the same as column 1.
    const int64_t t = level <= 0 ? m.pitch * (childCount - 1) / 2 : m.pitch * column;
    int64_t d = 0;
    if (level <= 0)
        d = row * m.rowPitch;
    else if (level == 1)
        d = (m_ancestorCount + 1) * m.rowPitch;
    else
        d = (m_ancestorCount + 2) * m.rowPitch + (row - 2) * m.spacing;
    const int64_t step = level <= 1 ? m.rowPitch : m.spacing;
    const auto sx = [](int64_t depth) { return TruncToPixel(kSin45 * static_cast<double>(depth)); };
    const auto cy = [](int64_t depth) { return TruncToPixel(kCos45 * static_cast<double>(depth)); };

    node.rect = RECT{t - m.pitch + sx(d), -cy(d), t + sx(d), m.baseY - cy(d)};
    // The tile lies around the slot's base line, 5 units of depth to the front and 5 to the back,
    // and stops 10 pixels short of the slot on either side.
    node.tile[0] = DrawPoint{t - m.pitch + sx(d - 5) + 10, m.baseY - cy(d - 5)};
    node.tile[1] = DrawPoint{t + sx(d - 5) - 10, m.baseY - cy(d - 5)};
    node.tile[2] = DrawPoint{t + sx(d + 5) - 10, m.baseY - cy(d + 5)};
    node.tile[3] = DrawPoint{t - m.pitch + sx(d + 5) + 10, m.baseY - cy(d + 5)};
    const int64_t h = (m.width + 30) / 2;
    node.connectorStart = DrawPoint{t - m.pitch + h + sx(d), node.rect.bottom};
    // The end lies one step further back, at the depth where the first row of children stands, so
    // DrawConnectors can turn there towards each child.
    node.connectorEnd = DrawPoint{t - m.pitch + h + sx(d + step), m.baseY - cy(d + step)};

    // Corner 0 is the leftmost and lowest and corner 2 the rightmost and highest, so the two give
    // the whole bounds of the tile.
    ExtendExtent(RECT{node.tile[0].x, node.tile[2].y, node.tile[2].x, node.tile[0].y});
    ExtendExtent(node.rect);
    // What is drawn outside the slot needs its room reserved now, because the surface is sized
    // from the extent. The node's rectangle must already be set.
    if (IsRecentlyModified(node.page))
        ExtendExtent(GetWhatsNewRect(node));
    if (IsHomeSiteHomePage(node.page) && IsoStyle().dataStyle.m_value != 0)
        ExtendExtent(GetLegendRect(node));
}

void CIsoMap::Draw(CDrawingContext& dc)
{
    OnBeginDraw();
    dc.SelectPen(kPenSolid, 1, 0xCCCCCC);
    // The floor is painted completely before the thumbnails: lines first, then the tiles over
    // them, then the pages on top.
    DrawConnectors(dc);
    DrawTilesAndLabels(dc);
    const CIsoMapStyle& style = IsoStyle();
    for (size_t i = m_nodes.size(); i-- > 0;)
    {
        const IsoMapNode& node = m_nodes[i];
        DrawNode(dc, node);
        // The descendants follow their node directly, so the run ends at the first node that is
        // not deeper: with levels 0, 1, 2, 2, 1, the node at index 1 covers indexes 2 and 3. They
        // are cut out only after the node is drawn, so it may overlap its children, but nodes
        // painted later cannot.
        for (size_t j = i + 1; j < m_nodes.size() && m_nodes[j].level > node.level; ++j)
        {
            dc.ExcludeClipRect(GetThumbnailRect(m_nodes[j]));
            if (style.showWhatsNew.m_value != 0)
                dc.ExcludeClipRect(GetWhatsNewRect(m_nodes[j]));
        }
        // Drawing into a bitmap takes long enough to be shown.
        if (!dc.IsVector())
            AppProgress(static_cast<int64_t>(m_nodes.size() - i) * 100 /
                        static_cast<int64_t>(m_nodes.size()));
    }
    OnEndDraw();
}

void CIsoMap::DrawConnectors(CDrawingContext& dc)
{
    if (IsoStyle().shadow.m_value < 0)
        return;
    const DrawColour lineColour = GetShadeColours()[0];
    for (size_t i = m_nodes.size(); i-- > 0;)
    {
        const IsoMapNode& node = m_nodes[i];
        if (!node.visible || node.parent < 0)
            continue;
        const IsoMapNode& parent = m_nodes[static_cast<size_t>(node.parent)];
        dc.SelectPen(kPenSolid, 1, lineColour);
        // The line runs back from the parent to the children's depth and then across to the child.
        // Siblings share the first stretch.
        dc.MoveTo(parent.connectorStart.x, parent.connectorStart.y);
        dc.LineTo(parent.connectorEnd.x, parent.connectorEnd.y);
        dc.LineTo(node.connectorStart.x, node.connectorStart.y);
    }
}

void CIsoMap::DrawTilesAndLabels(CDrawingContext& dc)
{
    const CIsoMapStyle& style = IsoStyle();
    const int64_t lineHeight = dc.MeasureText("M").height;
    // Layers beyond the shade table repeat its darkest colour.
    const int64_t layers = std::min<int64_t>(style.shadow.m_value, 31);
    for (size_t i = m_nodes.size(); i-- > 0;)
    {
        const IsoMapNode& node = m_nodes[i];
        if (!node.visible)
            continue;
        dc.SelectNullPen();
        std::array<DrawPoint, 4> tile = node.tile;
        // A shadow of 0 paints one layer and 31 paints 32. Below 0 the loop does not run, but the
        // label is still drawn. Each layer is drawn smaller than the last, which leaves a stepped
        // edge.
        for (int64_t layer = 0; layer <= layers; ++layer)
        {
            dc.SelectBrush(
                GetShadeColours()[static_cast<size_t>(std::min<int64_t>(layer, kShadeLayers - 1))]);
            dc.Polygon(tile.data(), tile.size());
            tile[0] = Shifted(tile[0], 2, -1);
            tile[1] = Shifted(tile[1], -2, -1);
            tile[2] = Shifted(tile[2], -2, 1);
            tile[3] = Shifted(tile[3], 2, 1);
        }
        dc.SetTextColour(GetMapTextColour(style.mapFontColor.m_value));
        const int64_t height = node.level <= 1 && style.titleStyle.m_value != 0 ? 2 * lineHeight : lineHeight;
        const int64_t top = node.rect.top + m_measures.thumbHeight + 4;
        const RECT label{node.rect.left + 2, top, node.rect.right - 2, top + height};
        // This tests the setting itself and not the clamped spacing. Closer stacks keep their deep
        // labels.
        if (node.level >= 3 && style.ColSpacing.m_value > 19)
            continue;
        DrawTextWithHalo(dc, GetPageLabel(node.page).c_str(), label, kTextCentre);
    }
}

void CIsoMap::DrawNode(CDrawingContext& dc, const IsoMapNode& node)
{
    if (!node.visible || !node.page)
        return;
    const CIsoMapStyle& style = IsoStyle();
    const RECT thumb = GetThumbnailRect(node);
    BeginPageLink(dc, node.page);
    dc.DrawImageFlags(GetPageMapImage(*this, node.page, style.showErrors.m_value != 0), thumb,
                      style.border.m_value);
    EndPageLink(dc);
    dc.SetTextColour(GetMapTextColour(style.mapFontColor.m_value));
    // A sub-map's number takes the icon's place; otherwise only the home page standing before a
    // sub-map's root gets one.
    if (node.subMap != 0)
        DrawSubMapIcon(dc, false, node.subMap, GetIconRect(node));
    else if (node.level == -1 && IsHomeSiteHomePage(node.page))
        DrawSubMapIcon(dc, true, -1, GetIconRect(node));
    // The chart is 30 high, centred on the thumbnail, and begins 13 pixels left of it: a thumbnail
    // of height 60 has its chart from 15 to 45.
    const int64_t chartTop = node.rect.top + (m_measures.thumbHeight - 30) / 2;
    DrawPageData(dc, node.page, style, RECT{thumb.left - 13, chartTop, thumb.left + 27, chartTop + 30}, 255);
    // Without a data style the empty rectangle is never drawn into, because DrawDataLegend returns
    // at once.
    if (IsHomeSiteHomePage(node.page))
        DrawDataLegend(dc, node.page, style, style.dataStyle.m_value != 0 ? GetLegendRect(node) : RECT{});
    if (!node.page->m_notes.empty())
    {
        RECT notes = OffsetRectBy(thumb, 30, 15);
        // The shifted rectangle could run into the next column, so it is cut at the slot's edge.
        notes.right = std::min(notes.right, node.rect.right);
        DrawPageNotes(dc, node.page, style, notes, 0);
    }
}

void CIsoMap::Save(const OsString* path, uint32_t flags, int depth)
{
    LoggingFailure(
        "CIsoMap::Save failed\n",
        [&]
        {
            // The last test must match the home page icon's condition in DrawNode, so that the
            // link lies where the icon was drawn. Page areas reach 2 pixels beyond the thumbnail.
            const auto areas = CollectDrawnMapAreas(
                m_nodes, [this](const IsoMapNode& node) { return InflateRectBy(GetThumbnailRect(node), 2); },
                [this](const IsoMapNode& node) { return GetIconRect(node); },
                [](const IsoMapNode& node) { return node.level == -1 && IsHomeSiteHomePage(node.page); });
            SaveDrawnMap(*this, path, flags, depth, areas, kScrollScript);
        });
}

int64_t CIsoMap::GetSaveWeight() const
{
    return SubMapSaveWeight(m_nodes);
}

// The root and every page below it with two or more shown descendants.
void CIsoMap::PreparePrinting()
{
    CollectPrintPages([](const CTreePageStruct& node) { return node.CountShownDescendants() >= 2; });
}
