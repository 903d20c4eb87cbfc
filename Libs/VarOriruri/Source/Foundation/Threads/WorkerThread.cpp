// Jobs that run in place, and the pause wait of the engine's loops.
#include "Foundation/Threads/WorkerThread.h"

#include "Foundation/Error.h"
#include "Foundation/LogContext.h"
#include "Foundation/Threads/WakeSignal.h"
#include "Platform/AppHost.h"

namespace
{

// A resume wakes the loop at once; this bounds a wait whose state was
// changed without the host's setters.
constexpr std::chrono::milliseconds kPauseStep{1500};

} // namespace

CWorkerThread::~CWorkerThread()
{
    CError::Release(TakePendingError());
}

void CWorkerThread::RunThread()
{
    g_theLog.Log(kLogThread, "CWorkerThread::RunThread IN\n");
    RunThreadProc();
    if (CError* error = TakePendingError())
    {
        g_theLog.Log(kLogError, "CWorkerThread::RunThread rethrowing exception\n");
        throw error;
    }
    g_theLog.Log(kLogThread, "CWorkerThread::RunThread OUT\n");
}

void CWorkerThread::RunThreadProc()
{
    // Clears the running flag however ThreadProc ends.
    struct RunningFlag
    {
        std::atomic<uint8_t>& running;
        explicit RunningFlag(std::atomic<uint8_t>& flag) : running(flag) { running.store(1); }
        ~RunningFlag() { running.store(0); }
    };
    g_theLog.Log(kLogThread, "CWorkerThread::ThreadProc IN\n");
    {
        RunningFlag flag(m_running);
        ThreadProc();
    }
    g_theLog.Log(kLogThread, "CWorkerThread::ThreadProc OUT\n");
}

void CWorkerThread::SetPendingError(CError* error)
{
    CError::Release(m_pendingError.exchange(error));
}

CError* CWorkerThread::TakePendingError()
{
    return m_pendingError.exchange(nullptr);
}

int32_t WaitWhilePaused()
{
    CWakeSignal& signal = CrawlWakeSignal();
    for (;;)
    {
        const uint64_t seen = signal.GetCount();
        const int32_t state = AppGetState();
        if (state != kHostPaused)
            return state;
        signal.WaitPast(seen, kPauseStep);
    }
}
