#pragma once
// The grid map's style (style 1, "brisane").
#include "Maps/MapStyle.h"

class CGridMapStyle : public CMapStyle
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("GrdS");
    static constexpr int kStyleNumber = 1;

    uint32_t GetClassTag() const override { return kClassTag; }
    std::unique_ptr<CMapStyle> Clone() const override;
    int GetStyleNumber() const override { return kStyleNumber; }
    OsString GetStyleKey() const override { return L"brisane"; }
    bool SupportsDataCharts() const override { return true; }
};
