#pragma once
// The open and save jobs of site-map documents: built on the caller's stack
// and run in place by RunThread, which rethrows an error the job stored.
#include "Platform/StringTypes.h"
#include "Foundation/Threads/WorkerThread.h"

#include <cstdint>

class CSiteMap;

class CMapLoadThread : public CWorkerThread
{
public:
    explicit CMapLoadThread(const OsString& path) : m_path(path) {}
    // The opened map, which is the current map (none before the run).
    CSiteMap* GetMap() const { return m_map; }

protected:
    void ThreadProc() override;

private:
    OsString m_path;
    CSiteMap* m_map = nullptr;
};

class CMapSaveThread : public CWorkerThread
{
public:
    CMapSaveThread(CSiteMap* map, const OsString& path, uint32_t flags, int depth)
        : m_map(map), m_path(path), m_flags(flags), m_depth(depth)
    {
    }

protected:
    void ThreadProc() override;

private:
    CSiteMap* m_map;
    OsString m_path;
    uint32_t m_flags;
    int m_depth;
};
