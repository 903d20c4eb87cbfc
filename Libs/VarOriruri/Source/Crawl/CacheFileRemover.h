#pragma once
// Removes the cache files of collected pages. While download threads run,
// the scan thread only queues a file and the download threads remove the
// queue between their downloads, so the removal costs the scan thread
// nothing; a full queue, or a crawl without download threads, removes at
// once. A removed page's cache file is never written again: the page forgot
// its name, and a new download makes a new file.
#include "Platform/StringTypes.h"

#include <atomic>
#include <mutex>
#include <vector>

class CCacheFileRemover
{
public:
    // Removes the file and the copy beside it (".dom"), or queues them.
    void Remove(OsString path);
    // Removes every file queued (any thread).
    void RemoveQueued();
    // Whether files are queued: on while download threads run. Turning it
    // off removes what is queued.
    void SetDeferring(bool deferring);

private:
    std::atomic<bool> m_deferring{false};
    std::mutex m_mutex;
    std::vector<OsString> m_queued;
};
