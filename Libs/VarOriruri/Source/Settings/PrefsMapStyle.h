#pragma once
// The map style the global settings own. Map styles sit above the settings
// (a style reads them when it is made), so the settings know the style only
// by name: the map layer defines these functions (Maps/PrefsMapStyle.cpp).
#include <cstdint>
#include <memory>

class CMapStyle;

// Deletes a style the settings own.
struct CMapStyleDelete
{
    CMapStyleDelete() = default;
    // Takes over a style from the map layer's own std::unique_ptr.
    CMapStyleDelete(std::default_delete<CMapStyle>) {}
    void operator()(CMapStyle* style) const;
};
using CPrefsMapStyle = std::unique_ptr<CMapStyle, CMapStyleDelete>;

// A new style of the style number (CMapStyle::NewStyle).
CPrefsMapStyle NewPrefsMapStyle(int number);
// CMapStyle::IsValidStyleNumber.
bool IsValidMapStyleNumber(int64_t number);
// The style's own stored settings (CMapStyle::LoadPrefs, SavePrefs).
void LoadMapStylePrefs(CMapStyle& style);
void SaveMapStylePrefs(CMapStyle& style);
// A copy of the style (CMapStyle::Clone), and its style number.
CPrefsMapStyle CloneMapStyle(const CMapStyle& style);
int64_t GetMapStyleNumber(const CMapStyle& style);
