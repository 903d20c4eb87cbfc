#pragma once
// The engine's one lock: a recursive lock over a POSIX mutex (which spins
// briefly before it sleeps) that records which thread holds it and how many
// times. A lock that was never built (a static object whose constructor has
// not run yet, all bytes zero) or whose mutex could not be made does
// nothing, so static locks may be used during program load.
#include <atomic>
#include <cstdint>
#include <pthread.h>

class CThreadCriticalSection
{
public:
    CThreadCriticalSection();
    virtual ~CThreadCriticalSection();

    CThreadCriticalSection(const CThreadCriticalSection&) = delete;
    CThreadCriticalSection& operator=(const CThreadCriticalSection&) = delete;

    void Lock();
    // Does nothing when the calling thread does not hold the lock.
    void Unlock();

    // The error number of the first call that failed while building the
    // mutex, 0 when it was built.
    int GetBuildError() const { return m_buildError; }
    bool IsInitialised() const { return m_initialised.load() != 0; }
    // The thread that holds the lock (GetThreadId), 0 when it is free.
    uint64_t GetOwner() const { return m_owner.load(); }
    int32_t GetCount() const { return m_count.load(); }

private:
    pthread_mutex_t m_mutex;
    pthread_mutexattr_t m_attributes;
    std::atomic<uint8_t> m_initialised;
    std::atomic<uint64_t> m_owner;
    std::atomic<int32_t> m_count;
    int m_buildError;
};

// Holds a CThreadCriticalSection for the life of a scope.
class CCriticalSectionLock
{
public:
    explicit CCriticalSectionLock(CThreadCriticalSection& lock) : m_lock(lock) { m_lock.Lock(); }
    ~CCriticalSectionLock() { m_lock.Unlock(); }

    CCriticalSectionLock(const CCriticalSectionLock&) = delete;
    CCriticalSectionLock& operator=(const CCriticalSectionLock&) = delete;

private:
    CThreadCriticalSection& m_lock;
};
