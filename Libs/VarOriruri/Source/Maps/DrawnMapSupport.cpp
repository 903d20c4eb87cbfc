/*
 * Picks the picture and label colour of a page, answers questions about the home site, and saves
 * drawn maps that have sub-maps. A style collects its nodes' areas first and hands them to
 * SaveDrawnMap, which writes the document, the drawing and the map page in that order. Saving a
 * sub-map happens while the parent's page is open, and only the top map moves the progress
 * display.
 */
#include "Maps/DrawnMapSupport.h"

#include "Crawl/Page.h"
#include "Crawl/PageTree.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Text/TextConversion.h"
#include "Maps/ImageMap.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"

#include <filesystem>

CDrawBitmap GetPageMapImage(const CSiteMap& map, const CPage* page, bool showErrors)
{
    return GetPageMapImage(&map, page, showErrors);
}

CDrawBitmap GetPageMapImage(const CSiteMap* map, const CPage* page, bool showErrors)
{
    if (!page)
        return {};
    CDrawBitmap icon = g_theWeb.GetMimeIcon(page->GetEffectiveMimeType().c_str());
    // An icon without a resource path does not count, and the search goes on to status and
    // thumbnail.
    if (!icon.IsEmpty() && !icon.m_resourcePath.empty())
        return icon;
    const int32_t status = page->GetStatus();
    if (showErrors && !IsSuccessStatus(status))
        return g_theWeb.GetStatusImageForStatus(status);
    bool found = false;
    {
        // The lock covers the read of m_thumbnail only, so it is not held during the file access
        // below.
        CCriticalSectionLock hold(g_theWeb.GetLock());
        found = page->m_thumbnail == kThumbnailInFile;
    }
    if (map && (found || page->TestFlag(PageFlag::ThumbnailTaken)))
    {
        const OsString path = Utf8ToOs(map->GetThumbnailPath(page, MapSave::Temporary));
        std::error_code error;
        // With the error code passed in, a path that cannot be examined counts as no thumbnail
        // instead of throwing.
        if (std::filesystem::is_regular_file(OsToUtf8(path), error))
        {
            CDrawBitmap thumbnail;
            thumbnail.LoadResourceBitmap(path, false);
            if (!thumbnail.IsEmpty())
                return thumbnail;
        }
    }
    return g_theWeb.GetStatusImageForStatus(status);
}

bool IsRecentlyModified(const CPage* page)
{
    if (!page)
        return false;
    const TimeTicks modified = page->m_headers.m_lastModified;
    // A time of 0 is not recent, even if the cutoff is 0 too.
    return modified != 0 && static_cast<uint64_t>(modified) >= g_thePrefs.GetNewPageCutoff();
}

bool IsHomeSiteHomePage(const CPage* page)
{
    const CSite* site = g_theWeb.GetHomeSite();
    return page && site && site->GetHomePage() == page;
}

bool HomeSiteLinksToOnePage()
{
    const CSite* site = g_theWeb.GetHomeSite();
    return site && site->HomeLinksToOnePage();
}

int64_t CountTreeAncestors(const CTreePageStruct* node)
{
    int64_t count = 0;
    for (const CTreePageStruct* parent = node ? node->GetParent() : nullptr; parent;
         parent = parent->GetParent())
        ++count;
    return count;
}

int32_t GetMapTextColour(int64_t mapFontColor)
{
    // The low 32 bits are tested as well because -1 kept as an unsigned 32-bit value arrives as
    // 4294967295, which is not equal to -1.
    return mapFontColor == -1 || (mapFontColor & 0xFFFFFFFF) == 0xFFFFFFFF
               ? 0x000000
               : static_cast<int32_t>(mapFontColor);
}

void SaveDrawnMap(CImageMap& map, const OsString* path, uint32_t flags, int depth,
                  const std::vector<DrawnMapArea>& areas, const char* extraHtml)
{
    const bool top = map.GetTopMap() == &map;
    // At least 1, since the progress values are divided by it.
    const int64_t weight = std::max<int64_t>(1, map.GetSaveWeight());
    if (top)
        AppSetProgressRange(0, 30);
    // The qualified call bypasses the virtual Save; an override such as CGridMap::Save would lead
    // straight back here.
    map.CSiteMap::Save(path, flags, depth);
    if (top)
        AppSetProgressRange(30, 100);
    int64_t done = 0;
    if (flags & MapSave::Graphics)
    {
        map.SaveSvg(map.GetHtmlPath(), flags);
        if (top)
        {
            // The drawing counts 1, each sub-map 2 and the closing 1. With two sub-maps the weight
            // is 6, and a save with drawing and page reports 16, 50, 83 and 100.
            AppProgress(100 / weight);
            done = 1;
        }
        else
            map.ReleaseSurface();
    }
    if (flags & MapSave::HtmlPage)
    {
        map.OpenHtml(map.GetHtmlPath(), flags);
        for (const DrawnMapArea& area : areas)
        {
            if (area.linkPage && area.page)
                map.AddLink(area.page, area.pageArea);
            if (area.subMap == -1)
                map.AddSubMapArea(-1, area.icon);
            else if (area.subMap > 0)
            {
                if (map.SaveSubMap(area.subMap, area.page, flags, depth))
                    map.AddSubMapArea(area.subMap, area.icon);
                else
                    map.AddDisabledSubMapArea(area.subMap, area.icon);
                if (top)
                {
                    done += 2;
                    AppProgress(done * 100 / weight);
                }
            }
        }
        map.CloseHtml(extraHtml);
    }
    if (top)
        AppProgress((done * 100 + 100) / weight);
}
