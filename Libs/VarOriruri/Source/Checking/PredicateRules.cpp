// The rules' predicates on a page's copy. They only read the copy, so they
// run on the predicate threads, each with an XPath context of its own,
// while the scan thread goes on (with the rest of the page's check, or with
// the next page); what they find is then taken in the rule set's order on
// the scan thread, with the counts, the page's step budget and the log
// lines exactly as one thread running them in order would leave them.
#include "Checking/LinkRecordReaders.h"
#include "Checking/NodePosition.h"
#include "Checking/PageIssues.h"
#include "Checking/RuleGuard.h"
#include "Checking/TimedScope.h"
#include "Checking/Validator.h"
#include "Checking/XPathBudget.h"
#include "Crawl/Page.h"
#include "Crawl/Web.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Threads/OperationQueue.h"
#include "Foundation/Xml/XPathContext.h"
#include "Foundation/Xml/XPathExpressionCache.h"
#include "Foundation/Xml/XmlNodeList.h"
#include "Settings/RuleSet.h"

#include <libxml/xpath.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace
{

// What one rule's predicate found on the copy.
struct CPredicateFindings
{
    bool m_evaluated = false;
    std::vector<uint64_t> m_locations;
    std::vector<utfstring> m_texts;
    // The steps of the predicate and its message tests; none when it threw.
    unsigned long m_steps = 0;
    // The predicate ran out of steps (known before the message tests ran).
    bool m_exhausted = false;
    std::exception_ptr m_thrown;
    CLogTimer m_time;
};

// A context on the copy with the compiled expressions of the thread that
// evaluates through it.
struct CPredicateContext
{
    const CXPathContext& m_context;
    CXPathExpressionCache& m_compiled;

    CXmlNodeList SelectNodes(const OsString& expression) const
    {
        return m_context.SelectNodes(m_compiled.Get(expression));
    }
};

// Whether an expression holds on the copy: it selects a node, or its value
// is true.
bool ExpressionHolds(const CPredicateContext& context, const OsString& expression)
{
    const CXmlNodeList result = context.SelectNodes(expression);
    const xmlXPathObjectPtr raw = result.GetResult();
    if (!raw)
        return false;
    if (raw->type == XPATH_NODESET)
        return result.GetCount() > 0;
    return xmlXPathCastToBoolean(raw) != 0;
}

// The texts of the rule's messages whose test holds on the copy: each
// message's detail, or its description when it has no detail. Messages with
// neither (the impact message) only help the reader of the rule.
std::vector<utfstring> MessageTexts(const CPredicateContext& context, const CRule& rule)
{
    std::vector<utfstring> texts;
    for (const CRuleMessage& message : rule.m_messages)
    {
        const utfstring& text = message.m_detail.empty() ? message.m_description : message.m_detail;
        if (!text.empty() && !message.m_test.empty() && ExpressionHolds(context, message.m_test))
            texts.push_back(text);
    }
    return texts;
}

// Where the page stands: whether it failed, and the pass it was parsed in.
struct CPageStanding
{
    bool m_failed = false;
    uint32_t m_scriptedPassFlag = 0;
};

// The locations where a predicate finds the rule broken: every node it
// selects (an attribute or text where its element stands), or the page's
// start when it yields a true value.
void FindRuleLocations(const CPredicateContext& context, const OsString& predicate, const CPageStanding& page,
                       std::vector<uint64_t>& locations)
{
    const CXmlNodeList result = context.SelectNodes(predicate);
    const xmlXPathObjectPtr raw = result.GetResult();
    if (!raw)
        return;
    if (raw->type == XPATH_NODESET)
    {
        for (int i = 0; i < result.GetCount() && locations.size() < CIssue::kMaxLocations; ++i)
        {
            CXmlNode node = result.GetItem(i);
            while (!node.IsEmpty() && node.GetNodeType() != XML_ELEMENT_NODE)
                node = node.GetParent();
            locations.push_back(FindNodePosition(node, false, page.m_failed, page.m_scriptedPassFlag));
        }
        return;
    }
    if (xmlXPathCastToBoolean(raw))
        locations.push_back(MakeLocationId(1, 1, page.m_scriptedPassFlag));
}

void EvaluatePredicate(const CPredicateContext& context, const CRule& rule, const CPageStanding& page,
                       CPredicateFindings& findings)
{
    findings.m_evaluated = true;
    findings.m_time.Start();
    try
    {
        const CXPathBudget budget(context.m_context.Get(), CXPathBudget::kRuleSteps);
        FindRuleLocations(context, rule.m_predicate, page, findings.m_locations);
        findings.m_exhausted = budget.Exhausted();
        if (!findings.m_locations.empty())
            findings.m_texts = MessageTexts(context, rule);
        findings.m_steps = budget.Used();
    }
    catch (...)
    {
        findings.m_thrown = std::current_exception();
    }
    findings.m_time.Stop();
}

// The threads that help the scan thread while a checking crawl runs, with
// the compiled expressions they keep from page to page: an operation takes
// a cache of its own for its run and gives it back at its end, so that there
// are never more caches than operations that ran at once.
class CPredicateThreads
{
public:
    std::unique_ptr<CXPathExpressionCache> TakeCache()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_idle.empty())
            return std::make_unique<CXPathExpressionCache>();
        std::unique_ptr<CXPathExpressionCache> cache = std::move(m_idle.back());
        m_idle.pop_back();
        return cache;
    }
    // Never throws: a cache that cannot be kept is dropped, and a later
    // operation compiles anew.
    void GiveBack(std::unique_ptr<CXPathExpressionCache> cache) noexcept
    {
        try
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_idle.push_back(std::move(cache));
        }
        catch (...)
        {
        }
    }
    COperationQueue& Queue() { return m_queue; }

private:
    std::mutex m_lock;
    std::vector<std::unique_ptr<CXPathExpressionCache>> m_idle;
    // Last: it waits for its operations and ends its threads before the
    // caches they use go.
    COperationQueue m_queue{"Rule predicates"};
};

std::mutex s_threadsLock;
std::shared_ptr<CPredicateThreads> s_threads;

std::shared_ptr<CPredicateThreads> PredicateThreads()
{
    const std::lock_guard<std::mutex> hold(s_threadsLock);
    return s_threads;
}

size_t DefaultPredicateThreads()
{
    return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
}

std::atomic<size_t> s_predicateThreads{DefaultPredicateThreads()};

// The order in which the threads take the rules: the costliest first (by
// the steps their predicates took on the pages before), so that a thread
// that starts late or finishes last holds the others up for a cheap one
// only. Rules of equal cost keep the rule set's order.
std::vector<size_t> CostliestFirst(const std::vector<const CRule*>& rules)
{
    std::vector<uint64_t> costs;
    costs.reserve(rules.size());
    for (const CRule* rule : rules)
    {
        const int64_t evaluations = rule->m_checks - rule->m_filteredChecks;
        costs.push_back(evaluations > 0 ? rule->m_predicateSteps / static_cast<uint64_t>(evaluations) : 0);
    }
    std::vector<size_t> order(rules.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&costs](size_t a, size_t b) { return costs[a] > costs[b]; });
    return order;
}

// What each rule is for a page, decided once, in the rule set's order.
// A rule that reads the link records waits for them: they are written into
// the copy once the other predicates (which must not see them) have run.
enum class RuleKind
{
    Skipped,
    Filtered,
    Evaluated,
    AfterRecords
};

// Evaluates the rules' predicates in the order given, each thread that
// helps through a context of its own, until none is left or the steps of
// the finished ones pass the page's budget; the caller evaluates any it
// still needs when it files the findings in rule order.
void EvaluateSome(const CXmlDoc& document, CXPathExpressionCache& compiled,
                  const std::vector<const CRule*>& rules, const std::vector<size_t>& order,
                  const CPageStanding& page, std::vector<CPredicateFindings>& findings,
                  std::atomic<size_t>& next, std::atomic<unsigned long>& steps)
{
    const CXPathContext xpath(document);
    if (!xpath.Get())
        return;
    const CPredicateContext context{xpath, compiled};
    while (steps.load(std::memory_order_relaxed) < CXPathBudget::kPageSteps)
    {
        const size_t taken = next.fetch_add(1, std::memory_order_relaxed);
        if (taken >= order.size())
            return;
        const size_t index = order[taken];
        EvaluatePredicate(context, *rules[index], page, findings[index]);
        steps.fetch_add(findings[index].m_steps, std::memory_order_relaxed);
    }
}

} // namespace

// A page's predicates under way: the rules as the page's filter sorted them,
// what the threads found, and how many threads still work on them. The copy
// stays unchanged until Wait has returned.
struct CPredicateRun
{
    // The rules in the rule set's order when the run started: the set may
    // gain rules meanwhile (the markup check adds the messages it meets).
    std::vector<std::pair<CRule*, RuleKind>> m_kinds;
    std::vector<const CRule*> m_evaluated;
    std::vector<size_t> m_order;
    CPageStanding m_standing;
    std::vector<CPredicateFindings> m_findings;
    std::atomic<size_t> m_next{0};
    std::atomic<unsigned long> m_steps{0};
    std::mutex m_lock;
    std::condition_variable m_finished;
    size_t m_running = 0;

    CPredicateRun() = default;
    CPredicateRun(const CPredicateRun&) = delete;
    CPredicateRun& operator=(const CPredicateRun&) = delete;
    ~CPredicateRun() { Wait(); }

    void Wait()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_finished.wait(hold, [this] { return m_running == 0; });
    }
};

void CPredicateRunEnd::operator()(CPredicateRun* run) const
{
    delete run;
}

namespace
{

// Hands the run's predicates to the predicate threads and returns; without
// them the calling thread evaluates them all before it returns.
void StartPredicates(const CXmlDoc& document, CPredicateRun& run)
{
    const std::shared_ptr<CPredicateThreads> threads = PredicateThreads();
    const size_t helpers = threads ? std::min(s_predicateThreads.load(), run.m_evaluated.size()) : 0;
    const auto work = [&document, &run](CXPathExpressionCache& compiled)
    {
        EvaluateSome(document, compiled, run.m_evaluated, run.m_order, run.m_standing, run.m_findings,
                     run.m_next, run.m_steps);
    };
    if (helpers == 0)
    {
        try
        {
            CXPathExpressionCache compiled;
            work(compiled);
        }
        catch (...)
        {
            // The rules it left are evaluated when they are taken.
        }
        return;
    }
    run.m_running = helpers;
    // The operations end before the queue, which the threads' object holds.
    CPredicateThreads* const owner = threads.get();
    std::vector<std::function<void()>> operations;
    operations.reserve(helpers);
    for (size_t i = 0; i < helpers; ++i)
        operations.emplace_back(
            [work, &run, owner]
            {
                std::unique_ptr<CXPathExpressionCache> compiled;
                try
                {
                    compiled = owner->TakeCache();
                    work(*compiled);
                }
                catch (...)
                {
                    // The rules it left are evaluated when they are taken.
                }
                if (compiled)
                    owner->GiveBack(std::move(compiled));
                // Notified under the lock: the waiter may end the run as
                // soon as it sees the count reach nought.
                const std::lock_guard<std::mutex> hold(run.m_lock);
                if (--run.m_running == 0)
                    run.m_finished.notify_all();
            });
    threads->Queue().AddOperations(std::move(operations));
}

// Whether the rule is a predicate the page's check runs: rules of a
// crawl-wide scope (all pages, any page, a link's target) and rules the
// program raises itself are not.
bool IsPagePredicate(const CRule* rule)
{
    return rule && !rule->m_predicate.empty() && rule->m_type != kRuleTypeParser &&
           rule->m_type != kRuleTypeLinkCheck && rule->m_pageScope == 0 && rule->GetEffectiveState() == 0;
}

} // namespace

void CValidator::BeginPredicateThreads()
{
    const std::lock_guard<std::mutex> hold(s_threadsLock);
    if (!s_threads)
        s_threads = std::make_shared<CPredicateThreads>();
}

void CValidator::EndPredicateThreads()
{
    std::shared_ptr<CPredicateThreads> ended;
    {
        const std::lock_guard<std::mutex> hold(s_threadsLock);
        ended = std::move(s_threads);
    }
    // The last owner waits for the threads' work and ends them.
}

size_t CValidator::SetPredicateThreads(size_t threads)
{
    return s_predicateThreads.exchange(threads == 0 ? DefaultPredicateThreads() : threads);
}

void CValidator::ApplyPredicateRules()
{
    StartPredicateRules();
    FinishPredicateRules();
}

void CValidator::StartPredicateRules()
{
    FinishPredicateRules();
    const CRuleSet::RuleMap& ruleMap = g_theRuleSet.GetRules();
    std::unique_ptr<CPredicateRun, CPredicateRunEnd> run(new CPredicateRun);
    m_linkRecordPartsRead = 0;
    run->m_kinds.reserve(ruleMap.size());
    for (const auto& [id, rule] : ruleMap)
    {
        if (!IsPagePredicate(rule.get()))
            run->m_kinds.emplace_back(rule.get(), RuleKind::Skipped);
        else if (const uint8_t parts = GetRuleLinkRecordParts(*rule); parts != 0)
        {
            run->m_kinds.emplace_back(rule.get(), RuleKind::AfterRecords);
            m_linkRecordPartsRead |= parts;
        }
        else if (!MayMatch(GetPageFilter(), rule->m_filterKeys))
            run->m_kinds.emplace_back(rule.get(), RuleKind::Filtered);
        else
        {
            run->m_kinds.emplace_back(rule.get(), RuleKind::Evaluated);
            run->m_evaluated.push_back(rule.get());
        }
    }
    run->m_standing.m_scriptedPassFlag = GetScriptedPassFlag();
    if (m_page)
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        run->m_standing.m_failed = !IsSuccessStatus(m_page->GetStatus());
    }
    run->m_findings.resize(run->m_evaluated.size());
    run->m_order = CostliestFirst(run->m_evaluated);
    m_predicateRun = std::move(run);
    StartPredicates(m_document, *m_predicateRun);
}

void CValidator::FinishPredicateRules()
{
    if (!m_predicateRun)
        return;
    const std::unique_ptr<CPredicateRun, CPredicateRunEnd> run = std::move(m_predicateRun);
    run->Wait();
    unsigned long pageSteps = 0;
    size_t findingIndex = 0;
    std::unique_ptr<CXPathContext> lateContext;
    CXPathExpressionCache lateCompiled;
    bool recordsWritten = false;
    for (const auto& [rule, kind] : run->m_kinds)
    {
        if (pageSteps >= CXPathBudget::kPageSteps)
        {
            g_theLog.Log(kLogError, "CValidator::CheckRules: predicates stopped on %hs\n",
                         m_page->Url().c_str());
            break;
        }
        if (kind == RuleKind::Skipped)
            continue;
        ++rule->m_checks;
        if (kind == RuleKind::AfterRecords && !recordsWritten)
        {
            // The threads have finished with the copy: the records go in
            // now rather than when the copy is finished.
            recordsWritten = true;
            RunRuleGuarded("links", [&] { WriteLinkRecords(); });
        }
        if (kind == RuleKind::Filtered ||
            (kind == RuleKind::AfterRecords && !MayMatch(GetPageFilter(), rule->m_filterKeys)))
        {
            ++rule->m_filteredChecks;
            continue;
        }
        CRule* const checked = rule;
        CPredicateFindings afterRecords;
        CPredicateFindings& found =
            kind == RuleKind::AfterRecords ? afterRecords : run->m_findings[findingIndex++];
        if (!found.m_evaluated)
        {
            // Left by a thread that could not make its context, not taken
            // once the page's budget was spent on rules that come later, or
            // waiting for the link records.
            if (!lateContext)
                lateContext = std::make_unique<CXPathContext>(m_document);
            EvaluatePredicate(CPredicateContext{*lateContext, lateCompiled}, *checked, run->m_standing,
                              found);
        }
        checked->m_timer.Add(found.m_time);
        checked->m_predicateSteps += found.m_steps;
        RunRuleGuarded(checked->m_id,
                       [&]
                       {
                           if (found.m_exhausted)
                               g_theLog.Log(kLogError, "CValidator::CheckRules: rule %hs stopped on %hs\n",
                                            checked->m_id.c_str(), m_page->Url().c_str());
                           if (found.m_thrown)
                               std::rethrow_exception(found.m_thrown);
                           CIssue issue;
                           issue.m_rule = checked;
                           issue.m_texts = std::move(found.m_texts);
                           pageSteps += found.m_steps;
                           for (const uint64_t location : found.m_locations)
                               MergeIssueInto(m_issueMap, issue, location);
                       });
    }
}
