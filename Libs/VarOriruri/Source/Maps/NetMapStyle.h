#pragma once
// The 3-D button map's style (style 0, "3dbuttons").
#include "Maps/MapStyle.h"

class CNetMapStyle : public CMapStyle
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("NetS");
    static constexpr int kStyleNumber = 0;

    uint32_t GetClassTag() const override { return kClassTag; }
    std::unique_ptr<CMapStyle> Clone() const override;
    int GetStyleNumber() const override { return kStyleNumber; }
    OsString GetStyleKey() const override { return L"3dbuttons"; }
    bool SupportsDataCharts() const override { return true; }
};
