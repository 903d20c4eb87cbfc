// The recursive lock over POSIX threads.
#include "Foundation/Threads/ThreadCriticalSection.h"

#include "Platform/WinPort.h"

CThreadCriticalSection::CThreadCriticalSection() : m_initialised(0), m_owner(0), m_count(0), m_buildError(0)
{
    int err = pthread_mutexattr_init(&m_attributes);
    if (err == 0)
    {
        err = pthread_mutexattr_settype(&m_attributes, PTHREAD_MUTEX_RECURSIVE);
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
    pthread_mutex_lock(&m_mutex);
    m_owner.store(GetThreadId());
    m_count.fetch_add(1);
}

void CThreadCriticalSection::Unlock()
{
    if (m_initialised.load() == 0)
        return;
    // Only the holder may release: a stray Unlock (say, one paired with a
    // Lock made before the constructor ran) must not drop someone else's hold.
    if (m_owner.load() != GetThreadId() || m_count.load() <= 0)
        return;
    if (m_count.fetch_sub(1) == 1)
        m_owner.store(0);
    pthread_mutex_unlock(&m_mutex);
}
