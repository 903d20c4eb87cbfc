#pragma once
// Adds the time of a scope to a log timer, however the scope is left.
#include "Crawl/Web.h"
#include "Foundation/LogContext.h"

class CTimedScope
{
public:
    explicit CTimedScope(CLogTimer& timer) : m_timer(timer) { m_timer.Start(); }
    explicit CTimedScope(WebTimer timer) : CTimedScope(g_theWeb.GetTimer(timer)) {}
    ~CTimedScope() { m_timer.Stop(); }
    CTimedScope(const CTimedScope&) = delete;
    CTimedScope& operator=(const CTimedScope&) = delete;

private:
    CLogTimer& m_timer;
};
