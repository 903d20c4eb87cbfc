#pragma once
// Finishes page checks' copies off the scan thread. Once the scan thread has
// ended a check in the crawl's order (CValidator::EndCheck), what is left
// touches only the validator and its copy: the link records and the issues
// written into it, the statistics rules summed over it, the page check watch
// told, and the copy freed node by node. A thread of its own does that, one
// check after the other in the order they came, through expressions it keeps
// compiled; the thread that built a copy frees it when it can take it, else
// a releasing thread does. At most a few checks wait:
// past that, Finish waits for the thread to take one. The thread starts with
// the first check and ends with the finisher, which first finishes whatever
// still waits and adds the thread's times to the web's timers.
#include "Foundation/LogContext.h"
#include "Foundation/Threads/BackgroundRelease.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class CValidator;

class CCheckFinisher
{
public:
    CCheckFinisher();
    ~CCheckFinisher();
    CCheckFinisher(const CCheckFinisher&) = delete;
    CCheckFinisher& operator=(const CCheckFinisher&) = delete;

    // Finishes the copy of the validator whose check has ended, then lets
    // the validator go; without a thread to be had, on the caller's thread.
    void Finish(std::unique_ptr<CValidator> validator);

    // The most validators a finisher holds at once: those waiting and the
    // one it finishes.
    static constexpr size_t MostHeld() { return kMostWaiting + 1; }

    // CValidator::FinishCopy, a fault logged as a failed collection of its
    // page; for a finisher's thread and for a check finished where no
    // finisher is.
    static void FinishCopy(CValidator& validator, CLogTimer& rulesTime, CLogTimer& statsTime);

private:
    static constexpr size_t kMostWaiting = 2;

    void Work();
    // Frees the validator's copy on the thread that made it when that
    // thread keeps an inbox and takes it, else on the releasing thread.
    void ReleaseCopy(CValidator& validator);

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<CValidator>> m_waiting;
    bool m_stopping = false;
    bool m_noThread = false;
    // The thread's times, added to the web's when it has ended.
    CLogTimer m_rulesTime;
    CLogTimer m_statsTime;
    CBackgroundRelease m_release;
    std::thread m_thread;
};
