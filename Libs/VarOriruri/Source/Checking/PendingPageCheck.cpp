#include "Checking/PendingPageCheck.h"

#include "Checking/CheckFinisher.h"
#include "Checking/RuleExpressionScope.h"
#include "Checking/Validator.h"
#include "Crawl/Page.h"
#include "Crawl/PageChecker.h"
#include "Crawl/Web.h"
#include "Foundation/Error.h"
#include "Foundation/LogContext.h"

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
// While a scope lives: finishes the copies of ended checks off the scan
// thread and frees them.
std::unique_ptr<CCheckFinisher> s_finisher;

std::unique_ptr<CValidator> TakeWaiting()
{
    const std::lock_guard<std::mutex> hold(s_lock);
    return std::move(s_waiting);
}

// Ends the kept check as the page's collection would have: a fault is
// logged as a failed collection of that page. What is left of it once it
// has ended in the crawl's order goes to the scope's finisher.
void FinishKept(std::unique_ptr<CValidator> validator)
{
    if (!validator)
        return;
    CPage* const page = validator->GetPage();
    bool copyLeft = false;
    try
    {
        copyLeft = validator->EndCheck();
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
    // Its issues have changed.
    if (page)
        page->RecountMemory();
    // The scope, and with it the finisher, ends on the scan thread after the
    // last check has ended.
    CCheckFinisher* finisher = nullptr;
    {
        const std::lock_guard<std::mutex> hold(s_lock);
        finisher = s_finisher.get();
    }
    if (copyLeft && finisher)
    {
        finisher->Finish(std::move(validator));
        return;
    }
    if (copyLeft)
        CCheckFinisher::FinishCopy(*validator, g_theWeb.GetTimer(WebTimer::CheckRules),
                                   g_theWeb.GetTimer(WebTimer::Stats));
}

} // namespace

CPendingPageCheckScope::CPendingPageCheckScope() : m_ruleExpressions(std::make_unique<CRuleExpressionScope>())
{
    const std::lock_guard<std::mutex> hold(s_lock);
    s_allowed = true;
    s_finisher = std::make_unique<CCheckFinisher>();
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
    // Finishes and frees the copies still waiting and ends the finisher's
    // threads.
    std::unique_ptr<CCheckFinisher> finisher;
    {
        const std::lock_guard<std::mutex> hold(s_lock);
        finisher = std::move(s_finisher);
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
