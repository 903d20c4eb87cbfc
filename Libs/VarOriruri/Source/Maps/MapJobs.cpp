/*
 * Each job hands a CError thrown by the map to SetPendingError, so that RunThread can rethrow it
 * to the caller.
 */
#include "Maps/MapJobs.h"

#include "Foundation/Error.h"
#include "Maps/SiteMap.h"

void CMapLoadThread::ThreadProc()
{
    try
    {
        m_map = CSiteMap::Open(m_path);
    }
    catch (CError* error)
    {
        SetPendingError(error);
    }
}

void CMapSaveThread::ThreadProc()
{
    try
    {
        if (m_map)
            m_map->Save(&m_path, m_flags, m_depth);
    }
    catch (CError* error)
    {
        SetPendingError(error);
    }
}
