#pragma once
// The skyscraper map's style (style 6, "skyscraper"): the colours of the
// towers by depth, the footprint and height factors and the depth down to
// which towers are placed.
#include "Drawing/Palette.h"
#include "Maps/MapStyle.h"

#include <array>

class CSimMapStyle : public CMapStyle
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("SimS");
    static constexpr int kStyleNumber = 6;
    static constexpr std::array<DrawColour, 6> kDefaultTowerColours = {0x3BB000, 0x629F00, 0x9EA400,
                                                                       0xEBB200, 0xB36900, 0x954332};

    CSimMapStyle();
    CSimMapStyle(const CSimMapStyle& other);

    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    void LoadPrefs() override;
    void SavePrefs() override;
    uint32_t GetClassTag() const override { return kClassTag; }
    std::unique_ptr<CMapStyle> Clone() const override;
    int GetStyleNumber() const override { return kStyleNumber; }
    OsString GetStyleKey() const override { return L"skyscraper"; }

    // Kept with the style; the drawing does not read it.
    CPrefsLong TowerColorScheme{L"TowerColorScheme"};
    // Colour of a tower by depth 0 to 5; deeper towers take the last.
    std::array<DrawColour, 6> m_towerColours = kDefaultTowerColours;
    // Footprint width = size x Spacing / 4.
    CPrefsLong Spacing{L"Spacing"};
    // Tower height = size x DropHeight / 4.
    CPrefsLong DropHeight{L"DropHeight"};
    // Kept with the style; the drawing does not read it.
    CPrefsLong DropSize{L"DropSize"};
    // Towers are placed down to this depth (the root has depth 0).
    CPrefsLong Depth{L"Depth"};
};
