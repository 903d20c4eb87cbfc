// The page's thumbnail operations that ask a site map where its thumbnails
// lie: whether a thumbnail file is there, finding the files of an opened
// map and writing the pictures of a map folder that has none.
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Web.h"
#include "Drawing/BitmapFile.h"
#include "Foundation/Error.h"
#include "Foundation/Files/PathUtil.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"
#include "Maps/DrawnMapSupport.h"
#include "Maps/SiteMap.h"

bool CPage::HasThumbnailFile(const CSiteMap* map) const
{
    if (!map)
        return false;
    const OsString path = Utf8ToOs(map->GetThumbnailPath(this, MapSave::Temporary));
    return !path.empty() && FileExists(path.c_str()) && GetFileSize(path.c_str()) > 0;
}

bool CPage::HasCurrentMapThumbnailFile() const
{
    return HasThumbnailFile(CSiteMap::GetCurrentMap());
}

void CPage::FindThumbnailFile(const CSiteMap& map)
{
    if (g_theWeb.m_scope == CrawlScope::AllSites)
        return;
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        if (m_thumbnail != 0 || (m_link && m_link->m_type == CLink::typeUserPage))
            return;
    }
    if (!g_theWeb.GetMimeIconType(GetEffectiveMimeType().c_str()).empty())
        return;
    if (!HasThumbnailFile(&map))
    {
        // Opening a document whose folder lacked the pictures wrote them
        // (as taken thumbnails, ".png"); a document opened again before it
        // was saved does not know that yet.
        if (TestFlag(PageFlag::ThumbnailTaken))
            return;
        SetFlags(PageFlag::ThumbnailTaken, true);
        if (!HasThumbnailFile(&map))
        {
            SetFlags(PageFlag::ThumbnailTaken, false);
            return;
        }
    }
    CCriticalSectionLock hold(g_theWeb.GetLock());
    m_thumbnail = kThumbnailInFile;
}

void CPage::SaveThumbnail(const OsString& folder)
{
    SetFlags(PageFlag::ThumbnailTaken, true);
    utfstring name = GetThumbnailFileName(false);
    // The image writer adds the extension itself.
    const utfstring extension = ".png";
    if (name.size() > extension.size() && name.ends_with(extension))
        name.resize(name.size() - extension.size());
    try
    {
        const CDrawBitmap picture = GetPageMapImage(CSiteMap::GetCurrentMap(), this, false);
        SavePngFile(picture.m_image, (folder + Utf8ToOs(name)).c_str());
    }
    catch (CError* error)
    {
        g_theLog.Log(kLogError, "CPage::SaveThumbnail failed\n");
        CError::Release(error);
    }
}
