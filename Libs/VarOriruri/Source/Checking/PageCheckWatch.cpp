#include "Checking/PageCheckWatch.h"

#include <atomic>

namespace
{

std::atomic<CPageCheckWatch*> s_current{nullptr};

} // namespace

CPageCheckWatch::CPageCheckWatch(Callback callback)
    : m_callback(std::move(callback)), m_previous(s_current.exchange(this))
{
}

CPageCheckWatch::~CPageCheckWatch()
{
    s_current.store(m_previous);
}

void CPageCheckWatch::Notify(const CValidator& validator)
{
    // Page checks run on the scan thread only, which the watch's owner
    // waits for before it goes.
    if (CPageCheckWatch* watch = s_current.load(); watch && watch->m_callback)
        watch->m_callback(validator);
}
