#include "Checking/PageCheckWatch.h"

#include <atomic>
#include <mutex>

namespace
{

std::atomic<CPageCheckWatch*> s_current{nullptr};
std::mutex s_calls;

} // namespace

CPageCheckWatch::CPageCheckWatch(Callback callback)
    : m_callback(std::move(callback)), m_previous(s_current.exchange(this))
{
}

CPageCheckWatch::~CPageCheckWatch()
{
    s_current.store(m_previous);
}

bool CPageCheckWatch::IsWatching()
{
    return s_current.load() != nullptr;
}

void CPageCheckWatch::Notify(const CValidator& validator)
{
    // Page checks finish on the scan thread or on the thread that finishes
    // their copies, which the crawl joins before it returns; the watch's
    // owner waits for the crawl before it goes. The callback is called once
    // at a time.
    if (CPageCheckWatch* watch = s_current.load(); watch && watch->m_callback)
    {
        const std::lock_guard<std::mutex> hold(s_calls);
        watch->m_callback(validator);
    }
}
