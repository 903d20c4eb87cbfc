#include "WebAccess/Http/RememberedProxies.h"

namespace
{
// More origins than this and the remembered answers are dropped together:
// a crawl of all sites meets many hosts, each asked again after a while.
constexpr size_t kMostOrigins = 1024;
} // namespace

CRememberedProxies::CRememberedProxies(std::unique_ptr<CProxyResolver> system,
                                       std::chrono::milliseconds lifetime, Clock clock)
    : m_system(std::move(system)), m_lifetime(lifetime), m_clock(std::move(clock))
{
}

utfstring CRememberedProxies::OriginOf(const utfstring& address)
{
    const size_t schemeEnd = address.find("://");
    if (schemeEnd == utfstring::npos)
        return address;
    const size_t pathStart = address.find_first_of("/?#", schemeEnd + 3);
    return pathStart == utfstring::npos ? address : address.substr(0, pathStart);
}

std::vector<utfstring> CRememberedProxies::GetProxies(const utfstring& address)
{
    if (!m_system)
        return {};
    const utfstring origin = OriginOf(address);
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        const auto found = m_entries.find(origin);
        if (found != m_entries.end() && m_clock() - found->second.m_asked < m_lifetime)
            return found->second.m_proxies;
    }
    // The system is asked outside the lock: two threads asking for one new
    // origin at once both ask, and the later answer stays.
    std::vector<utfstring> proxies = m_system->GetProxies(address);
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_entries.size() >= kMostOrigins)
        m_entries.clear();
    m_entries[origin] = CEntry{m_clock(), proxies};
    return proxies;
}
