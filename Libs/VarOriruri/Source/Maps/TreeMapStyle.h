#pragma once
// The tree view's style (style 5, "treeview").
#include "Maps/MapStyle.h"

class CTreeMapStyle : public CMapStyle
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("TreS");
    static constexpr int kStyleNumber = 5;

    uint32_t GetClassTag() const override { return kClassTag; }
    std::unique_ptr<CMapStyle> Clone() const override;
    int GetStyleNumber() const override { return kStyleNumber; }
    OsString GetStyleKey() const override { return L"treeview"; }
};
