/*
 * Lays out a page tree as rings, draws it and saves it with its clickable areas. Redraw prepares
 * the text levels, lets LayoutNode walk the tree from the root at (0, 0), sizes the surface from
 * the extent gathered on the way, shifts the boxes onto it and draws. The shared result is
 * m_nodes: drawing, saving and the save weight all work from the nodes of the last Redraw. Nodes
 * refer to their parents by index, so the order of the list must not change after the layout.
 */
#include "Maps/CloudMap.h"

#include "Crawl/Page.h"
#include "Crawl/PageTree.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Maps/CloudMapStyle.h"
#include "Maps/DrawnMapSupport.h"
#include "Maps/MapFailure.h"
#include "Settings/Prefs.h"

#include <algorithm>
#include <cmath>

namespace
{
// Pi, two pi and pi / 7 to ten digits, as the layout has always used them.
constexpr double kPi = 3.1415926535;
constexpr double kTwoPi = 6.283185307;
// With y growing downwards, this start angle puts the first child to the lower right of its
// parent; the others follow from there.
constexpr double kFirstAngle = 0.4487989505;

// Narrow thumbnails count as 60 wide: 50 gives 100, and 120 gives 160.
int64_t ColumnWidthOf(int64_t thumbWidth)
{
    return std::max<int64_t>(thumbWidth, 60) + 40;
}

int64_t BoxSideOf(int64_t thumbHeight)
{
    return std::max<int64_t>(thumbHeight, 44) + 46;
}
} // namespace

CCloudMap::CCloudMap(std::unique_ptr<CMapStyle> style) : CImageMap(std::move(style))
{
    if (m_style)
        m_depthLimit = HomeSiteLinksToOnePage() ? 14 : 13;
}

void CCloudMap::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CCloudMap::Read\n");
    CSiteMap::Read(in);
    // The depth limit follows the base class's data, in the same place where Write puts it.
    m_depthLimit = static_cast<int32_t>(in.ReadLong());
}

void CCloudMap::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "CCloudMap::Write\n");
    CSiteMap::Write(out);
    out.WriteLong(static_cast<long>(m_depthLimit));
}

// Integer division: depth 3 gives 33, and a depth above 100 gives 0.
int64_t CCloudMap::ScaleOf(int64_t depth)
{
    return depth == 0 ? 110 : 100 / depth;
}

void CCloudMap::BuildLevels()
{
    m_levels.clear();
    if (!m_style)
        return;
    CFontRecord record;
    m_style->GetFontRecord(record);
    const int64_t colour = GetMapTextColour(m_style->mapFontColor.m_value);
    for (int i = 0; i < kLevelCount; ++i)
    {
        CloudMapLevel& level = m_levels.emplace_back();
        level.scale = ScaleOf(i);
        CFontRecord scaled = record;
        scaled.height = record.height * level.scale / 100;
        level.font.emplace(scaled);
        DrawColour faded = 0;
        for (int shift = 0; shift <= 16; shift += 8)
        {
            int64_t channel = (colour >> shift) & 0xFF;
            // Moves the channel towards white by the missing share of the scale. At depth 2 the
            // scale is 50, so a channel of 0 becomes 127. The root's scale of 110 must stay out,
            // or its colour would darken.
            if (level.scale < 100)
                channel += ((255 - channel) * (100 - level.scale) / 4) / 25;
            faded |= static_cast<DrawColour>(channel) << shift;
        }
        level.textColour = faded;
        // A negative font height makes this positive: a height of -12 becomes -13 for the root and
        // gives 39, at depth 2 it becomes -6 and gives 12.
        level.labelHeight = (i == 0 ? -3 : -2) * scaled.height;
    }
}

void CCloudMap::Create()
{
    BuildLevels();
    Redraw();
}

void CCloudMap::Redraw()
{
    LoggingFailure("CCloudMap::Redraw failed\n",
                   [&]
                   {
                       BuildLevels();
                       RestartSubMapNumbers();
                       m_nodes.clear();
                       ResetExtent();
                       // The sizes are held in members so that drawing and saving measure
                       // thumbnails just as this layout did, even if the preferences change later.
                       m_thumbWidth = g_thePrefs.m_thumbWidth.m_value;
                       m_thumbHeight = g_thePrefs.m_thumbHeight.m_value;
                       if (CPage* root = GetRootPage())
                           LayoutNode(root->GetTreeNode(), 0, 0, std::nullopt, 0, -1);
                       const RECT extent = GetExtent();
                       CreateSurface(extent.right - extent.left, extent.bottom - extent.top);
                       // Boxes left of or above the root have negative coordinates until now. With
                       // an extent starting at -300, a box at -280 moves to 20.
                       for (CloudMapNode& node : m_nodes)
                           node.box = OffsetRectBy(node.box, -extent.left, -extent.top);
                       if (CDrawingContext* dc = BeginDrawing())
                           Draw(*dc);
                       EndDrawing();
                   });
}

// Gives an index and not a reference, because the vector may move its elements while LayoutNode
// recurses.
size_t CCloudMap::AddNode()
{
    m_nodes.emplace_back();
    return m_nodes.size() - 1;
}

// Adds the node before its children, so a parent's index is lower than theirs. An empty radius
// marks the root, which works out its own ring; deeper nodes get theirs from the parent.
void CCloudMap::LayoutNode(CTreePageStruct* treeNode, int64_t x, int64_t y, std::optional<int64_t> radius,
                           int64_t depth, int64_t parent)
{
    const auto* style = dynamic_cast<const CCloudMapStyle*>(m_style.get());
    if (!treeNode || !m_style)
        return;
    const int64_t n = treeNode->CountShownChildren();
    const size_t index = AddNode();
    m_nodes[index].page = treeNode->GetPage();
    m_nodes[index].parent = parent;
    m_nodes[index].depth = depth;
    int64_t r = 0;
    if (radius)
        r = *radius;
    else
    {
        r = style ? style->ColSpacing.m_value : 140;
        // The root's ring grows from the ninth child on: with a base of 140, 9 children give 145
        // and 20 give 200.
        if (n >= 9)
            r += 5 * n - 40;
    }
    // The depth limit decides only about sub-maps here; the layout itself goes on below it.
    if (depth == 1 && n > 0 && depth + 1 < m_depthLimit)
        m_nodes[index].subMap = NextSubMapNumber();
    // Page, depth and subMap must be set by now: PlaceNode scales by the depth and makes room for
    // the icon and the mark of a recent change.
    PlaceNode(m_nodes[index], x, y);

    // This is half the distance between neighbours on the ring, a cap that keeps their own rings
    // apart. For 12 children at radius 160 it is about 41, less than the third, 53, so 41 is used.
    const int64_t h =
        n > 0 ? TruncToPixel(std::sin(kPi / static_cast<double>(n)) * static_cast<double>(r)) : 0;
    const int64_t childRadius = std::min(r / 3, h);
    int64_t l = 0;
    // The bound on the depth also ends the recursion.
    for (CTreePageStruct* child = depth + 1 < kMaxDrawnTreeDepth ? treeNode->FirstShownChild() : nullptr;
         child; child = child->NextShownSibling(), ++l)
    {
        const double angle = static_cast<double>(l) * kTwoPi / static_cast<double>(n) + kFirstAngle;
        // Above 16 children the ring splits in two to gain room: with r = 200, even children sit
        // at 120 and odd ones at 160.
        const int64_t distance = n <= 16 ? r : ((l % 2) + 3) * r / 5;
        LayoutNode(child, x + TruncToPixel(std::sin(angle) * static_cast<double>(distance)),
                   y + TruncToPixel(std::cos(angle) * static_cast<double>(distance)), childRadius, depth + 1,
                   static_cast<int64_t>(index));
    }
}

void CCloudMap::PlaceNode(CloudMapNode& node, int64_t x, int64_t y)
{
    const int64_t scale = ScaleOf(node.depth);
    // Dividing by 200 applies the percentage and halves in one step. For the root and a thumbnail
    // height of 80, top lies 44 above y, which puts the middle of the 88 high picture on y.
    const int64_t left = x - scale * ColumnWidthOf(m_thumbWidth) / 200;
    const int64_t top = y - scale * m_thumbHeight / 200;
    const int64_t side = scale * BoxSideOf(m_thumbHeight) / 100;
    node.box = RECT{left, top, left + side, top + side};
    ExtendExtent(InflateRectBy(node.box, 20));
    if (node.subMap != 0)
        ExtendExtent(GetIconRect(node));
    if (node.depth <= 1 && IsRecentlyModified(node.page))
    {
        const int64_t x0 = GetThumbnailRect(node).left;
        ExtendExtent(RECT{x0 - 8, top - 5, x0 + 17, top + 11});
    }
}

// Derived from the box alone, so it serves both during the layout and after Redraw has shifted the
// boxes.
RECT CCloudMap::GetThumbnailRect(const CloudMapNode& node) const
{
    const int64_t scale = ScaleOf(node.depth);
    const int64_t width = scale * m_thumbWidth / 100;
    const int64_t height = scale * m_thumbHeight / 100;
    const int64_t x0 = (node.box.right - width + node.box.left) / 2;
    return RECT{x0, node.box.top, x0 + width, node.box.top + height};
}

// The icon keeps its 16 pixels at every depth and may stick out of the box, which is why PlaceNode
// extends the extent for it.
RECT CCloudMap::GetIconRect(const CloudMapNode& node) const
{
    const RECT thumb = GetThumbnailRect(node);
    return RECT{thumb.right, node.box.top, thumb.right + 16, node.box.top + 16};
}

DrawPoint CCloudMap::ThumbnailCentre(const CloudMapNode& node) const
{
    const RECT thumb = GetThumbnailRect(node);
    return DrawPoint{thumb.left + (thumb.right - thumb.left) / 2, thumb.top + (thumb.bottom - thumb.top) / 2};
}

void CCloudMap::Draw(CDrawingContext& dc)
{
    OnBeginDraw();
    dc.SelectPen(kPenDashed, 1, GetDefaultLineColour());
    // Backwards, so that children come first and the root ends up on top of the lines and pages
    // around it.
    for (size_t i = m_nodes.size(); i-- > 0;)
        DrawNode(dc, m_nodes[i]);
    OnEndDraw();
}

void CCloudMap::DrawNode(CDrawingContext& dc, const CloudMapNode& node)
{
    if (!node.page || !m_style)
        return;
    const CMapStyle& style = *m_style;
    const int64_t d = node.depth;
    // Halves with each level: 255 down to depth 1, 127 at depth 2, 63 at depth 3. The test for 9
    // keeps the shift small.
    const int alpha = d < 2 ? 255 : (d - 1 >= 9 ? 0 : 255 >> (d - 1));
    const RECT thumb = GetThumbnailRect(node);
    if (node.parent >= 0)
    {
        // The line runs between centres. Its ends are painted over by this node's picture next and
        // by the parent's later.
        const DrawPoint from = ThumbnailCentre(m_nodes[static_cast<size_t>(node.parent)]);
        const DrawPoint to = ThumbnailCentre(node);
        dc.MoveTo(from.x, from.y);
        dc.LineTo(to.x, to.y);
    }
    BeginPageLink(dc, node.page);
    if (d <= 2)
        dc.DrawImageAlpha(GetPageMapImage(*this, node.page, style.showErrors.m_value != 0), thumb, 1, alpha);
    else
    {
        dc.FillRect(thumb, GetDefaultBackColour());
        dc.FrameRect(thumb, GetDefaultLineColour());
    }
    if (d < static_cast<int64_t>(m_levels.size()))
    {
        const CloudMapLevel& level = m_levels[static_cast<size_t>(d)];
        dc.SetTextColour(level.textColour);
        if (level.font)
            dc.SelectFont(*level.font);
        const int64_t top = node.box.top + (thumb.bottom - thumb.top) + 6;
        DrawTextWithHalo(dc, GetPageLabel(node.page).c_str(),
                         RECT{node.box.left + 2, top, node.box.right - 2, top + 2 * level.labelHeight},
                         kTextCentre);
    }
    EndPageLink(dc);
    // The root never has a sub-map number, so its icon place is free for the other icon when this
    // map has a parent.
    if (node.subMap != 0)
        DrawSubMapIcon(dc, false, node.subMap, GetIconRect(node));
    else if (node.parent == -1 && GetParent())
        DrawSubMapIcon(dc, true, -1, GetIconRect(node));

    // The root counts as depth 1 to avoid a division by zero. The chart shrinks with depth: 40 by
    // 30 at first, 13 by 10 at depth 3.
    const int64_t m = std::max<int64_t>(d, 1);
    const int64_t chartWidth = m > 40 ? 0 : 40 / m;
    const int64_t chartHeight = m > 30 ? 0 : 30 / m;
    const int64_t chartLeft = thumb.left - chartWidth / 3;
    const int64_t chartTop = node.box.top + ((thumb.bottom - thumb.top) - chartHeight) / 2;
    DrawPageData(dc, node.page, style,
                 RECT{chartLeft, chartTop, chartLeft + chartWidth, chartTop + chartHeight}, alpha);
    if (IsHomeSiteHomePage(node.page))
    {
        const RECT bounds = GetDrawingBounds();
        DrawDataLegend(dc, node.page, style,
                       style.dataStyle.m_value != 0
                           ? RECT{0, bounds.bottom - 100, bounds.right, bounds.bottom}
                           : RECT{});
    }
    if (!node.page->m_notes.empty())
    {
        RECT notes = OffsetRectBy(thumb, 30, 15);
        notes.right = std::min(notes.right, node.box.right - 2);
        DrawPageNotes(dc, node.page, style, notes, 0);
    }
}

void CCloudMap::Save(const OsString* path, uint32_t flags, int depth)
{
    LoggingFailure("CCloudMap::Save failed\n",
                   [&]
                   {
                       // The last condition repeats the one in DrawNode for the root's icon. Both
                       // must stay alike, or an icon would be drawn without its area.
                       const auto areas = CollectDrawnMapAreas(
                           m_nodes,
                           [this](const CloudMapNode& node)
                           { return InflateRectBy(GetThumbnailRect(node), 2); },
                           [this](const CloudMapNode& node) { return GetIconRect(node); },
                           [this](const CloudMapNode& node) { return node.parent == -1 && GetParent(); });
                       SaveDrawnMap(*this, path, flags, depth, areas, nullptr);
                   });
}

int64_t CCloudMap::GetSaveWeight() const
{
    return SubMapSaveWeight(m_nodes);
}

// The root and every page below it that heads a sub-map: each page with
// shown children, while the depth limit lets a level be drawn below it.
void CCloudMap::PreparePrinting()
{
    if (GetDepthLimit() > 1)
        CollectPrintPages([](const CTreePageStruct& node) { return node.CountShownChildren() > 0; });
    else
        CollectPrintPages([](const CTreePageStruct&) { return false; });
}
