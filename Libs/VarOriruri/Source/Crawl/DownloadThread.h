#pragma once
// A download thread of the global web: runs CWeb::DownloadPages on an
// operation queue of its own, fetching pages ahead of the scan thread.
#include "Foundation/Threads/AsyncThread.h"

#include <atomic>

class CDownloadThread final : public CAsyncThread
{
public:
    CDownloadThread() = default;
    // Makes sure the loop has ended before the record goes.
    ~CDownloadThread() override { Wait(); }

    void RunThread() override;
    // Asks the loop to end after its current page, wakes it when it waits
    // for work, and waits for it to end.
    void Wait() override;
    // Whether the loop should go on: running and not asked to stop.
    bool KeepsRunning() const { return IsRunning() && !m_stopRequested.load(); }

protected:
    void ThreadProc() override;

private:
    std::atomic<bool> m_stopRequested{false};
};
