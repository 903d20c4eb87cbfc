#include "Checking/PageIssues.h"

#include "Crawl/Page.h"
#include "Foundation/LogContext.h"
#include "Settings/Benchmark.h"
#include "Settings/Rule.h"
#include "Settings/RuleCategoryRef.h"

#include <algorithm>

extern CLogContext g_theLog;

namespace
{

// Rules whose issues stay on a page through a re-check: raised by the
// program itself, about any page, or owned by the referrer.
bool IsKeptKind(const CRule& rule)
{
    return rule.m_type == kRuleTypeParser || rule.m_pageScope == 2 || rule.m_owner == 1;
}

// Adds the count to the tally's priority totals and to each of the rule's
// classes, and to the rule's stored and run counts.
void CountIssue(CPage& page, CRule& rule, int32_t count)
{
    CBenchmark* tally = page.GetBenchmark(true);
    const int priority = rule.GetPriority();
    const int32_t counts[2] = {0, count};
    tally->AddPriorityTotals(priority, counts);
    for (const auto& reference : rule.GetCategoryRefs())
        tally->AddClassIssues(priority, reference->m_classId, counts);
    rule.AddStoredCount(count);
    rule.AddRunCount(count);
}

// Adds to a kept issue the places of the same rule's issue from a re-check
// that it does not hold yet: the re-check raises it again where it was.
void MergeNewLocations(CIssue& kept, CIssue& again)
{
    const std::vector<uint64_t>& held = kept.GetLocations();
    const auto isHeld = [&held](uint64_t id)
    { return std::find(held.begin(), held.end(), id) != held.end(); };
    if (const CLocDataMap* map = again.GetLocationMap())
    {
        CLocDataMap fresh;
        for (const auto& entry : map->m_entries)
            if (!isHeld(entry.first))
                fresh.m_entries.insert(entry);
        kept.AddLocations(fresh);
        return;
    }
    std::erase_if(again.m_locations, isHeld);
    kept.MergeLocations(again, 0);
}

} // namespace

CRule* GetIssueRule(const CIssue& issue)
{
    return dynamic_cast<CRule*>(issue.m_rule);
}

void MergeIssueInto(IssueMap& map, CIssue& issue, uint64_t locationId)
{
    const CRule* rule = GetIssueRule(issue);
    if (!rule)
        return;
    const auto held = map.find(rule->m_id);
    if (held != map.end())
    {
        held->second.MergeLocations(issue, locationId);
        return;
    }
    issue.AddLocation(locationId);
    map.emplace(rule->m_id, issue);
}

void ClearPageIssues(CPage& page)
{
    std::vector<CIssue> kept;
    for (CIssue& issue : page.m_issues)
    {
        CRule* rule = GetIssueRule(issue);
        if (!rule)
            continue;
        if (IsKeptKind(*rule) && rule->GetEffectiveState() == 0)
        {
            kept.push_back(std::move(issue));
            continue;
        }
        // TakeCheckIssues counted every issue it added, the kept kinds too,
        // so whatever goes is taken off again.
        CountIssue(page, *rule, -1);
    }
    page.m_issues = std::move(kept);
    MarkViewSourceDirty(page);
}

void RegroupIssues(CPage& page, IssueMap& map)
{
    map.clear();
    for (const CIssue& issue : page.m_issues)
    {
        const CRule* rule = GetIssueRule(issue);
        if (!rule)
            continue;
        const auto held = map.find(rule->m_id);
        if (held == map.end())
        {
            map.emplace(rule->m_id, issue);
            continue;
        }
        // Ids of both in ascending order, each once; the later issue's
        // record wins for an id both hold.
        CLocDataMap merged;
        for (const CIssue* source : {static_cast<const CIssue*>(&held->second), &issue})
            for (const uint64_t id : source->GetLocations())
            {
                CLocData data;
                source->GetLocation(id, data);
                merged.m_entries[id] = data;
            }
        held->second.m_locations.clear();
        held->second.AddLocations(merged);
    }
    page.m_issues.clear();
    for (auto& entry : map)
        page.m_issues.push_back(std::move(entry.second));
    map.clear();
    MarkViewSourceDirty(page);
}

void TakeCheckIssues(CPage& page, IssueMap& map)
{
    for (auto& [id, issue] : map)
    {
        CIssue* existing = nullptr;
        for (CIssue& onPage : page.m_issues)
        {
            const CRule* rule = GetIssueRule(onPage);
            if (rule && rule->m_id == id)
            {
                existing = &onPage;
                break;
            }
        }
        if (existing)
        {
            MergeNewLocations(*existing, issue);
            continue;
        }
        if (CRule* rule = GetIssueRule(issue))
            CountIssue(page, *rule, 1);
        page.m_issues.push_back(std::move(issue));
    }
    if (!map.empty())
        MarkViewSourceDirty(page);
    map.clear();
}

CIssueCounts CountPageIssues(const CPage& page)
{
    CIssueCounts counts;
    for (const CIssue& issue : page.m_issues)
    {
        const CRule* rule = GetIssueRule(issue);
        if (rule && rule->GetPriority() != 6)
            ++counts.m_issues;
        counts.m_locations += static_cast<int64_t>(issue.GetLocations().size());
    }
    return counts;
}

void MarkViewSourceDirty(CPage& page)
{
    if (page.TestFlag(PageFlag::ViewSourceDirty))
        return;
    page.SetFlags(PageFlag::ViewSourceDirty, true);
    g_theLog.Log(kLogTrace, "CPage::SetViewSourceDirty set isValue=%d %hs\n", 1, page.Url().c_str());
}
