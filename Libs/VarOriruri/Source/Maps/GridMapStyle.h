#pragma once
// The grid map's style (style 1, "brisane"). Its column settings: the
// frame of each picture and the column width (the pitch with the thumbnail
// width); the shadow and the column spacing are kept, not drawn.
#include "Maps/ColumnMapStyle.h"

class CGridMapStyle : public CColumnMapStyle
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("GrdS");
    static constexpr int kStyleNumber = 1;

    CGridMapStyle() : CColumnMapStyle("CGridMapStyle", 1, 5, 100, 0) {}

    uint32_t GetClassTag() const override { return kClassTag; }
    std::unique_ptr<CMapStyle> Clone() const override;
    int GetStyleNumber() const override { return kStyleNumber; }
    OsString GetStyleKey() const override { return L"brisane"; }
    bool SupportsDataCharts() const override { return true; }
};
