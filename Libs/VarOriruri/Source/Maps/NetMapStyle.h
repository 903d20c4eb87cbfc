#pragma once
// The 3-D button map's style (style 0, "3dbuttons"): the logo drawn for the
// root, the icon drawn on every first-row button, the palettes of the three
// button rows and the column width.
#include "Maps/MapStyle.h"

class CNetMapStyle : public CMapStyle
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("NetS");
    static constexpr int kStyleNumber = 0;

    // The logo and icon of the graphics folder, the palettes 6, 0 and 1.
    CNetMapStyle();
    CNetMapStyle(const CNetMapStyle& other);

    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    void LoadPrefs() override;
    void SavePrefs() override;
    uint32_t GetClassTag() const override { return kClassTag; }
    std::unique_ptr<CMapStyle> Clone() const override;
    int GetStyleNumber() const override { return kStyleNumber; }
    OsString GetStyleKey() const override { return L"3dbuttons"; }
    bool SupportsDataCharts() const override { return true; }

    // Image files, taken as they are.
    CPrefsUtfStr LogoPath{L"LogoPath"};
    CPrefsUtfStr IconPath{L"IconPath"};
    // Palette indexes of the first-row, second-level and deeper buttons.
    CPrefsLong ColorRow1{L"ColorRow1"};
    CPrefsLong ColorRow2{L"ColorRow2"};
    CPrefsLong ColorRowN{L"ColorRowN"};
    // Kept with the style; the drawing does not read it.
    CPrefsLong ColorLine{L"ColorLine"};
    // Column width; every Redraw with a crawl sets it from the labels.
    CPrefsLong ColWidth{L"ColWidth"};
    // Kept with the style; the drawing does not read it.
    CPrefsLong ColSpacing{L"ColSpacing"};
};
