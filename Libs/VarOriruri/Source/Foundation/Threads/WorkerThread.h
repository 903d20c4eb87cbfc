#pragma once
// Background jobs. A CWorkerThread runs its ThreadProc in place, on the
// thread that calls RunThread; the document open and save jobs and the page
// parser derive from it. WaitWhilePaused is where engine loops wait while
// the user has paused a scan.
#include <atomic>
#include <cstdint>

class CError;

class CWorkerThread
{
public:
    CWorkerThread() = default;
    // Releases a pending error that was never rethrown.
    virtual ~CWorkerThread();

    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Runs ThreadProc on the calling thread; an exception it lets escape
    // passes to the caller. Afterwards a pending error, when one is stored,
    // is taken out of the worker and thrown, so it is thrown only once.
    virtual void RunThread();
    // A job run in place is finished when RunThread returns.
    virtual void Wait() {}

    bool IsRunning() const { return m_running.load() != 0; }
    bool HasPendingError() const { return m_pendingError.load() != nullptr; }

protected:
    // The job's work.
    virtual void ThreadProc() = 0;

    // Runs ThreadProc with the running flag and its log lines around it.
    void RunThreadProc();
    // Stores the error for the next RunThread to throw; an error stored
    // earlier and never thrown is released.
    void SetPendingError(CError* error);
    // Takes the pending error out of the worker (null when none).
    CError* TakePendingError();

    std::atomic<uint8_t> m_running{0};

private:
    std::atomic<CError*> m_pendingError{nullptr};
};

// While the host state is paused (6), sleeps 1500 milliseconds and asks
// again; returns the last state read.
int32_t WaitWhilePaused();
