#pragma once
// The page-cloud map's style (style 4, "pagecloud").
#include "Maps/MapStyle.h"

class CCloudMapStyle : public CMapStyle
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("CloS");
    static constexpr int kStyleNumber = 4;

    uint32_t GetClassTag() const override { return kClassTag; }
    std::unique_ptr<CMapStyle> Clone() const override;
    int GetStyleNumber() const override { return kStyleNumber; }
    OsString GetStyleKey() const override { return L"pagecloud"; }
    bool SupportsDataCharts() const override { return true; }
};
