#pragma once
// What the drawn map styles share: the picture of a page, the questions
// they ask of the crawl's home site, rectangle arithmetic, the logging of a
// failure that passes through an operation, and the save sequence of the
// maps with sub-maps (document, drawing, map page with the sub-maps).
#include "Drawing/DrawBitmap.h"
#include "Foundation/LogContext.h"
#include "Platform/WinPort.h"

#include <cstdint>
#include <vector>

class CImageMap;
class CPage;
class CSiteMap;
class CTreePageStruct;

// The deepest level of the page tree the layouts that recurse once per
// level go down to, whatever a document asks: deeper pages are left out
// rather than the stack overrun.
inline constexpr int64_t kMaxDrawnTreeDepth = 1000;

// Truncates toward zero, as a pixel position takes a double.
inline int64_t TruncToPixel(double value)
{
    return static_cast<int64_t>(value);
}

inline RECT OffsetRectBy(const RECT& rect, int64_t dx, int64_t dy)
{
    return RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

inline RECT InflateRectBy(const RECT& rect, int64_t by)
{
    return RECT{rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

// The picture drawn for a page: the icon of its MIME type when one is
// registered; the image of its status when it failed and errors are shown;
// its thumbnail when one was taken or found in the map's folder; else the
// image of its status. Without a map no thumbnail is looked for.
CDrawBitmap GetPageMapImage(const CSiteMap& map, const CPage* page, bool showErrors);
CDrawBitmap GetPageMapImage(const CSiteMap* map, const CPage* page, bool showErrors);
// Whether the page's last-modified time lies within the settings' new-page
// days.
bool IsRecentlyModified(const CPage* page);
// Whether the page is the home page of the crawl's home site.
bool IsHomeSiteHomePage(const CPage* page);
// Whether the crawl has a home site whose home page links to one page only.
bool HomeSiteLinksToOnePage();
// The number of nodes above the node in the page tree.
int64_t CountTreeAncestors(const CTreePageStruct* node);
// The label colour: the style's map font colour, or black when it has none.
int32_t GetMapTextColour(int64_t mapFontColor);

// The save weight of a map whose nodes may head sub-maps: two for the map,
// two more for each sub-map.
template <class Nodes> int64_t SubMapSaveWeight(const Nodes& nodes)
{
    int64_t subMaps = 0;
    for (const auto& node : nodes)
        if (node.subMap != 0)
            ++subMaps;
    return 2 * (1 + subMaps);
}

// One node's share of the map page: a link area over the page (when
// linkPage), and a sub-map area over the icon: subMap N saves sub-map N,
// -1 links back to the top map, 0 none.
struct DrawnMapArea
{
    CPage* page = nullptr;
    bool linkPage = true;
    RECT pageArea{};
    int64_t subMap = 0;
    RECT icon{};
};

// The areas of a drawn map's nodes that show a page: each over the page's
// picture (pictureOf) with the node's sub-map over its zoom icon (iconOf);
// a node the upLink test picks and that heads no sub-map links back to the
// top map instead.
template <typename Node, typename PictureOf, typename IconOf, typename UpLink>
std::vector<DrawnMapArea> CollectDrawnMapAreas(const std::vector<Node>& nodes, PictureOf pictureOf,
                                               IconOf iconOf, UpLink upLink)
{
    std::vector<DrawnMapArea> areas;
    for (const Node& node : nodes)
    {
        if (!node.page)
            continue;
        DrawnMapArea area{node.page, true, pictureOf(node), node.subMap, iconOf(node)};
        if (node.subMap == 0 && upLink(node))
            area.subMap = -1;
        areas.push_back(area);
    }
    return areas;
}

// The save of a drawn map with sub-maps: the document, then (Graphics) the
// drawing, then (HtmlPage) the map page with each node's areas and
// sub-maps, closed with the extra text (may be null). The top map reports
// progress by its save weight; a sub-map releases its surface once saved.
void SaveDrawnMap(CImageMap& map, const OsString* path, uint32_t flags, int depth,
                  const std::vector<DrawnMapArea>& areas, const char* extraHtml);
