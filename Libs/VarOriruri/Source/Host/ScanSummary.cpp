#include "Host/ScanSummary.h"

#include "Crawl/Issue.h"
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Text/FormatString.h"
#include "Foundation/Threads/ThreadCriticalSection.h"
#include "Settings/Rule.h"
#include "Settings/RuleCategoryRef.h"

#include <set>

namespace
{

bool IsBroken(const CPage* page)
{
    return page && !IsSuccessStatus(page->GetStatus());
}

utfstring ClassOf(const CIssue& issue)
{
    const auto* rule = dynamic_cast<const CRule*>(issue.m_rule);
    if (rule)
        for (const auto& reference : rule->GetCategoryRefs())
            if (reference && !reference->m_classId.empty())
                return reference->m_classId;
    return "other";
}

void CountPage(CPage* page, void* data)
{
    auto& summary = *static_cast<ScanSummary*>(data);
    // A site's robots.txt is read for the crawl, not a page of the site.
    if (page->m_site && page->m_site->GetRobotsTxtPage() == page)
        return;
    // Images, style sheets and the like are requested like pages, but
    // counted apart.
    if (page->m_link && page->m_link->IsResource())
        ++summary.resources;
    else
    {
        ++summary.pages;
        summary.sitePages += page->m_site && page->m_site == g_theWeb.GetStartSite();
    }
    if (IsBroken(page))
        ++summary.brokenPages;
    // A link can be recorded more than once on its page (the link itself and
    // what the checks made of it): each page counts once for each broken
    // page it links to.
    std::set<const CPage*> brokenTargets;
    for (const CLink* link : page->m_linksOut)
        if (link && IsBroken(link->m_target))
            brokenTargets.insert(link->m_target);
    summary.brokenLinks += static_cast<int64_t>(brokenTargets.size());
    for (const CIssue& issue : page->m_issues)
        ++summary.issuesByClass[ClassOf(issue)];
}

utfstring FormatDuration(int64_t milliseconds)
{
    const int64_t seconds = (milliseconds + 500) / 1000;
    if (seconds < 60)
        return FormatString("%ld s", static_cast<long>(seconds));
    return FormatString("%ld min %ld s", static_cast<long>(seconds / 60), static_cast<long>(seconds % 60));
}

} // namespace

ScanSummary SummarizeScan()
{
    ScanSummary summary;
    CCriticalSectionLock hold(g_theWeb.GetLock());
    g_theWeb.ForEachPage(&CountPage, &summary);
    return summary;
}

utfstring FormatScanSummary(const ScanSummary& summary, int64_t milliseconds)
{
    utfstring text = FormatString("Pages:          %ld (%ld on the site)\n", static_cast<long>(summary.pages),
                                  static_cast<long>(summary.sitePages));
    text += FormatString("Resources:      %ld (images, style sheets, scripts, objects)\n",
                         static_cast<long>(summary.resources));
    text += FormatString("Broken links:   %ld (to %ld %s)\n", static_cast<long>(summary.brokenLinks),
                         static_cast<long>(summary.brokenPages), summary.brokenPages == 1 ? "page" : "pages");
    text += "Issues:        ";
    if (summary.issuesByClass.empty())
        text += " none";
    for (const auto& [code, count] : summary.issuesByClass)
        text += FormatString(" %s %ld", code.c_str(), static_cast<long>(count));
    text += "\n";
    text += "Time:           " + FormatDuration(milliseconds) + "\n";
    return text;
}
