#pragma once
// STAND-IN, until site maps are built: what the crawl driver asks of the
// site-map document. No map kind exists yet, so NewMap
// makes none and a crawl ends without a map; the current map stays none.
// The site-map subsystem replaces this file; the callers keep these names.
#include "Platform/StringTypes.h"
#include "Maps/MapStyle.h"

#include <atomic>

class CSiteMap
{
public:
    virtual ~CSiteMap() { delete m_style; }
    // The map for the style (which it takes), or none; the style is freed
    // when no map is made.
    static CSiteMap* NewMap(CMapStyle* style)
    {
        delete style;
        return nullptr;
    }
    virtual void Create() = 0;
    virtual void SaveTemp(unsigned, bool) {}
    const OsString& GetThumbnailFolder() const { return m_thumbnailFolder; }
    void SetThumbnailFolder(const OsString& folder) { m_thumbnailFolder = folder; }
    CMapStyle* GetStyle() const { return m_style; }

    static CSiteMap* GetCurrentMap() { return s_current.load(); }
    // Makes the map current, deleting the previous one when it differs.
    static void SetCurrentMap(CSiteMap* map)
    {
        CSiteMap* previous = s_current.exchange(map);
        if (previous != map)
            delete previous;
    }

protected:
    CMapStyle* m_style = nullptr;
    OsString m_thumbnailFolder;

private:
    static inline std::atomic<CSiteMap*> s_current{nullptr};
};
