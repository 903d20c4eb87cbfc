/*
 * Lays the page tree out on a square grid and paints it as towers from the back corner forwards.
 * Redraw drives it: BuildCells copies the tree into one cell array, PlaceTree gives the towers
 * their plots and files them in buckets by x + y, and Draw walks the buckets in order and adds the
 * labels. The extents gathered while placing feed the projection, so screen positions hold only
 * once the last tower is placed and the shift for the labels is set. The array owns the cells;
 * buckets, parents and next links are raw pointers into it, renewed by each Redraw.
 */
#include "Maps/SimMap.h"

#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/PageTree.h"
#include "Foundation/LogContext.h"
#include "Foundation/Utilities.h"
#include "Maps/DrawnMapSupport.h"
#include "Maps/MapFailure.h"
#include "Maps/SimMapStyle.h"

#include <algorithm>

// The slots start empty: NewCell is virtual, and a call from the constructor would not reach an
// override. Redraw fills them.
CSimMap::CSimMap(std::unique_ptr<CMapStyle> style)
    : CImageMap(std::move(style)), m_cells(kCellCount), m_bucketHeads(kCellCount), m_bucketTails(kCellCount)
{
}

CSimMap::~CSimMap() = default;

// Cells and extents are not part of the record, so a map read into a fresh object has no cells in
// use until Redraw runs.
void CSimMap::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CSimMap::Read\n");
    CSiteMap::Read(in);
}

void CSimMap::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "CSimMap::Write\n");
    CSiteMap::Write(out);
}

// Without a style, or with one of another class, all callers share one default style; dynamic_cast
// of a null pointer gives null, so one test covers both cases.
const CSimMapStyle& CSimMap::SimStyle() const
{
    static const CSimMapStyle defaults;
    const auto* style = dynamic_cast<const CSimMapStyle*>(m_style.get());
    return style ? *style : defaults;
}

void CSimMap::Create()
{
    LoggingFailure("CSimMap::Create failed\n", [&] { Redraw(); });
}

// Grid x runs right and grid y left, one pixel per unit. Adding m_yExtent keeps the plot furthest
// along y from going below 0: with m_yExtent 64 and no shift, the root's corners (0, 64) and (64,
// 0) land on 0 and 128.
double CSimMap::ScreenX(double gx, double gy) const
{
    return static_cast<double>(m_yExtent + m_xShift) + gx - gy;
}

// Both axes run down the screen at half a pixel per unit, with m_tallest as headroom. For a root
// 64 wide and 128 tall the roof's back corner is at 128 - 128 = 0 and the front ground corner at
// 128 + 64 = 192.
double CSimMap::ScreenY(double gx, double gy, double z) const
{
    return static_cast<double>(m_tallest) + (gx + gy) * 0.5 - z;
}

int64_t CSimMap::BackX(const CSimCell& cell) const
{
    return m_yExtent + m_xShift + cell.x - cell.y;
}

// The side corners lie one width along a single axis from the back corner, which puts them half a
// width lower on screen.
int64_t CSimMap::GroundY(const CSimCell& cell) const
{
    return TruncToPixel(static_cast<double>(m_tallest) + static_cast<double>(cell.x + cell.y) * 0.5) +
           cell.width / 2;
}

RECT CSimMap::GetMarkerBox(const CSimCell& cell) const
{
    const int64_t pb = BackX(cell);
    const int64_t top = TruncToPixel(static_cast<double>(m_tallest) +
                                     static_cast<double>(cell.x + cell.y) * 0.5 - cell.height);
    return RECT{pb - 12, top, pb + 12, top + 12};
}

void CSimMap::Redraw()
{
    LoggingFailure("CSimMap::Redraw failed\n",
                   [&]
                   {
                       // Cells are reused between layouts, so all of them are reset: a stale
                       // placed flag would hide a cell from PlaceTree, and a stale next would pull
                       // old towers into a bucket.
                       for (size_t i = 0; i < m_cells.size(); ++i)
                       {
                           if (!m_cells[i])
                               m_cells[i] = NewCell();
                           m_cells[i]->Reset(static_cast<int64_t>(i));
                       }
                       std::fill(m_bucketHeads.begin(), m_bucketHeads.end(), nullptr);
                       std::fill(m_bucketTails.begin(), m_bucketTails.end(), nullptr);
                       RestartSubMapNumbers();
                       ResetExtent();
                       m_count = 0;
                       m_xShift = m_xExtent = m_yExtent = m_tallest = m_diagonal = 0;
                       SetStoredFlag(1, 0);
                       if (GetRootPage())
                       {
                           // The whole array has to be built first, since PlaceTree picks children
                           // by descendants, which BuildCells fills in only when it reaches the
                           // child itself.
                           BuildCells();
                           PlaceTree(*m_cells[0], 0, 0, 0, kRootSize, 0);
                       }
                       m_canvasWidth = m_xExtent + m_yExtent;
                       m_canvasHeight = TruncToPixel(static_cast<double>(m_diagonal) * 0.5 + m_tallest);

                       // Room for the labels of the root's children.
                       CreateSurface(1, 1);
                       // Measuring text needs a drawing context, hence the tiny surface. m_xShift
                       // is still 0 here, so the boxes of left-hand labels may reach below 0.
                       if (CDrawingContext* dc = BeginDrawing(); dc && m_count > 0)
                       {
                           const CSimCell& root = *m_cells[0];
                           for (int64_t i = root.firstChild; i <= root.lastChild && i < kCellCount; ++i)
                               if (m_cells[static_cast<size_t>(i)]->placed)
                                   ExtendExtent(
                                       InflateRectBy(GetLabelBox(*dc, *m_cells[static_cast<size_t>(i)]), 10));
                       }
                       EndDrawing();

                       const RECT extent = GetExtent();
                       CreateSurface(extent.right - extent.left, extent.bottom - extent.top);
                       // A label reaching left to -40 gives a shift of 40. BackX, ScreenX and
                       // GetLabelBox all add it, so towers and labels move together.
                       m_xShift = -extent.left;
                       if (CDrawingContext* dc = BeginDrawing())
                           Draw(*dc);
                       EndDrawing();
                   });
}

void CSimMap::BuildCells()
{
    m_cells[0]->page = GetRootPage();
    m_count = 1;
    // The array is its own breadth-first queue: m_count grows ahead of i, so a cell's children sit
    // side by side. A root with three children gets the range 1 to 3, and two children of cell 1
    // follow as 4 to 5. A page without a tree node keeps the empty range from Reset.
    for (int64_t i = 0; i < m_count && i < kCellCount; ++i)
    {
        CSimCell& cell = *m_cells[static_cast<size_t>(i)];
        const CTreePageStruct* node = cell.page ? cell.page->GetTreeNode() : nullptr;
        if (!node)
            continue;
        cell.descendants = node->CountShownDescendants();
        cell.firstChild = m_count;
        for (const CTreePageStruct* child = node->FirstShownChild(); child; child = child->NextShownSibling())
        {
            if (m_count >= kCellCount)
                break;
            // A skipped page gets no cell, so nothing below it is reached either.
            const CLink* link = child->GetPage()->m_link.get();
            if (link && (link->m_type == CLink::typeSpecial || link->m_dest == CLink::destOffSite))
                continue;
            CSimCell& added = *m_cells[static_cast<size_t>(m_count)];
            added.page = child->GetPage();
            added.parent = &cell;
            ++m_count;
        }
        cell.lastChild = m_count - 1;
    }
    if (m_count >= kCellCount)
        SetTruncated();
}

// Fixes a tower's plot, size and cursors, grows the extents by it and appends it to its drawing
// bucket. With Spacing 4 and DropHeight 8 the root of size 64 gets width 64, height 128, step 32
// and cursors at (64, 0) and (0, 64).
void CSimMap::PlaceCell(CSimCell& cell, int64_t x, int64_t y, uint8_t orientation, int64_t size,
                        int64_t depth)
{
    const CSimMapStyle& style = SimStyle();
    cell.placed = 1;
    cell.depth = static_cast<int16_t>(depth);
    cell.x = x;
    cell.y = y;
    cell.orientation = orientation;
    cell.width = static_cast<int16_t>(size * style.Spacing.m_value / 4);
    cell.height = static_cast<int16_t>(cell.GetHeightBase(size) * style.DropHeight.m_value / 4);
    // The step must not reach 0, or AdvancePast would never end; halving from 64 gives size 1 at
    // depth 6 and 0 at depth 7.
    cell.step = size < 2 ? 1 : size / 2;
    cell.cursorA = DrawPoint{x + size, y};
    cell.cursorB = DrawPoint{x, y + size};
    const int64_t children = cell.lastChild - cell.firstChild + 1;
    // A child of the root gets a sub-map only if it has descendants beyond its own child cells: 5
    // children with 5 descendants need none, 5 with 6 do. Numbers follow the order of placement,
    // not the order of the pages.
    if (depth == 0 && !IsHomeSiteHomePage(cell.page))
        cell.subMap = -1;
    else if (depth == 1 && cell.descendants >= 2 && cell.descendants > children)
        cell.subMap = NewSubMapNumber();

    m_xExtent = std::max(m_xExtent, x + cell.width);
    m_yExtent = std::max(m_yExtent, y + cell.width);
    m_tallest = std::max(m_tallest, cell.height);
    // The front corner lies one width further along both axes, hence twice the width.
    m_diagonal = std::max(m_diagonal, x + y + 2 * cell.width);
    ExtendExtent(
        RECT{0, 0, m_xExtent + m_yExtent, TruncToPixel(static_cast<double>(m_diagonal) * 0.5 + m_tallest)});
    const int64_t bucket = x + y;
    // PlaceTree keeps both coordinates below 7500, so their sum is at most 14998 and fits the
    // 15000 buckets.
    if (bucket < 0 || bucket >= kCellCount)
        return;
    CSimCell*& tail = m_bucketTails[static_cast<size_t>(bucket)];
    if (tail)
        tail->next = &cell;
    else
        m_bucketHeads[static_cast<size_t>(bucket)] = &cell;
    tail = &cell;
}

namespace
{
// Moves a cursor coordinate past the position in steps.
void AdvancePast(int64_t& coordinate, int64_t position, int64_t step)
{
    // Ends strictly past the position: from 64 in steps of 32, position 64 gives 96 and position
    // 130 gives 160.
    while (coordinate <= position)
        coordinate += step;
}
} // namespace

// Places the tower, then deals its children out between the two cursors, finishing each child's
// whole subtree before choosing the next. The next child therefore starts from cursors that the
// subtree may have pushed outwards.
void CSimMap::PlaceTree(CSimCell& cell, int64_t x, int64_t y, uint8_t orientation, int64_t size,
                        int64_t depth)
{
    PlaceCell(cell, x, y, orientation, size, depth);
    int64_t ranks[2] = {0, 0};
    const int64_t children = cell.lastChild - cell.firstChild + 1;
    for (int64_t k = 0; k < children; ++k)
    {
        CSimCell* chosen = nullptr;
        // The child with the fewest descendants goes first, so small subtrees stand close to the
        // parent; the strict comparison keeps array order among equals.
        for (int64_t i = cell.firstChild; i <= cell.lastChild && i < kCellCount; ++i)
        {
            CSimCell* candidate = m_cells[static_cast<size_t>(i)].get();
            if (!candidate->placed && (!chosen || candidate->descendants < chosen->descendants))
                chosen = candidate;
        }
        if (!chosen)
            break;
        const uint8_t opposite = orientation ? 0 : 1;
        // The first child goes opposite the tower's own side, then two go to its own side, two
        // opposite, and so on. For the root, with orientation 0, the sides run 1, 0, 0, 1, 1, 0,
        // 0.
        const uint8_t side = k == 0 ? opposite : (((k - 1) / 2) % 2 == 0 ? orientation : opposite);
        const DrawPoint position = side == 1 ? cell.cursorA : cell.cursorB;
        if (position.x >= kGridLimit || position.y >= kGridLimit)
        {
            SetTruncated();
            break;
        }
        // The ground taken is taken for every ancestor too.
        for (CSimCell* q = cell.parent; q; q = q->parent)
        {
            // The ancestor gives up the rest of its row and starts one beyond the position. If the
            // root's cursor A is at (64, 32) with step 32 and a grandchild takes (64, 32), the
            // cursor becomes (96, 0).
            if (position.x >= q->cursorA.x)
            {
                q->cursorA.y = q->y;
                AdvancePast(q->cursorA.x, position.x, q->step);
            }
            if (position.y >= q->cursorB.y)
            {
                q->cursorB.x = q->x;
                AdvancePast(q->cursorB.y, position.y, q->step);
            }
        }
        if (side == 1)
        {
            cell.cursorA.y += cell.step;
            // A row ends level with the other cursor. While cursor B stays at y 64, the root's
            // cursor A goes from (64, 0) to (64, 32) and then to (96, 0).
            if (cell.cursorA.y >= cell.cursorB.y)
            {
                cell.cursorA.y = cell.y;
                cell.cursorA.x += cell.step;
            }
        }
        else
        {
            cell.cursorB.x += cell.step;
            if (cell.cursorB.x >= cell.cursorA.x)
            {
                cell.cursorB.x = cell.x;
                cell.cursorB.y += cell.step;
            }
        }
        chosen->labelRank = ranks[side]++;
        // The recursion comes last because the subtree moves this cell's cursors too, and they
        // must already be past the child. With Depth 0 the root stands alone and its children stay
        // unplaced, which is why the label loops test placed.
        if (depth < std::min(SimStyle().Depth.m_value, kMaxDrawnTreeDepth))
            PlaceTree(*chosen, position.x, position.y, side, size / 2, depth + 1);
    }
}

// Builds two walls and a roof around the back corner's x. A root 64 wide and 128 tall, with
// m_tallest 128, has groundY 160: its front edge runs from 64 to 192 and its roof spans 0 to 64.
void CSimMap::DrawTower(CDrawingContext& dc, const CSimCell& cell, DrawColour colour, bool top, bool outline)
{
    const int64_t pb = BackX(cell);
    const int64_t w = cell.width;
    const int64_t w2 = w / 2;
    const int64_t h = cell.height;
    const int64_t groundY = GroundY(cell);
    dc.SelectBrush(colour);
    const DrawPoint left[4] = {
        {pb - w, groundY}, {pb - w, groundY - h}, {pb, groundY + w2 - h}, {pb, groundY + w2}};
    dc.Polygon(left, 4);
    dc.SelectBrush(AdjustColour(colour, -51));
    const DrawPoint right[4] = {
        {pb + w, groundY}, {pb + w, groundY - h}, {pb, groundY + w2 - h}, {pb, groundY + w2}};
    dc.Polygon(right, 4);
    if (!top)
        return;
    dc.SelectBrush(AdjustColour(colour, 51));
    const DrawPoint roof[5] = {{pb - w, groundY - h},
                               {pb, groundY - h - w2},
                               {pb + w, groundY - h},
                               {pb, groundY - h + w2},
                               {pb - w, groundY - h}};
    // The fill needs only the four corners; the fifth point repeats the first so that the outline
    // below closes.
    dc.Polygon(roof, 4);
    if (outline)
    {
        dc.SelectPen(kPenDotted, 1, AdjustColour(colour, 51));
        dc.Polygon(roof, 5);
    }
}

// Carries the tower's centre line to the edge of the grid and sets the box 10 pixels outside that
// point. The row comes from labelRank and the text height: at height 14, rank 2 spans 28 to 49.
RECT CSimMap::GetLabelBox(CDrawingContext& dc, const CSimCell& cell)
{
    const TextExtent size = dc.MeasureText(GetPageLabel(cell.page).c_str());
    const int64_t w2 = cell.width / 2;
    const int64_t ax =
        cell.orientation == 1 ? m_yExtent + m_xShift + cell.x + w2 : m_yExtent + m_xShift - (cell.y + w2);
    const int64_t top = cell.labelRank * size.height;
    const int64_t bottom = top + size.height + size.height / 2;
    if (cell.orientation == 1)
        return RECT{ax + 10, top, ax + size.width + 10, bottom};
    return RECT{ax - 10 - size.width, top, ax - 10, bottom};
}

// Screen y grows with x + y, so rising buckets paint from back to front and nearer towers cover
// those behind. Labels follow after the last tower so that none hides them.
void CSimMap::Draw(CDrawingContext& dc)
{
    OnBeginDraw();
    for (CSimCell* head : m_bucketHeads)
        for (CSimCell* cell = head; cell; cell = cell->next)
            cell->Draw(dc, *this);
    if (m_count > 0 && m_cells[0]->page)
    {
        DrawRootLabel(dc);
        const CSimCell& root = *m_cells[0];
        for (int64_t i = root.firstChild; i <= root.lastChild && i < kCellCount; ++i)
            if (m_cells[static_cast<size_t>(i)]->placed)
                DrawChildLabel(dc, *m_cells[static_cast<size_t>(i)]);
    }
    OnEndDraw();
}

void CSimMap::DrawRootLabel(CDrawingContext& dc)
{
    const CSimCell& root = *m_cells[0];
    const CMapStyle& style = SimStyle();
    const int64_t pb = BackX(root);
    const int64_t w = root.width;
    // The middle of the roof lies half a width along each axis, which lowers it by w / 2 from the
    // back corner.
    const int64_t t0 =
        TruncToPixel(static_cast<double>(m_tallest) + static_cast<double>(root.x + root.y + w) * 0.5 -
                     static_cast<double>(root.height));
    const utfstring label = GetPageLabel(root.page);
    RECT box{pb - w, t0, pb + w, t0 + 1};
    dc.CalcTextRect(label.c_str(), box, true);
    const int64_t width = box.right - box.left;
    const int64_t height = box.bottom - box.top;
    box.top -= height / 2;
    box.bottom -= height / 2;
    // The measured box is centred on the tower again: with w 64 and a text width of 40 it starts
    // at pb - 20.
    box.left = pb - w + (2 * w - width) / 2;
    box.right = box.left + width;
    dc.SetTextColour(GetMapTextColour(style.mapFontColor.m_value));
    DrawTextWithHalo(dc, label.c_str(), box, kTextCentre);
    if (!root.page->m_notes.empty())
        DrawPageNotes(dc, root.page, style, RECT{box.left, box.bottom + 4, box.right, m_canvasHeight}, 1);
}

// Joins a tower to its label by a line along the grid to the edge, a vertical line to the label's
// row and a 7-pixel tick towards the text.
void CSimMap::DrawChildLabel(CDrawingContext& dc, const CSimCell& cell)
{
    constexpr int kOneLineVCentred = kTextVCentre | kTextSingleLine | 0x800;
    const int64_t w2 = cell.width / 2;
    const bool xSide = cell.orientation == 1;
    RECT box = GetLabelBox(dc, cell);
    const int64_t ax = xSide ? box.left - 10 : box.right + 10;
    // This is the roof's height seen at the grid's edge, where the other coordinate is 0.
    const int64_t ay = TruncToPixel(static_cast<double>(m_tallest) +
                                    static_cast<double>((xSide ? cell.x : cell.y) + w2) * 0.5 - cell.height);
    dc.SelectPen(kPenDotted, 1, 0x000000);

    // The last tower on its line draws the leader the others share.
    bool outermost = true;
    const CSimCell& root = *m_cells[0];
    for (int64_t i = root.firstChild; i <= root.lastChild && i < kCellCount; ++i)
    {
        const CSimCell& other = *m_cells[static_cast<size_t>(i)];
        if (&other == &cell || !other.placed || other.orientation != cell.orientation)
            continue;
        // Towers with the same x on the x side, or the same y on the y side, share a line; the
        // leader of the one furthest from the edge passes over the rest.
        if (xSide ? (other.x == cell.x && other.y > cell.y) : (other.y == cell.y && other.x > cell.x))
            outermost = false;
    }
    if (outermost)
    {
        const double gx = static_cast<double>(cell.x + w2);
        const double gy = static_cast<double>(cell.y + w2);
        dc.MoveTo(TruncToPixel(ScreenX(gx, gy)),
                  TruncToPixel(ScreenY(gx, gy, static_cast<double>(cell.height))));
        dc.LineTo(ax, ay);
    }
    dc.MoveTo(ax, ay);
    const int64_t tick = xSide ? ax + 7 : ax - 7;
    const int64_t mid = box.top + (box.bottom - box.top) / 2;
    const int flags = kOneLineVCentred | (xSide ? 0 : kTextRight);
    // The row must stay at least 10 pixels above the anchor. A box from 28 to 49 has its middle at
    // 38 and so needs ay of 48 or more; otherwise "(...)" stands beside the anchor and the notes
    // are left out.
    if (mid + 10 > ay)
    {
        const int64_t height = box.bottom - box.top;
        box.top = ay - height / 2;
        box.bottom = box.top + height;
        dc.LineTo(tick, ay);
        DrawText(dc, "(...)", box, flags);
        return;
    }
    dc.LineTo(ax, mid);
    dc.LineTo(tick, mid);
    DrawText(dc, GetPageLabel(cell.page).c_str(), box, flags | 0x8000);
    if (!cell.page->m_notes.empty())
    {
        if (xSide)
            DrawPageNotes(dc, cell.page, SimStyle(),
                          RECT{m_canvasWidth / 2 + 4, box.top, box.left - 4, m_canvasHeight / 2}, 2);
        else
            DrawPageNotes(dc, cell.page, SimStyle(),
                          RECT{box.right + 4, box.top, m_canvasWidth / 2 - 4, m_canvasHeight / 2}, 0);
    }
}

void CSimMap::Save(const OsString* path, uint32_t flags, int depth)
{
    LoggingFailure(
        "CSimMap::Save failed\n",
        [&]
        {
            std::vector<DrawnMapArea> areas;
            // The way up (-1) gets an area as well as the numbered sub-maps.
            for (int64_t i = 0; i < m_count && i < kCellCount; ++i)
            {
                const CSimCell& cell = *m_cells[static_cast<size_t>(i)];
                if (cell.page && cell.subMap != 0)
                    areas.push_back(DrawnMapArea{cell.page, false, RECT{}, cell.subMap, GetMarkerBox(cell)});
            }
            SaveDrawnMap(*this, path, flags, depth, areas, nullptr);
        });
}

// Counts two for the map and two for each cell with a sub-map value, the way up included: three
// such cells give 8.
int64_t CSimMap::GetSaveWeight() const
{
    int64_t subMaps = 0;
    for (int64_t i = 0; i < m_count && i < kCellCount; ++i)
        if (m_cells[static_cast<size_t>(i)] && m_cells[static_cast<size_t>(i)]->subMap != 0)
            ++subMaps;
    return 2 * (1 + subMaps);
}
