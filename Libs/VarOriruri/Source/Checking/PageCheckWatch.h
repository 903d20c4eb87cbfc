#pragma once
// Sees the page checks of the process while it lives: the callback runs at
// the end of every page check with the page validator, its copy still in
// place (in a crawl on the thread that finishes the copies, one call at a
// time). For tests and diagnostics; watches nest, the newest one
// seeing the checks, and each restores the one before it when it goes.
#include <functional>

class CValidator;

class CPageCheckWatch
{
public:
    using Callback = std::function<void(const CValidator& validator)>;

    explicit CPageCheckWatch(Callback callback);
    ~CPageCheckWatch();
    CPageCheckWatch(const CPageCheckWatch&) = delete;
    CPageCheckWatch& operator=(const CPageCheckWatch&) = delete;

    // Hands the finished check to the current watch, if any.
    static void Notify(const CValidator& validator);
    // Whether a watch sees the checks.
    static bool IsWatching();

private:
    Callback m_callback;
    CPageCheckWatch* m_previous;
};
