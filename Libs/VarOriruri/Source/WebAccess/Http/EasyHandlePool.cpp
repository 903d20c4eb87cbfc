#include "WebAccess/Http/EasyHandlePool.h"

CEasyHandlePool::CLease::~CLease()
{
    if (m_handle)
        m_pool->GiveBack(std::move(m_handle));
}

CEasyHandlePool::CLease CEasyHandlePool::Acquire()
{
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        if (!m_idle.empty())
        {
            Handle handle = std::move(m_idle.back());
            m_idle.pop_back();
            return CLease(*this, std::move(handle));
        }
    }
    return CLease(*this, Handle(curl_easy_init()));
}

void CEasyHandlePool::GiveBack(Handle handle)
{
    // The options go (they point at the finished request's state); the live
    // connections, DNS entries and the share stay with the handle. The list
    // of cookie files a request named is freed first: a reset drops it
    // without freeing it (libcurl 7.88). Cookies kept in a share stay.
    curl_easy_setopt(handle.get(), CURLOPT_COOKIEFILE, static_cast<const char*>(nullptr));
    curl_easy_reset(handle.get());
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        if (m_idle.size() < kMaxIdle)
        {
            m_idle.push_back(std::move(handle));
            return;
        }
    }
    // A full pool: this one closes, outside the lock.
}

void CEasyHandlePool::Clear()
{
    std::vector<Handle> closing;
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        closing.swap(m_idle);
    }
}

std::size_t CEasyHandlePool::IdleCount() const
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    return m_idle.size();
}
