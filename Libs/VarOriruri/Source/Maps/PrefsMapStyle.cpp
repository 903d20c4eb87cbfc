// The map style of the settings (Settings/PrefsMapStyle.h).
#include "Settings/PrefsMapStyle.h"

#include "Maps/MapStyle.h"

// Lets the settings code create, copy, load, save and delete map styles through plain functions
// that forward to CMapStyle. The deleter is defined here, where CMapStyle is a complete type, as
// delete needs.
void CMapStyleDelete::operator()(CMapStyle* style) const
{
    delete style;
}

CPrefsMapStyle NewPrefsMapStyle(int number)
{
    return CMapStyle::NewStyle(number, nullptr);
}

bool IsValidMapStyleNumber(int64_t number)
{
    return CMapStyle::IsValidStyleNumber(number);
}

void LoadMapStylePrefs(CMapStyle& style)
{
    style.LoadPrefs();
}

void SaveMapStylePrefs(CMapStyle& style)
{
    style.SavePrefs();
}

CPrefsMapStyle CloneMapStyle(const CMapStyle& style)
{
    return style.Clone();
}

int64_t GetMapStyleNumber(const CMapStyle& style)
{
    return style.GetStyleNumber();
}
