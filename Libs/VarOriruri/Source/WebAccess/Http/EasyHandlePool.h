// libcurl easy handles kept between requests, so that a request to a server
// that answered a moment ago goes over the connection that is still open.
#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

class CEasyHandlePool
{
public:
    struct Deleter
    {
        void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    };
    using Handle = std::unique_ptr<CURL, Deleter>;

    // A handle lent for one request; it goes back to the pool, its options
    // reset, when the lease ends.
    class CLease
    {
    public:
        CLease(CEasyHandlePool& pool, Handle handle) : m_pool(&pool), m_handle(std::move(handle)) {}
        CLease(CLease&&) noexcept = default;
        CLease& operator=(CLease&&) = delete;
        CLease(const CLease&) = delete;
        CLease& operator=(const CLease&) = delete;
        ~CLease();

        CURL* get() const { return m_handle.get(); }
        explicit operator bool() const { return m_handle != nullptr; }

    private:
        CEasyHandlePool* m_pool;
        Handle m_handle;
    };

    // Idle handles kept at most; more are closed when they come back.
    static constexpr std::size_t kMaxIdle = 16;

    CEasyHandlePool() = default;
    CEasyHandlePool(const CEasyHandlePool&) = delete;
    CEasyHandlePool& operator=(const CEasyHandlePool&) = delete;
    ~CEasyHandlePool() = default;

    // An idle handle, or a new one; the lease holds none when libcurl could
    // not make one.
    CLease Acquire();
    // Closes every idle handle with its connections. Handles on loan come
    // back afterwards and are kept.
    void Clear();
    std::size_t IdleCount() const;

private:
    void GiveBack(Handle handle);

    mutable std::mutex m_mutex;
    std::vector<Handle> m_idle;
};
