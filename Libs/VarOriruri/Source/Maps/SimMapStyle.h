#pragma once
// The skyscraper map's style (style 6, "skyscraper").
#include "Maps/MapStyle.h"

class CSimMapStyle : public CMapStyle
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("SimS");
    static constexpr int kStyleNumber = 6;

    uint32_t GetClassTag() const override { return kClassTag; }
    std::unique_ptr<CMapStyle> Clone() const override;
    int GetStyleNumber() const override { return kStyleNumber; }
    OsString GetStyleKey() const override { return L"skyscraper"; }
};
