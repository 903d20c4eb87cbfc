#pragma once
// The changes of map style, page-title format and graph kind that the
// menu and the style popover ask for. The settings' style object is what
// the next scan uses; the current map's own style is changed and the map
// rendered again at once as the next temporary document (which the web view
// shows). A new style builds a new current map; a title format or a graph
// kind redraws the map it has. Main thread, while the host is idle.
#include "Platform/StringTypes.h"

#include <cstdint>
#include <optional>
#include <vector>

class CMapStyle;

class SitemapStyleChanger
{
public:
    // The current map's style; none without a map.
    static CMapStyle* GetSitemapStyleOfCurrentMap();
    // The current map's style, else the settings' style object.
    static CMapStyle* GetCurrentlySelectedSitemapStyle();

    // Each answers whether the current map was rendered again (and so the
    // working document changed). An engine error is shown as a warning;
    // the current map then stays as it was.
    static bool ChangeSitemapStyleTo(int32_t number);
    static bool ChangeSitemapTitleFormatTo(int64_t format);
    // Kinds 2 and 3 take the column when the imported data has that many
    // columns and keep their column otherwise. Without a map nothing changes.
    static bool ChangeSitemapDataStyle(int32_t kind, int64_t column);

    // The column titles of the data imported into the home page, in order,
    // when the graph-data commands apply: a map is loaded, the home page
    // carries data whose columns can be listed, and the map's style draws
    // charts. None otherwise.
    static std::optional<std::vector<utfstring>> GetGraphDataColumns();

private:
    // Renders the current map again after its style changed in place.
    static bool RedrawCurrentMap();
};
