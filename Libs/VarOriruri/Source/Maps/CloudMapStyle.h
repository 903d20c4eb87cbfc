#pragma once
// The page-cloud map's style (style 4, "pagecloud"). Its one setting, the
// radius of the root's ring, is neither stored with the style nor kept in
// the settings store: every page-cloud style works with 140.
#include "Maps/MapStyle.h"

class CCloudMapStyle : public CMapStyle
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("CloS");
    static constexpr int kStyleNumber = 4;

    CCloudMapStyle() { ColSpacing.m_value = 140; }
    CCloudMapStyle(const CCloudMapStyle& other) : CMapStyle(other)
    {
        ColSpacing.m_value = other.ColSpacing.m_value;
    }

    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    uint32_t GetClassTag() const override { return kClassTag; }
    std::unique_ptr<CMapStyle> Clone() const override;
    int GetStyleNumber() const override { return kStyleNumber; }
    OsString GetStyleKey() const override { return L"pagecloud"; }
    bool SupportsDataCharts() const override { return true; }

    // Radius of the root's ring.
    CPrefsLong ColSpacing{L"ColSpacing"};
};
