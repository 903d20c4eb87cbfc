/*
 * Applies a choice of map look in two places: the settings' style object and the style of the
 * current map. A new style number builds and renders a second map beside the current one and swaps
 * it in last, while title format and graph kind are written into the current style and go through
 * one shared redraw. The style pointer is looked up again in each call, since a swap puts another
 * map in its place. Engine errors are caught here and turned into a false result.
 */
#include "SiteMaps/SitemapStyleChanger.h"

#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Error.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XmlNode.h"
#include "Foundation/Xml/XmlNodeList.h"
#include "Maps/MapStyle.h"
#include "Maps/SiteMap.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"

namespace
{
const OsString kColumnsPath = L"/data/cols/col";

CPage* DataHomePage()
{
    const CSite* const site = g_theWeb.GetHomeSite();
    return site ? site->GetHomePage() : nullptr;
}

// The column titles of the home page's data; none when it has no data or
// the data does not parse to a root element.
std::optional<std::vector<utfstring>> HomePageColumns()
{
    const CPage* const page = DataHomePage();
    if (!page)
        return std::nullopt;
    try
    {
        CXmlDoc document;
        const CXmlNode root = page->GetDataXml(document);
        if (!root.GetNode())
            return std::nullopt;
        const CXmlNodeList columns = document.SelectNodes(kColumnsPath);
        // Data with a root but no matching columns gives an empty list, which differs from the
        // none given for missing or unreadable data.
        std::vector<utfstring> titles;
        for (int i = 0; i < columns.GetCount(); ++i)
            titles.push_back(columns.GetItem(i).GetText());
        return titles;
    }
    catch (CError* error)
    {
        // Unreadable data counts as no data, so the error is released without a message.
        CError::Release(error);
        return std::nullopt;
    }
}

void ShowError(CError* error)
{
    CError::Report(error, kMessageBoxWarning);
    CError::Release(error);
}
} // namespace

CMapStyle* SitemapStyleChanger::GetSitemapStyleOfCurrentMap()
{
    const CSiteMap* const map = CSiteMap::GetCurrentMap();
    return map ? map->GetStyle() : nullptr;
}

CMapStyle* SitemapStyleChanger::GetCurrentlySelectedSitemapStyle()
{
    if (CSiteMap::GetCurrentMap())
        return GetSitemapStyleOfCurrentMap();
    return g_thePrefs.m_mapStyle.get();
}

bool SitemapStyleChanger::ChangeSitemapStyleTo(int32_t number)
{
    // A template style whose stylesheet is not installed draws nothing.
    if (!CMapStyle::IsValidStyleNumber(number))
        return false;
    try
    {
        if (const CMapStyle* const settings = g_thePrefs.m_mapStyle.get())
        {
            const std::unique_ptr<CMapStyle> style = CMapStyle::NewStyle(number, settings);
            g_thePrefs.SetMapStyle(*style);
        }
        CSiteMap* const current = CSiteMap::GetCurrentMap();
        // The settings have the new number by now, so a missing map or a map already in this style
        // only skips the rebuild.
        if (!current || !current->GetStyle() || current->GetStyle()->GetStyleNumber() == number)
            return false;
        std::unique_ptr<CSiteMap> map = CSiteMap::NewMap(CMapStyle::NewStyle(number, current->GetStyle()));
        map->SetMode(CSiteMap::kModeNormal);
        map->Create();
        map->SetThumbnailFolder(current->GetThumbnailFolder());
        map->Redraw();
        map->SaveTemp(kSaveTempAfterEdit, false);
        // The swap comes last: an error in any step above leaves the old map current and frees the
        // unfinished one. The old map is also still needed above for its style and thumbnail
        // folder.
        CSiteMap::SetCurrentMap(std::move(map));
        return true;
    }
    catch (CError* error)
    {
        ShowError(error);
        return false;
    }
}

bool SitemapStyleChanger::ChangeSitemapTitleFormatTo(int64_t format)
{
    // The settings take the format even when no map is loaded or the map already has it.
    if (CMapStyle* const settings = g_thePrefs.m_mapStyle.get())
        settings->titleStyle.m_value = format;
    CMapStyle* const style = GetSitemapStyleOfCurrentMap();
    if (!style || style->titleStyle.m_value == format)
        return false;
    style->titleStyle.m_value = format;
    return RedrawCurrentMap();
}

bool SitemapStyleChanger::ChangeSitemapDataStyle(int32_t kind, int64_t column)
{
    CMapStyle* const style = GetSitemapStyleOfCurrentMap();
    if (!style)
        return false;
    style->dataStyle.m_value = kind;
    // With three columns, 0 to 2 are accepted; 3 or -1 leaves the earlier column in place, but the
    // new kind still applies and the map is redrawn.
    if (kind == 2 || kind == 3)
        if (const auto columns = HomePageColumns();
            columns && column >= 0 && column < static_cast<int64_t>(columns->size()))
            style->dataColumn.m_value = column;
    return RedrawCurrentMap();
}

bool SitemapStyleChanger::RedrawCurrentMap()
{
    // Callers have already found a style through the current map, so the map is not null here.
    CSiteMap* const map = CSiteMap::GetCurrentMap();
    try
    {
        map->SetMode(CSiteMap::kModeNormal);
        map->Redraw();
        map->SaveTemp(kSaveTempAfterEdit, false);
        return true;
    }
    catch (CError* error)
    {
        ShowError(error);
        return false;
    }
}

std::optional<std::vector<utfstring>> SitemapStyleChanger::GetGraphDataColumns()
{
    const CMapStyle* const style = GetSitemapStyleOfCurrentMap();
    if (!style || !style->SupportsDataCharts())
        return std::nullopt;
    return HomePageColumns();
}
