/*
 * Keeps one shared list of zoom icons and temporary documents, guarded by a single mutex. The
 * icons are loaded by the first getter called, while saves add paths that Term later deletes. Term
 * empties everything and clears m_loaded, so a later call for an icon would load both again.
 */
#include "Maps/MapIconList.h"

#include "Foundation/Files/PathUtil.h"
#include "Platform/WinPort.h"
#include "Maps/SiteMap.h"
#include "Settings/Prefs.h"

#include <algorithm>
#include <cwctype>

namespace
{
OsString Lower(OsString text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}
} // namespace

CMapIconList& CMapIconList::Get()
{
    static CMapIconList list;
    return list;
}

// Call with m_mutex held: the mutex is not recursive, so this must not lock it again.
void CMapIconList::LoadIcons()
{
    if (m_loaded)
        return;
    m_zoomIn.LoadResourceBitmap(L"Map/zoomIn.png", true);
    m_zoomOut.LoadResourceBitmap(L"Map/zoomOut.png", true);
    m_loaded = true;
}

const CDrawBitmap& CMapIconList::ZoomInIcon()
{
    std::lock_guard hold(m_mutex);
    LoadIcons();
    return m_zoomIn;
}

const CDrawBitmap& CMapIconList::ZoomOutIcon()
{
    std::lock_guard hold(m_mutex);
    LoadIcons();
    return m_zoomOut;
}

void CMapIconList::RecordTempFile(const OsString& path)
{
    const OsString tempFolder = g_thePrefs.m_tmpDir;
    if (!tempFolder.empty() && Lower(path).find(Lower(tempFolder)) != OsString::npos)
        return;
    std::lock_guard hold(m_mutex);
    // A path saved twice is kept once.
    if (std::find(m_tempFiles.begin(), m_tempFiles.end(), path) == m_tempFiles.end())
        m_tempFiles.push_back(path);
}

std::vector<OsString> CMapIconList::GetTempFiles() const
{
    std::lock_guard hold(m_mutex);
    return m_tempFiles;
}

void CMapIconList::Term()
{
    // The current map goes first and before the lock is taken, so its destructor may still use
    // this list without a deadlock.
    CSiteMap::SetCurrentMap(nullptr);
    CMapIconList& list = Get();
    std::lock_guard hold(list.m_mutex);
    for (const OsString& path : list.m_tempFiles)
    {
        DeleteFile(path.c_str());
        for (const wchar_t* extension :
             {g_thePrefs.m_htmlExtension.m_value.c_str(), L".map", L".gif", L".png", L".jpg", L".bmp"})
        {
            wchar_t companion[4096] = {};
            ReplaceExtension(path.c_str(), extension, companion, 4096);
            // A recorded file that already has this extension was deleted above.
            if (path != companion)
                DeleteFile(companion);
        }
    }
    list.m_tempFiles.clear();
    list.m_zoomIn.Release();
    list.m_zoomOut.Release();
    list.m_loaded = false;
}
