#pragma once
// Objects handed back to the thread that made them, to be destroyed there. A
// block freed on the thread that allocated it goes back into that thread's
// cache and arena, ready for its next work; freed on another thread it goes
// through that thread's cache and back to the arena under the arena's lock,
// against the allocating thread's own use of it. A thread that builds large
// trees of small blocks (page copies) keeps an inbox and destroys what waits
// in it between its works. The owner marks itself the thread's current inbox,
// so what it builds can say where it goes back to. At most a few objects
// wait; past that, or once the owner has closed the inbox, Release leaves the
// object with the caller. An object's destructor must not need the releasing
// thread's state, and must not throw.
#include "Foundation/Threads/HeldObject.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class CReleaseInbox
{
public:
    // `wake` tells the owner that something waits. It is called under the
    // inbox's lock, so it is never called once Close has returned; the
    // owner must not hold what `wake` takes while it releases into,
    // drains or closes the inbox (HasWaiting takes no lock).
    CReleaseInbox(std::function<void()> wake, size_t mostWaiting);
    ~CReleaseInbox();
    CReleaseInbox(const CReleaseInbox&) = delete;
    CReleaseInbox& operator=(const CReleaseInbox&) = delete;

    // Takes the object for its owner to destroy: false, the object left
    // with the caller, when the inbox is closed or full.
    template <class T> bool Release(std::unique_ptr<T>& object)
    {
        if (!object)
            return true;
        auto held = std::make_unique<CHeldObject<T>>(std::move(object));
        if (Post(held))
            return true;
        object = std::move(held->m_object);
        return false;
    }

    // On the owner's thread: destroys what waits.
    void Drain();
    bool HasWaiting() const;
    // On the owner's thread, as it ends: destroys what waits and takes no
    // more.
    void Close();

    // The inbox of the calling thread's owner, if it has one.
    static std::shared_ptr<CReleaseInbox> Current();
    // Makes the inbox its thread's current one for the scope's life.
    class CScope
    {
    public:
        explicit CScope(std::shared_ptr<CReleaseInbox> inbox);
        ~CScope();
        CScope(const CScope&) = delete;
        CScope& operator=(const CScope&) = delete;

    private:
        std::shared_ptr<CReleaseInbox> m_before;
    };

private:
    // False, the object left in `held`, when the inbox does not take it.
    template <class H> bool Post(std::unique_ptr<H>& held)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_closed || m_waiting.size() >= m_mostWaiting)
            return false;
        m_waiting.push_back(std::move(held));
        m_count.store(m_waiting.size());
        m_wake();
        return true;
    }

    const std::function<void()> m_wake;
    const size_t m_mostWaiting;
    std::mutex m_lock;
    std::deque<std::unique_ptr<CHeld>> m_waiting;
    // The size of m_waiting, read without the lock.
    std::atomic<size_t> m_count{0};
    bool m_closed = false;
};
