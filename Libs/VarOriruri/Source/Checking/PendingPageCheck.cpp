#include "Checking/PendingPageCheck.h"

#include "Checking/RuleExpressionScope.h"
#include "Checking/Validator.h"
#include "Crawl/Page.h"
#include "Crawl/PageChecker.h"
#include "Foundation/Error.h"
#include "Foundation/LogContext.h"
#include "Foundation/Threads/BackgroundRelease.h"

#include <mutex>
#include <utility>

namespace
{

// The crawl's scan thread alone keeps and finishes checks (a page's check
// may run on the parse thread it waits for); the lock orders them.
std::mutex s_lock;
bool s_allowed = false;
bool s_enabled = true;
std::unique_ptr<CValidator> s_waiting;
// While a scope lives: frees the copies of finished checks off the scan
// thread (a page's copy is freed node by node).
std::unique_ptr<CBackgroundRelease> s_release;

std::unique_ptr<CValidator> TakeWaiting()
{
    const std::lock_guard<std::mutex> hold(s_lock);
    return std::move(s_waiting);
}

// Ends the kept check as the page's collection would have: a fault is
// logged as a failed collection of that page.
void FinishKept(std::unique_ptr<CValidator> validator)
{
    if (!validator)
        return;
    CPage* const page = validator->GetPage();
    try
    {
        validator->FinishCheck();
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
    // The scope, and with it the releaser, ends on the scan thread after the
    // last check has finished.
    CBackgroundRelease* release = nullptr;
    {
        const std::lock_guard<std::mutex> hold(s_lock);
        release = s_release.get();
    }
    if (release)
        release->Release(validator->ReleaseCopy());
    validator.reset();
    // Its issues have changed.
    if (page)
        page->RecountMemory();
}

} // namespace

CPendingPageCheckScope::CPendingPageCheckScope() : m_ruleExpressions(std::make_unique<CRuleExpressionScope>())
{
    const std::lock_guard<std::mutex> hold(s_lock);
    s_allowed = true;
    s_release = std::make_unique<CBackgroundRelease>();
}

CPendingPageCheckScope::~CPendingPageCheckScope()
{
    {
        const std::lock_guard<std::mutex> hold(s_lock);
        s_allowed = false;
    }
    try
    {
        CPendingPageCheck::Finish();
    }
    catch (...)
    {
        // Already logged where it could be; the crawl is ending anyway.
    }
    // Frees the copies still waiting and ends the releasing thread.
    std::unique_ptr<CBackgroundRelease> release;
    {
        const std::lock_guard<std::mutex> hold(s_lock);
        release = std::move(s_release);
    }
}

bool CPendingPageCheck::IsAllowed()
{
    const std::lock_guard<std::mutex> hold(s_lock);
    return s_allowed && s_enabled;
}

bool CPendingPageCheck::SetEnabled(bool enabled)
{
    const std::lock_guard<std::mutex> hold(s_lock);
    return std::exchange(s_enabled, enabled);
}

void CPendingPageCheck::Hold(std::unique_ptr<CValidator> validator)
{
    Finish();
    if (!validator || !validator->IsCheckPending())
        return;
    if (!IsAllowed())
    {
        FinishKept(std::move(validator));
        return;
    }
    const std::lock_guard<std::mutex> hold(s_lock);
    s_waiting = std::move(validator);
}

void CPendingPageCheck::Finish()
{
    FinishKept(TakeWaiting());
}

void CPendingPageCheck::FinishIfPage(const CPage* page)
{
    std::unique_ptr<CValidator> waiting;
    {
        const std::lock_guard<std::mutex> hold(s_lock);
        if (s_waiting && s_waiting->GetPage() == page)
            waiting = std::move(s_waiting);
    }
    FinishKept(std::move(waiting));
}

void FinishPendingPageCheck()
{
    CPendingPageCheck::Finish();
}
