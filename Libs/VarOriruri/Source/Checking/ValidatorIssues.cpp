// The page check's issues: what survives of a re-checked page's stored
// issues, the check's issues on the page, and their output into the copy.
#include "Checking/PageIssues.h"
#include "Checking/RuleExpressionScope.h"
#include "Checking/TimedScope.h"
#include "Checking/Validator.h"
#include "Crawl/Page.h"
#include "Crawl/Web.h"
#include "Platform/AppHost.h"
#include "Settings/RuleSet.h"

#include <mutex>
#include <vector>

// Takes this validator's own page. The leading "::" calls the free function of the same name;
// without it the method would find itself first and the call would not fit. The web's lock is held
// for the whole change.
void CValidator::ClearPageIssues()
{
    if (!m_page)
        return;
    CCriticalSectionLock hold(g_theWeb.GetLock());
    ::ClearPageIssues(*m_page);
}

// Works on the page it is given, which need not be the m_page the methods around it use.
void CValidator::RegroupIssues(CPage* page)
{
    if (!page)
        return;
    CCriticalSectionLock hold(g_theWeb.GetLock());
    ::RegroupIssues(*page, GetIssueMap());
}

void CValidator::TakeCheckIssues()
{
    if (!m_page)
        return;
    CCriticalSectionLock hold(g_theWeb.GetLock());
    ::TakeCheckIssues(*m_page, GetIssueMap());
}

// Copies what the output needs while the lock is held, so that OutputIssues can write to the
// document later without it. A page with no issues still leaves an empty list here, which is not
// the same as no list: OutputIssues then still runs the statistics rules.
void CValidator::TakeIssueOutput()
{
    // Reset before the tests, so that an early return leaves no list from an earlier call.
    m_issueOutput.reset();
    if (!AppCanWriteIssues() || !m_page)
        return;
    std::vector<CIssueOutput> output;
    CCriticalSectionLock hold(g_theWeb.GetLock());
    output.reserve(m_page->m_issues.size());
    for (const CIssue& issue : m_page->m_issues)
    {
        const CRule* rule = GetIssueRule(issue);
        // An issue whose rule is not found gets no element, so the list can be shorter than the
        // page's issues.
        if (!rule)
            continue;
        CIssueOutput& shown = output.emplace_back();
        shown.m_ruleId = rule->m_id;
        shown.m_priority = rule->GetPriority();
        // The number of places where the issue was found: one issue with three locations gives 3.
        shown.m_count = static_cast<int64_t>(issue.GetLocations().size());
        for (const auto& reference : rule->GetCategoryRefs())
            shown.m_categoryIds.push_back(reference->m_categoryId);
    }
    m_issueOutput = std::move(output);
}

void CValidator::OutputIssues(CLogTimer& statsTime)
{
    if (!m_issueOutput)
        return;
    // A moved-from optional still counts as filled, hence the reset after the move: a second call
    // then returns at the test above.
    const std::vector<CIssueOutput> issues = std::move(*m_issueOutput);
    m_issueOutput.reset();
    CTimedScope timed(statsTime);
    const CXmlNode root = GetDocument().SelectSingleNode(L"/doc");
    if (root.IsEmpty())
    {
        SetCurrentXmlNode(CXmlNode());
        return;
    }
    SetCurrentXmlNode(root);
    for (const CIssueOutput& issue : issues)
    {
        // With no element started there is none to end, so the attributes, the categories and the
        // closing call are all skipped.
        if (!StartElement(L"qvx-issue", 0, 0, 0, 0).IsElement())
            continue;
        SetAttributeUtf8(L"ruleid", issue.m_ruleId);
        SetAttributeLong(L"priority", issue.m_priority);
        SetAttributeLong(L"count", issue.m_count);
        for (const utfstring& categoryId : issue.m_categoryIds)
        {
            if (!StartElement(L"category", 0, 0, 0, 0).IsElement())
                continue;
            AppendTextUtf8(categoryId);
            // Appended text only waits until a flush puts it into the node that is current then,
            // so it is flushed while the category is still open.
            FlushText();
            EndCurrentElement(0);
        }
        EndCurrentElement(0);
    }
    // The statistics rules count over the copy, the issues included.
    // Through the expressions the thread keeps compiled when it keeps
    // them, each taken right before its evaluation. The sums of one copy
    // are added at once: the copies of two checks may be counted on two
    // threads.
    CXPathExpressionCache* const compiled = CRuleExpressionScope::Current();
    const auto& statsRules = g_theRuleSet.GetStatsRules();
    std::vector<int64_t> sums(statsRules.size(), 0);
    for (size_t rule = 0; rule < statsRules.size(); ++rule)
    {
        const CStatsRule& statsRule = *statsRules[rule];
        const CXmlNodeList nodes = compiled ? GetDocument().SelectNodes(compiled->Get(statsRule.m_nodePath))
                                            : GetDocument().SelectNodes(statsRule.m_nodePath);
        // The value expression is evaluated on each selected node: three nodes giving 2, 5 and 1
        // add 8 to the rule's sum.
        for (int i = 0; i < nodes.GetCount(); ++i)
            sums[rule] += compiled ? nodes.GetItem(i).EvalInt64(compiled->Get(statsRule.m_valueExpr))
                                   : nodes.GetItem(i).EvalInt64(statsRule.m_valueExpr);
    }
    // Static, so all validators share this one lock. It is taken only for the additions, after the
    // slow evaluations are done.
    static std::mutex s_totalsLock;
    const std::lock_guard<std::mutex> holdTotals(s_totalsLock);
    for (size_t rule = 0; rule < statsRules.size(); ++rule)
        statsRules[rule]->m_total += sums[rule];
    SetCurrentXmlNode(CXmlNode());
}

// The counts are copied under the lock and written after it is released. Without a "/doc" element
// the two writes do nothing.
void CValidator::OutputIssueCounts()
{
    if (!m_page)
        return;
    CIssueCounts counts;
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        counts = CountPageIssues(*m_page);
    }
    const CXmlElement root = CXmlElement::FromNode(GetDocument().SelectSingleNode(L"/doc"));
    SetElementAttributeLong(root, L"qvx-issue-count", counts.m_issues);
    SetElementAttributeLong(root, L"qvx-issue-location-count", counts.m_locations);
}
