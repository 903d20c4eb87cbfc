#pragma once
// Destroys objects on a thread of its own, so that a large release (a page's
// annotated copy, freed node by node) does not hold up the thread that let it
// go. At most a few objects wait; past that, Release destroys the object on
// the caller's thread. The thread starts with the first release and ends
// with the releaser, which first destroys whatever still waits. An object's
// destructor must not need the releasing thread's state, and must not throw.
#include "Foundation/Threads/HeldObject.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class CBackgroundRelease
{
public:
    explicit CBackgroundRelease(size_t mostWaiting = 2);
    ~CBackgroundRelease();
    CBackgroundRelease(const CBackgroundRelease&) = delete;
    CBackgroundRelease& operator=(const CBackgroundRelease&) = delete;

    template <class T> void Release(std::unique_ptr<T> object)
    {
        if (object)
            Post(std::make_unique<CHeldObject<T>>(std::move(object)));
    }

private:
    void Post(std::unique_ptr<CHeld> held);
    void Work();

    const size_t m_mostWaiting;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<CHeld>> m_waiting;
    bool m_stopping = false;
    std::thread m_thread;
};
