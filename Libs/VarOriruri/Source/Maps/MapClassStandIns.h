#pragma once
// STAND-IN, until each style's own map class is built: the map classes by
// their stored tags, so that a crawl ends with its site map and documents
// of every style save and open. A drawn map lays out nothing and draws an
// empty surface, written as its map page and ".svg" file. Each class's own
// issue replaces its entry here; the names, tags and the factory stay.
#include "Maps/ImageMap.h"
#include "Maps/TocMap.h"
#include "Maps/TreeMap.h"
#include "Maps/XmlMap.h"

template <uint32_t Tag> class CDrawnMapStandIn : public CImageMap
{
public:
    static constexpr uint32_t kClassTag = Tag;
    static constexpr uint16_t kSchema = CSiteMap::kSchema;

    explicit CDrawnMapStandIn(std::unique_ptr<CMapStyle> style = nullptr) : CImageMap(std::move(style)) {}
    uint32_t GetClassTag() const override { return kClassTag; }
    void Create() override { Redraw(); }
    void Redraw() override
    {
        ResetExtent();
        CreateSurface(0, 0);
        if (CDrawingContext* dc = BeginDrawing())
        {
            OnBeginDraw();
            Draw(*dc);
            OnEndDraw();
        }
        EndDrawing();
    }
};

using CNetMap = CDrawnMapStandIn<MakeClassTag("NetM")>;
using CGridMap = CDrawnMapStandIn<MakeClassTag("GrdM")>;
using CIsoMap = CDrawnMapStandIn<MakeClassTag("IsoM")>;
using CCloudMap = CDrawnMapStandIn<MakeClassTag("CloM")>;
using CSimMap = CDrawnMapStandIn<MakeClassTag("SimM")>;
