#pragma once
// A named queue that runs its operations concurrently, each on a thread of
// the queue's own (threads are made as needed and kept for later
// operations), and can wait until all of them have finished. The threads
// carry the queue's name.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class COperationQueue
{
public:
    explicit COperationQueue(std::string name);
    // Waits for every operation, then ends the queue's threads.
    ~COperationQueue();

    COperationQueue(const COperationQueue&) = delete;
    COperationQueue& operator=(const COperationQueue&) = delete;

    // Starts the operation at once on an idle thread or a new one. The
    // operation must not let an exception escape.
    void AddOperation(std::function<void()> operation);
    // Starts each of the operations as AddOperation does, the caller waking
    // at most one idle thread: each thread that takes one wakes the next.
    void AddOperations(std::vector<std::function<void()>> operations);
    // Blocks until every operation added so far, and any added meanwhile,
    // has finished.
    void WaitUntilAllOperationsAreFinished();

    const std::string& GetName() const { return m_name; }
    // How many operations are queued or running.
    size_t GetOperationCount() const;

private:
    // Queues the operations and makes the threads the idle ones lack; with
    // the lock held. Whether an idle thread is to be woken.
    bool Queue(std::vector<std::function<void()>>& operations);
    void Work();

    const std::string m_name;
    mutable std::mutex m_mutex;
    std::condition_variable m_workReady;
    std::condition_variable m_allDone;
    std::deque<std::function<void()>> m_pending;
    size_t m_idle = 0;
    // Threads made that have not yet reached their loop.
    size_t m_starting = 0;
    size_t m_unfinished = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
