/*
 * Lays out the page tree in cells and draws it as linked thumbnails with dotted connectors. Redraw
 * takes the measures from the settings and the style, fills m_nodes with the pages above the root
 * and then the root and its branches, shifts the cells to the origin and draws them. Drawing,
 * saving and the save weight all read m_nodes, so they reflect the last layout. GetPictureRect and
 * GetIconRect serve both the drawing and the areas of the map page, which keeps the two aligned.
 */
#include "Maps/GridMap.h"

#include "Crawl/Page.h"
#include "Crawl/PageTree.h"
#include "Crawl/Web.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Maps/DrawnMapSupport.h"
#include "Maps/GridMapStyle.h"
#include "Maps/MapFailure.h"
#include "Settings/Prefs.h"

#include <algorithm>

CGridMap::CGridMap(std::unique_ptr<CMapStyle> style) : CLevelledMap(std::move(style), "CGridMap", 2)
{
    // Tests the member, because the parameter has already been moved from.
    if (m_style)
        SetDepthLimits(3, 2, false);
}

const CGridMapStyle& CGridMap::GridStyle() const
{
    // Stands in when the map has no style or one of another type, so callers need no null test.
    static const CGridMapStyle defaults;
    const auto* style = dynamic_cast<const CGridMapStyle*>(m_style.get());
    return style ? *style : defaults;
}

RECT CGridMap::GetPictureRect(const GridMapNode& node) const
{
    // A cell 120 wide with a thumbnail 80 wide leaves 20 on either side.
    const int64_t left = node.box.left + (node.box.right - node.box.left - m_thumbWidth) / 2;
    return RECT{left, node.box.top, left + m_thumbWidth, node.box.top + m_thumbHeight};
}

RECT CGridMap::GetIconRect(const GridMapNode& node) const
{
    const RECT picture = GetPictureRect(node);
    return RECT{picture.right, node.box.top, picture.right + 16, node.box.top + 16};
}

void CGridMap::Redraw()
{
    LoggingFailure("CGridMap::Redraw failed\n",
                   [&]
                   {
                       CPage* root = GetRootPage();
                       SetDepthLimits(3, 2, IsHomeSiteHomePage(root) && HomeSiteLinksToOnePage());
                       // Leaves before anything is cleared, so the nodes and the drawing of the
                       // last layout stay.
                       if (!g_theWeb.GetHomeSite() || !root)
                           return;
                       // Numbers, extent and nodes start afresh together, as LayoutNode hands out
                       // sub-map numbers while it adds nodes.
                       RestartSubMapNumbers();
                       ResetExtent();
                       m_nodes.clear();
                       // The measures must be set before the layout, which uses them for cells and
                       // picture rectangles.
                       m_thumbWidth = g_thePrefs.m_thumbWidth.m_value;
                       m_thumbHeight = g_thePrefs.m_thumbHeight.m_value;
                       // The column width is meant for thumbnails up to 60 wide; wider ones add
                       // their excess. With ColWidth 100, a width of 80 gives a pitch of 120, and
                       // a width of 40 gives 100.
                       m_pitch = GridStyle().ColWidth.m_value + std::max<int64_t>(m_thumbWidth, 60) - 60;
                       // Heights below 44 count as 44. A height of 60 gives a row pitch of 106 and
                       // a drop of 48; a height of 30 gives 90 and 32.
                       m_rowPitch = std::max<int64_t>(m_thumbHeight, 44) + 46;
                       m_drop = std::max<int64_t>(m_thumbHeight, 44) - 12;
                       CTreePageStruct* rootNode = root->GetTreeNode();
                       // The number of pages above the root is also the root's column: with two of
                       // them, they take columns 1 and 0 and the root column 2.
                       const int64_t column = LayoutAncestors(rootNode);
                       LayoutNode(rootNode, -1, column, 0, 0);

                       const RECT extent = GetExtent();
                       CreateSurface(extent.right - extent.left, extent.bottom - extent.top);
                       // Moves the extent's top left corner to (0, 0), where the surface begins.
                       // Drawing before this step would be off by the extent's origin.
                       for (GridMapNode& node : m_nodes)
                           node.box = OffsetRectBy(node.box, -extent.left, -extent.top);
                       if (CDrawingContext* dc = BeginDrawing())
                           Draw(*dc);
                       EndDrawing();
                   });
}

void CGridMap::ExtendByNode(const GridMapNode& node)
{
    ExtendExtent(node.box);
    if (IsRecentlyModified(node.page))
    {
        // A recently modified page claims a further 25 by 16 area around the picture's top left
        // corner. It reaches 8 above the cell, so in the top row the extent begins at 2 instead of
        // 10.
        const RECT picture = GetPictureRect(node);
        ExtendExtent(RECT{picture.left - 12, node.box.top - 8, picture.left + 13, node.box.top + 8});
    }
}

int64_t CGridMap::LayoutAncestors(CTreePageStruct* root)
{
    const int64_t count = CountTreeAncestors(root);
    int64_t column = count - 1;
    // Walks upward from the root's parent, so the nearest page is stored first and the column
    // falls to 0 at the top of the tree.
    for (CTreePageStruct* ancestor = root ? root->GetParent() : nullptr; ancestor;
         ancestor = ancestor->GetParent(), --column)
    {
        GridMapNode node;
        node.page = ancestor->GetPage();
        node.depth = -1;
        if (column != 0 && !m_nodes.empty())
        {
            node.parent = static_cast<int64_t>(m_nodes.size()) - 1;
            node.visible = m_nodes.back().visible;
        }
        // Above the root the cell stands the other way round: H wide, P tall.
        const int64_t left = m_pitch * column + 10;
        node.box = RECT{left, 10, left + m_rowPitch, m_pitch + 10};
        ExtendByNode(node);
        m_nodes.push_back(node);
    }
    return count;
}

// Adds the node, then its children recursively, down to the depth limit. The parent is passed as
// an index because m_nodes may reallocate as it grows, which would break a pointer or reference.
void CGridMap::LayoutNode(CTreePageStruct* treeNode, int64_t parent, int64_t column, int64_t row,
                          int64_t depth)
{
    if (!treeNode || !m_style)
        return;
    const int64_t children = treeNode->CountShownChildren();
    const int64_t descendants = treeNode->CountShownDescendants();
    GridMapNode node;
    node.page = treeNode->GetPage();
    node.parent = parent;
    node.depth = depth;
    if (parent != -1)
        node.visible = m_nodes[static_cast<size_t>(parent)].visible;
    // More descendants than children means that at least one child has children itself. Three
    // childless children give 3 and 3, so no sub-map; one child with one child gives 2 and 1, so
    // the node gets a number.
    if (depth == 1 && descendants >= 2 && descendants > children)
        node.subMap = NextSubMapNumber();
    node.box = RECT{m_pitch * column + 10, m_rowPitch * row + 10, m_pitch * column + m_pitch + 10,
                    m_rowPitch * row + m_rowPitch + 10};
    // With row-switch level 2 this lowers the cells from depth 2 on, which leaves room for the
    // connector that comes down from the parent's row.
    if (m_rowSwitchLevel < depth + 1)
        node.box = OffsetRectBy(node.box, 0, m_drop);
    ExtendByNode(node);
    const auto index = static_cast<int64_t>(m_nodes.size());
    // Stored before its children, which read its visible flag through the index.
    m_nodes.push_back(node);

    int64_t childColumn = column + 1;
    int64_t childRow = row;
    for (CTreePageStruct* child = treeNode->FirstShownChild(); child; child = child->NextShownSibling())
    {
        if (depth + 1 < m_depthLimit)
            LayoutNode(child, index, childColumn, childRow, depth + 1);
        // The first child starts in the parent's row, one column to the right. With row-switch
        // level 2, the root's children then go down one row each, while their children go along
        // one column each and stay in that row.
        if (depth + 1 < m_rowSwitchLevel)
            ++childRow;
        else
            ++childColumn;
    }
}

RECT CGridMap::GetLabelRect(const GridMapNode& node, int64_t lineHeight) const
{
    const int64_t labelTop = node.box.top + m_thumbHeight + 4;
    return RECT{node.box.left + 2, labelTop, node.box.right - 2, labelTop + 2 * lineHeight};
}

void CGridMap::Draw(CDrawingContext& dc)
{
    OnBeginDraw();
    // The labels are laid out at once, in the font they are drawn in.
    std::vector<std::pair<utfstring, RECT>> labels;
    const int64_t lineHeight = dc.MeasureText("M").height;
    // DrawNode works out the same label, rectangle and flags again, so a change to them belongs in
    // both places.
    for (const GridMapNode& node : m_nodes)
        if (node.page && node.visible)
            labels.emplace_back(GetPageLabel(node.page), GetLabelRect(node, lineHeight));
    dc.PrepareTexts(labels, kTextCentre);
    labels.clear();
    for (const GridMapNode& node : m_nodes)
        DrawNode(dc, node);
    OnEndDraw();
}

void CGridMap::DrawNode(CDrawingContext& dc, const GridMapNode& node)
{
    if (!node.page || !node.visible)
        return;
    const CGridMapStyle& style = GridStyle();
    const RECT picture = GetPictureRect(node);
    // Shadow, picture and label lie inside the page link; connector, icons, chart, legend and
    // notes are drawn after it has ended.
    BeginPageLink(dc, node.page);
    DrawShadow(dc, picture, 0);
    dc.SelectPen(kPenSolid, 1, 0x999999);
    dc.DrawImageFlags(GetPageMapImage(*this, node.page, style.showErrors.m_value != 0), picture,
                      style.border.m_value);
    const int64_t lineHeight = dc.MeasureText("M").height;
    DrawText(dc, GetPageLabel(node.page).c_str(), GetLabelRect(node, lineHeight), kTextCentre);
    EndPageLink(dc);

    dc.SelectPen(kPenDotted, 1, 0xDDDDDD);
    if (node.parent >= 0)
    {
        const GridMapNode& parent = m_nodes[static_cast<size_t>(node.parent)];
        const int64_t a = GetPictureRect(parent).right + 10;
        const int64_t y = parent.box.top + m_thumbHeight / 2;
        dc.MoveTo(a, y);
        // An elbow for children standing one under the other: out to halfway, up or down to the
        // child's middle, then on to 9 short of its picture.
        if (node.depth < m_rowSwitchLevel)
        {
            const int64_t end = picture.left - 9;
            const int64_t middle = a + (end - a) / 2;
            dc.LineTo(middle, y);
            dc.LineTo(middle, picture.top + m_thumbHeight / 2);
            dc.LineTo(end, picture.top + m_thumbHeight / 2);
        }
        else
        {
            // For children side by side the line runs along the parent's middle and drops to 5
            // above the picture. With a thumbnail height of 60 and a drop of 48, it goes from 30
            // to 43 below the parent's cell top.
            const int64_t centre = picture.left + m_thumbWidth / 2;
            dc.LineTo(centre, y);
            dc.LineTo(centre, picture.top - 5);
        }
    }
    if (node.subMap != 0)
        DrawSubMapIcon(dc, false, node.subMap, GetIconRect(node));
    else if (node.depth == -1 && IsHomeSiteHomePage(node.page))
        DrawSubMapIcon(dc, true, -1, GetIconRect(node));
    // Centres a chart 30 high on the picture: a height of 60 puts it 15 below the top.
    const int64_t chartTop = node.box.top + (m_thumbHeight - 30) / 2;
    DrawPageData(dc, node.page, style, RECT{picture.left - 13, chartTop, picture.left + 27, chartTop + 30},
                 255);
    if (IsHomeSiteHomePage(node.page))
        DrawDataLegend(dc, node.page, style,
                       style.dataStyle.m_value != 0
                           ? RECT{node.box.left, node.box.bottom, node.box.right, node.box.bottom + 200}
                           : RECT{});
    if (!node.page->m_notes.empty())
    {
        RECT notes = OffsetRectBy(picture, 30, 15);
        // Keeps the shifted notes inside the cell. In a cell 100 wide with a picture from 20 to
        // 80, they would end at 110 and are cut to 98.
        notes.right = std::min(notes.right, node.box.right - 2);
        DrawPageNotes(dc, node.page, style, notes, 0);
    }
}

void CGridMap::Save(const OsString* path, uint32_t flags, int depth)
{
    LoggingFailure(
        "CGridMap::Save failed\n",
        [&]
        {
            // Copies what the save needs out of m_nodes. The link area reaches 5 beyond the
            // picture on each side, and the icon area matches the drawn icon.
            const auto areas = CollectDrawnMapAreas(
                m_nodes, [this](const GridMapNode& node) { return InflateRectBy(GetPictureRect(node), 5); },
                [this](const GridMapNode& node) { return GetIconRect(node); },
                [](const GridMapNode& node) { return node.depth == -1 && IsHomeSiteHomePage(node.page); });
            SaveDrawnMap(*this, path, flags, depth, areas, nullptr);
        });
}

int64_t CGridMap::GetSaveWeight() const
{
    // Three nodes with sub-maps give 8, the total against which SaveDrawnMap measures its
    // progress.
    return SubMapSaveWeight(m_nodes);
}

// The root and every page below it that heads a sub-map: two or more shown
// descendants and more descendants than children, while the depth limit
// lets a level be drawn below it.
void CGridMap::PreparePrinting()
{
    // The depth limit is tested out here because CollectPrintPages takes a plain function pointer,
    // so the tests cannot capture the map. A limit of 1 or less lists the root alone.
    if (GetDepthLimit() > 1)
        CollectPrintPages(
            [](const CTreePageStruct& node)
            {
                const int descendants = node.CountShownDescendants();
                return descendants >= 2 && descendants > node.CountShownChildren();
            });
    else
        CollectPrintPages([](const CTreePageStruct&) { return false; });
}
