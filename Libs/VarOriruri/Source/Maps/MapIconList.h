#pragma once
// What the maps share for the life of the process: the zoom icons of
// sub-map links ("Map/zoomIn.png" and "Map/zoomOut.png" in the graphics
// folder, loaded on first use) and the files temporary saves wrote outside
// the process's temporary folder. Term, at shut-down, deletes the current
// map, then those files with their companions, then releases the icons.
#include "Drawing/DrawBitmap.h"
#include "Platform/StringTypes.h"

#include <mutex>
#include <vector>

class CMapIconList
{
public:
    static CMapIconList& Get();

    const CDrawBitmap& ZoomInIcon();
    const CDrawBitmap& ZoomOutIcon();
    // Adds the path unless it lies in the process's temporary folder (the
    // settings layer removes that folder whole).
    void RecordTempFile(const OsString& path);
    std::vector<OsString> GetTempFiles() const;
    // Deletes the current map and the recorded files, each with the files of
    // the same name and the extensions of map pages and images.
    static void Term();

private:
    CMapIconList() = default;
    void LoadIcons();

    mutable std::mutex m_mutex;
    bool m_loaded = false;
    CDrawBitmap m_zoomIn;
    CDrawBitmap m_zoomOut;
    std::vector<OsString> m_tempFiles;
};
