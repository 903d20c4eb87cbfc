#pragma once
// A job that runs on an "Async Queue" of its own slot: RunThread queues
// ThreadProc and returns at once; Wait blocks until the slot's queue has
// finished. An error of the job never crosses threads as an exception: it
// becomes the worker's pending error, which the worker's next RunThread
// throws on its owner's thread.
//
// A worker's slot is the number of workers alive when it was built; each of
// the 30 slots holds a queue made on first use and kept for the life of the
// process. Workers that share a slot share its queue. With 30 or more
// workers alive RunThread refuses with the static out-of-memory error.
#include "Foundation/Threads/WorkerThread.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

class COperationQueue;

inline constexpr int64_t kAsyncQueueSlots = 30;
inline constexpr const char* kAsyncQueueName = "Async Queue";

class CAsyncThread : public CWorkerThread
{
public:
    CAsyncThread();
    // Waits for this worker's own queued runs; the owner should have called
    // Wait before destroying a worker whose derived parts the job uses.
    ~CAsyncThread() override;

    void RunThread() override;
    // Clears the running flag and blocks until every operation of the
    // slot's queue has finished.
    void Wait() override;

    int64_t GetQueueSlot() const { return m_slot; }

    // How many async workers exist.
    static int64_t GetLiveCount();
    // The queue of a slot, null when the slot is empty or outside the table.
    static COperationQueue* GetQueue(int64_t slot);

private:
    void RunJob();
    void EndOfRun();

    int64_t m_slot;
    // Runs of this worker that are queued or running.
    std::mutex m_runsMutex;
    std::condition_variable m_runsDone;
    size_t m_runs = 0;
};
