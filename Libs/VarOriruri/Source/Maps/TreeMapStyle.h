#pragma once
// The tree view's style (style 5, "treeview"): the base style and the depth
// down to which branches start open.
#include "Maps/MapStyle.h"

class CTreeMapStyle : public CMapStyle
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("TreS");
    static constexpr int kStyleNumber = 5;
    static constexpr int64_t kDefaultExpansionDepth = 2;
    // Documents from this schema on store the expansion depth.
    static constexpr uint16_t kExpansionDepthSchema = 5;

    CTreeMapStyle() { expansionDepth.m_value = kDefaultExpansionDepth; }
    CTreeMapStyle(const CTreeMapStyle& other) : CMapStyle(other)
    {
        expansionDepth.m_value = other.expansionDepth.m_value;
    }
    CTreeMapStyle& operator=(const CTreeMapStyle&) = delete;

    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    uint32_t GetClassTag() const override { return kClassTag; }
    std::unique_ptr<CMapStyle> Clone() const override;
    void LoadPrefs() override;
    void SavePrefs() override;
    int GetStyleNumber() const override { return kStyleNumber; }
    OsString GetStyleKey() const override { return L"treeview"; }

    // List items at a depth below this start open.
    CPrefsLong expansionDepth{L"expansionDepth"};
};
