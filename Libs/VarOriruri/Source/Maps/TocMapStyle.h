#pragma once
// The table of contents' style: the base style unchanged (style 3, "toc").
#include "Maps/MapStyle.h"

class CTocMapStyle : public CMapStyle
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("TocS");
    static constexpr int kStyleNumber = 3;

    uint32_t GetClassTag() const override { return kClassTag; }
    std::unique_ptr<CMapStyle> Clone() const override;
    int GetStyleNumber() const override { return kStyleNumber; }
    OsString GetStyleKey() const override { return L"toc"; }
};
