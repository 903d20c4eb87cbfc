// Jobs on the asynchronous queues.
#include "Foundation/Threads/AsyncThread.h"

#include "Foundation/Error.h"
#include "Foundation/LogContext.h"
#include "Foundation/Threads/OperationQueue.h"

#include <array>
#include <exception>
#include <new>

namespace
{

// The slot table and the live count change together under this lock.
std::mutex g_slotMutex;
std::array<COperationQueue*, kAsyncQueueSlots> g_queues{};
int64_t g_liveCount = 0;

// An error made on a queue thread must not throw: without memory for it the
// static out-of-memory error stands in.
CError* NewInternalError(int line)
{
    CError* error = new (std::nothrow) CInternalError(kErrInternal, __FILE__, line);
    return error ? error : CMemFullError::GetSafeError();
}

} // namespace

CAsyncThread::CAsyncThread()
{
    std::lock_guard hold(g_slotMutex);
    m_slot = g_liveCount;
    // The queues are never deleted: they live until the process ends.
    if (m_slot < kAsyncQueueSlots && !g_queues[m_slot])
        g_queues[m_slot] = new COperationQueue(kAsyncQueueName);
    ++g_liveCount;
}

CAsyncThread::~CAsyncThread()
{
    {
        std::unique_lock hold(m_runsMutex);
        m_runsDone.wait(hold, [this] { return m_runs == 0; });
    }
    std::lock_guard hold(g_slotMutex);
    --g_liveCount;
}

int64_t CAsyncThread::GetLiveCount()
{
    std::lock_guard hold(g_slotMutex);
    return g_liveCount;
}

COperationQueue* CAsyncThread::GetQueue(int64_t slot)
{
    std::lock_guard hold(g_slotMutex);
    return slot >= 0 && slot < kAsyncQueueSlots ? g_queues[slot] : nullptr;
}

void CAsyncThread::RunThread()
{
    g_theLog.Log(kLogThread, "CAsyncThread::RunThread IN\n");
    if (GetLiveCount() >= kAsyncQueueSlots)
        throw CMemFullError::GetSafeError(__FILE__, __LINE__);
    // Only an error of an earlier run is thrown here, never one of the run
    // queued now, however fast that fails.
    CError* const earlier = TakePendingError();
    if (COperationQueue* queue = GetQueue(m_slot))
    {
        {
            std::lock_guard hold(m_runsMutex);
            ++m_runs;
        }
        queue->AddOperation([this] { RunJob(); });
    }
    if (CError* error = earlier)
    {
        g_theLog.Log(kLogError, "CAsyncThread::RunThread rethrowing exception\n");
        throw error;
    }
    g_theLog.Log(kLogThread, "CAsyncThread::RunThread OUT\n");
}

void CAsyncThread::Wait()
{
    m_running.store(0);
    if (COperationQueue* queue = GetQueue(m_slot))
        queue->WaitUntilAllOperationsAreFinished();
}

void CAsyncThread::RunJob()
{
    // A failed job leaves the running flag set until Wait clears it.
    try
    {
        g_theLog.Log(kLogThread, "CWorkerThread::ThreadProc IN\n");
        m_running.store(1);
        ThreadProc();
        g_theLog.Log(kLogThread, "CWorkerThread::ThreadProc OUT\n");
        m_running.store(0);
    }
    catch (CError* error)
    {
        g_theLog.Log(kLogError, "CAsyncThread::RunThread: caught CError\n");
        SetPendingError(error);
    }
    catch (const std::exception&)
    {
        g_theLog.Log(kLogError, "CAsyncThread::RunThread: caught std::exception\n");
        SetPendingError(NewInternalError(__LINE__));
    }
    catch (...)
    {
        g_theLog.Log(kLogError, "CAsyncThread::RunThread: caught unknown exception\n");
        SetPendingError(NewInternalError(__LINE__));
    }
    EndOfRun();
}

void CAsyncThread::EndOfRun()
{
    std::lock_guard hold(m_runsMutex);
    if (--m_runs == 0)
        m_runsDone.notify_all();
}
