/*
 * Hands validators from the calling thread to one worker through a short queue guarded by m_lock.
 * Finish adds at the back, Work takes from the front and does the slow part with the lock free.
 * One condition variable serves both the wait for room and the wait for work, so each change wakes
 * all waiters.
 */
#include "Checking/CheckFinisher.h"

#include "Checking/RuleExpressionScope.h"
#include "Checking/Validator.h"
#include "Crawl/Web.h"
#include "Foundation/Error.h"

#include <exception>
#include <system_error>
#include <utility>

CCheckFinisher::CCheckFinisher() = default;

CCheckFinisher::~CCheckFinisher()
{
    {
        // Set under the lock, so that Work cannot miss it between testing its condition and
        // falling asleep.
        const std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    // The join must come before the times are read, since Work writes them without the lock.
    if (m_thread.joinable())
        m_thread.join();
    // Only the elapsed times: the web's timers may be running.
    const auto add = [](CLogTimer& to, const CLogTimer& from)
    {
        CLogTimer elapsed;
        elapsed.m_elapsed = from.m_elapsed;
        to.Add(elapsed);
    };
    add(g_theWeb.GetTimer(WebTimer::CheckRules), m_rulesTime);
    add(g_theWeb.GetTimer(WebTimer::Stats), m_statsTime);
}

void CCheckFinisher::Finish(std::unique_ptr<CValidator> validator)
{
    if (!validator)
        return;
    {
        std::unique_lock<std::mutex> hold(m_lock);
        if (!m_noThread && !m_thread.joinable())
        {
            try
            {
                m_thread = std::thread([this] { Work(); });
            }
            catch (const std::system_error&)
            {
                // Remembered, so that later calls go straight to the caller's own thread.
                m_noThread = true;
            }
        }
        if (!m_noThread)
        {
            // With two validators waiting, this blocks until Work pops one.
            m_changed.wait(hold, [this] { return m_waiting.size() < kMostWaiting; });
            m_waiting.push_back(std::move(validator));
            // Woken once the lock is free, so that the thread does not wake
            // only to wait for it.
            hold.unlock();
            m_changed.notify_all();
            return;
        }
    }
    // No thread to be had: the caller finishes the copy, with the crawl's
    // own timers, and frees it.
    FinishCopy(*validator, g_theWeb.GetTimer(WebTimer::CheckRules), g_theWeb.GetTimer(WebTimer::Stats));
    ReleaseCopy(*validator);
}

void CCheckFinisher::FinishCopy(CValidator& validator, CLogTimer& rulesTime, CLogTimer& statsTime)
{
    // An exception that left Work would end the process; caught here, it also lets ReleaseCopy
    // still run.
    try
    {
        validator.FinishCopy(rulesTime, statsTime);
    }
    catch (CError* error)
    {
        g_theLog.Log(kLogError, "CPage::Collect failed\n");
        CError::Release(error);
    }
    catch (const char* text)
    {
        g_theLog.Log(kLogError, "CPage::Collect failed: %hs\n", text ? text : "");
    }
    catch (const std::exception& exception)
    {
        g_theLog.Log(kLogError, "CPage::Collect failed: %hs\n", exception.what());
    }
}

void CCheckFinisher::ReleaseCopy(CValidator& validator)
{
    const std::shared_ptr<CReleaseInbox> maker = validator.GetCopyMaker();
    std::unique_ptr<CXmlDoc> copy = validator.ReleaseCopy();
    // The copy is not moved into the inbox call, because a refusal has to leave it here for
    // m_release.
    if (!maker || !copy->GetDoc() || !maker->Release(copy))
        m_release.Release(std::move(copy));
}

void CCheckFinisher::Work()
{
    // The link rules' and statistics rules' expressions, compiled once for
    // this thread.
    const CRuleExpressionScope expressions;
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;)
    {
        m_changed.wait(hold, [this] { return m_stopping || !m_waiting.empty(); });
        // Empty here means stopping; while anything waits, the loop goes on, so no queued check is
        // dropped.
        if (m_waiting.empty())
            break;
        std::unique_ptr<CValidator> next = std::move(m_waiting.front());
        m_waiting.pop_front();
        hold.unlock();
        m_changed.notify_all();
        FinishCopy(*next, m_rulesTime, m_statsTime);
        ReleaseCopy(*next);
        // Destroyed before the lock is taken again, so that a caller in Finish is not held up by
        // it.
        next.reset();
        hold.lock();
    }
}
