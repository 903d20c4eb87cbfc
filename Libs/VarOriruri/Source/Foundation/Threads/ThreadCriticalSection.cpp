// The recursive lock over POSIX threads.
#include "Foundation/Threads/ThreadCriticalSection.h"

#include "Platform/WinPort.h"

CThreadCriticalSection::CThreadCriticalSection() : m_initialised(0), m_owner(0), m_count(0), m_buildError(0)
{
    int err = pthread_mutexattr_init(&m_attributes);
    if (err == 0)
    {
        // The lock counts its own recursion: the mutex is taken by a
        // thread's outermost Lock only. Holds are short, so a thread that
        // finds it taken spins a little before it sleeps.
        err = pthread_mutexattr_settype(&m_attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
        if (err == 0)
            err = pthread_mutex_init(&m_mutex, &m_attributes);
        if (err != 0)
            pthread_mutexattr_destroy(&m_attributes);
    }
    m_buildError = err;
    if (err == 0)
        m_initialised.store(1);
}

CThreadCriticalSection::~CThreadCriticalSection()
{
    if (m_initialised.exchange(0) != 0)
    {
        pthread_mutex_destroy(&m_mutex);
        pthread_mutexattr_destroy(&m_attributes);
    }
}

void CThreadCriticalSection::Lock()
{
    if (m_initialised.load() == 0)
        return;
    // Only this thread stores its own id as the owner, so the id read
    // back is this thread's exactly while it holds the lock.
    const uint64_t self = GetThreadId();
    if (m_owner.load() == self)
    {
        m_count.fetch_add(1);
        return;
    }
    pthread_mutex_lock(&m_mutex);
    m_owner.store(self);
    m_count.store(1);
}

void CThreadCriticalSection::Unlock()
{
    if (m_initialised.load() == 0)
        return;
    // Only the holder may release: a stray Unlock (say, one paired with a
    // Lock made before the constructor ran) must not drop someone else's hold.
    if (m_owner.load() != GetThreadId() || m_count.load() <= 0)
        return;
    if (m_count.fetch_sub(1) != 1)
        return;
    m_owner.store(0);
    pthread_mutex_unlock(&m_mutex);
}
