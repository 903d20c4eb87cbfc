#pragma once
// The isometric map's style (style 2, "isometric"). Its column settings:
// the frame of each thumbnail, the floor tile's layers minus one (below 0
// no tiles and no connectors), the column width (kept, not used) and the
// distance between stacked pages (19 or less also labels the deep pages).
#include "Maps/ColumnMapStyle.h"

class CIsoMapStyle : public CColumnMapStyle
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("IsoS");
    static constexpr int kStyleNumber = 2;

    CIsoMapStyle() : CColumnMapStyle("CIsoMapStyle", 1, 1, 100, 20) {}

    uint32_t GetClassTag() const override { return kClassTag; }
    std::unique_ptr<CMapStyle> Clone() const override;
    int GetStyleNumber() const override { return kStyleNumber; }
    OsString GetStyleKey() const override { return L"isometric"; }
    bool SupportsDataCharts() const override { return true; }
};
