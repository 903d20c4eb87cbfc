#pragma once
// Remembers the proxies the system named for an origin for a short while.
// Asking the system costs a read of its settings on every request (libproxy
// reads the desktop's settings and the environment each time, behind one
// lock), which the download threads would otherwise queue for on every page
// of a crawl. A change of the settings is seen once the lifetime has passed.
#include "WebAccess/Http/ProxySettings.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

class CRememberedProxies final : public CProxyResolver
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    CRememberedProxies(std::unique_ptr<CProxyResolver> system, std::chrono::milliseconds lifetime,
                       Clock clock = &std::chrono::steady_clock::now);

    std::vector<utfstring> GetProxies(const utfstring& address) override;

    // The part of an address the answer is remembered under: its scheme,
    // user and host and port ("http://host:8080"), or the whole address
    // when it has no "://".
    static utfstring OriginOf(const utfstring& address);

private:
    struct CEntry
    {
        std::chrono::steady_clock::time_point m_asked;
        std::vector<utfstring> m_proxies;
    };

    const std::unique_ptr<CProxyResolver> m_system;
    const std::chrono::milliseconds m_lifetime;
    const Clock m_clock;
    std::mutex m_mutex;
    std::unordered_map<utfstring, CEntry> m_entries;
};
