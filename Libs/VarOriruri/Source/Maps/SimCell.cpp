/*
 * Clears a cell for a new layout and draws a placed one as up to two separate links, the tower
 * leading to its page and a diamond on the roof leading to a sub-map or back up.
 */
#include "Maps/SimCell.h"

#include "Maps/SimMap.h"
#include "Maps/SimMapStyle.h"

#include <algorithm>

void CSimCell::Reset(int64_t cellIndex)
{
    page = nullptr;
    next = nullptr;
    firstChild = 0;
    lastChild = -1;
    subMap = 0;
    descendants = 0;
    parent = nullptr;
    cursorA = {};
    cursorB = {};
    index = cellIndex;
    labelRank = 0;
    x = 0;
    y = 0;
    width = 0;
    height = 0;
    step = 0;
    depth = 0;
    orientation = 0;
    placed = 0;
}

void CSimCell::Draw(CDrawingContext& dc, CSimMap& map)
{
    if (!page)
        return;
    const auto& colours = map.SimStyle().m_towerColours;
    map.BeginPageLink(dc, page);
    map.DrawTower(dc, *this, colours[static_cast<size_t>(std::min<int64_t>(depth, 5))], true, false);
    map.EndPageLink(dc);
    if (subMap == 0)
        return;
    const RECT marker = map.GetMarkerBox(*this);
    const int64_t pb = map.BackX(*this);
    const int64_t tt = marker.top;
    // The way up (-1) stays live in every mode; a numbered sub-map is disabled in kModeNoSubMaps.
    map.AddSubMapLink(dc, subMap, map.GetMode() != CSiteMap::kModeNoSubMaps || subMap == -1);
    dc.SelectBrush(0x00FFFF);
    const DrawPoint diamond[4] = {{pb, tt}, {pb + 12, tt + 6}, {pb, tt + 12}, {pb - 12, tt + 6}};
    dc.Polygon(diamond, 4);
    dc.MoveTo(pb - 3, tt + 6);
    dc.LineTo(pb + 4, tt + 6);
    // A plus marks a numbered sub-map, a bare minus the way up.
    if (subMap != -1)
    {
        dc.MoveTo(pb, tt + 3);
        dc.LineTo(pb, tt + 10);
    }
    dc.EndLink();
}
