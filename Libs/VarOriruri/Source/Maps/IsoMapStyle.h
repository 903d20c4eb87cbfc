#pragma once
// The isometric map's style (style 2, "isometric").
#include "Maps/MapStyle.h"

class CIsoMapStyle : public CMapStyle
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("IsoS");
    static constexpr int kStyleNumber = 2;

    uint32_t GetClassTag() const override { return kClassTag; }
    std::unique_ptr<CMapStyle> Clone() const override;
    int GetStyleNumber() const override { return kStyleNumber; }
    OsString GetStyleKey() const override { return L"isometric"; }
    bool SupportsDataCharts() const override { return true; }
};
