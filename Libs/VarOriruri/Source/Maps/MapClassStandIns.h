#pragma once
// STAND-IN, until each style's own map class is built: the map classes by
// their stored tags, so that a crawl ends with its site map and documents
// of every style save and open. The drawn maps have their own classes; a
// list map here writes the document only. Each class's own issue replaces its entry here; the
// names, tags and the factory stay.
#include "Maps/CloudMap.h"
#include "Maps/GridMap.h"
#include "Maps/ImageMap.h"
#include "Maps/IsoMap.h"
#include "Maps/NetMap.h"
#include "Maps/SimMap.h"

template <uint32_t Tag> class CListMapStandIn : public CSiteMap
{
public:
    static constexpr uint32_t kClassTag = Tag;
    static constexpr uint16_t kSchema = CSiteMap::kSchema;

    explicit CListMapStandIn(std::unique_ptr<CMapStyle> style = nullptr) : CSiteMap(std::move(style)) {}
    uint32_t GetClassTag() const override { return kClassTag; }
    void Create() override {}
};

using CTocMap = CListMapStandIn<MakeClassTag("TocM")>;
using CTreeMap = CListMapStandIn<MakeClassTag("TreM")>;
using CXmlMap = CListMapStandIn<MakeClassTag("XmlM")>;
