// The page check's issues: what survives of a re-checked page's stored
// issues, the check's issues on the page, and their output into the copy.
#include "Checking/PageIssues.h"
#include "Checking/RuleExpressionScope.h"
#include "Checking/Validator.h"
#include "Crawl/Page.h"
#include "Crawl/Web.h"
#include "Platform/AppHost.h"
#include "Settings/RuleSet.h"

void CValidator::ClearPageIssues()
{
    if (!m_page)
        return;
    CCriticalSectionLock hold(g_theWeb.GetLock());
    ::ClearPageIssues(*m_page);
}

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

void CValidator::OutputIssues()
{
    if (!AppCanWriteIssues() || !m_page)
        return;
    CLogTimer& timer = g_theWeb.GetTimer(WebTimer::Stats);
    timer.Start();
    const CXmlNode root = GetDocument().SelectSingleNode(L"/doc");
    if (!root.IsEmpty())
    {
        SetCurrentXmlNode(root);
        std::vector<CIssue> issues;
        {
            CCriticalSectionLock hold(g_theWeb.GetLock());
            issues = m_page->m_issues;
        }
        for (const CIssue& issue : issues)
        {
            const CRule* rule = GetIssueRule(issue);
            if (!rule || !StartElement(L"qvx-issue", 0, 0, 0, 0).IsElement())
                continue;
            SetAttributeUtf8(L"ruleid", rule->m_id);
            SetAttributeLong(L"priority", rule->GetPriority());
            SetAttributeLong(L"count", static_cast<int64_t>(issue.GetLocations().size()));
            for (const auto& reference : rule->GetCategoryRefs())
            {
                if (!StartElement(L"category", 0, 0, 0, 0).IsElement())
                    continue;
                AppendTextUtf8(reference->m_categoryId);
                FlushText();
                EndCurrentElement(0);
            }
            EndCurrentElement(0);
        }
        // The statistics rules count over the copy, the issues included.
        // Through the expressions the thread keeps compiled when it keeps
        // them, each taken right before its evaluation.
        CXPathExpressionCache* const compiled = CRuleExpressionScope::Current();
        for (const auto& statsRule : g_theRuleSet.GetStatsRules())
        {
            const CXmlNodeList nodes = compiled
                                           ? GetDocument().SelectNodes(compiled->Get(statsRule->m_nodePath))
                                           : GetDocument().SelectNodes(statsRule->m_nodePath);
            for (int i = 0; i < nodes.GetCount(); ++i)
                statsRule->m_total += compiled
                                          ? nodes.GetItem(i).EvalInt64(compiled->Get(statsRule->m_valueExpr))
                                          : nodes.GetItem(i).EvalInt64(statsRule->m_valueExpr);
        }
    }
    SetCurrentXmlNode(CXmlNode());
    timer.Stop();
}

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
