// The system proxy settings through libproxy, which reads the desktop's
// settings and the *_proxy environment variables. One factory serves the
// process; its calls are serialised.
#include "WebAccess/Http/ProxySettings.h"
#include "WebAccess/Http/RememberedProxies.h"

#include <mutex>
#include <proxy.h>

namespace
{

class CLibproxyResolver : public CProxyResolver
{
public:
    CLibproxyResolver() : m_factory(px_proxy_factory_new()) {}
    ~CLibproxyResolver() override
    {
        if (m_factory)
            px_proxy_factory_free(m_factory);
    }
    CLibproxyResolver(const CLibproxyResolver&) = delete;
    CLibproxyResolver& operator=(const CLibproxyResolver&) = delete;

    std::vector<utfstring> GetProxies(const utfstring& address) override
    {
        std::vector<utfstring> result;
        if (!m_factory)
            return result;
        std::lock_guard<std::mutex> hold(m_mutex);
        char** proxies = px_proxy_factory_get_proxies(m_factory, address.c_str());
        if (!proxies)
            return result;
        for (char** proxy = proxies; *proxy; ++proxy)
            result.emplace_back(*proxy);
        px_proxy_factory_free_proxies(proxies);
        return result;
    }

private:
    std::mutex m_mutex;
    pxProxyFactory* m_factory;
};

} // namespace

std::unique_ptr<CProxyResolver> MakeSystemProxyResolver()
{
    // The settings are read again for an origin after a few seconds, so a
    // change made during a crawl reaches it.
    constexpr std::chrono::seconds kLifetime{5};
    return std::make_unique<CRememberedProxies>(std::make_unique<CLibproxyResolver>(), kLifetime);
}
