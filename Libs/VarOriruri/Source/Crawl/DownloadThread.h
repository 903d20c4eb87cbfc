#pragma once
// A download thread of the global web: runs CWeb::DownloadPages on an
// operation queue of its own, fetching pages ahead of the scan thread.
#include "Foundation/AsyncThread.h"

class CDownloadThread final : public CAsyncThread
{
public:
    CDownloadThread() = default;
    // Makes sure the loop has ended before the record goes.
    ~CDownloadThread() override { Wait(); }

protected:
    void ThreadProc() override;
};
