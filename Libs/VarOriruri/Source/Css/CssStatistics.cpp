// End-of-crawl reports of the style sheet engine: the size of every cached sheet's rule indexes, the
// selectors that took a noticeable share of the matching time, the matching totals, and the share of
// style rules that never applied. They write only to the diagnostic log.
#include "Css/CssEngine.h"

#include "Css/CssRule.h"
#include "Css/CssStyleSheet.h"
#include "Foundation/LogContext.h"

#include <unordered_map>
#include <utility>

namespace
{

// An index entry, or the list of other rules, is logged only when it holds more than this many
// rules: 51 are reported, 50 are not.
constexpr size_t kLargeIndex = 50;

// The style rules of a sheet (kind 1), in source order.
template <class Fn> void ForEachStyleRule(const CCssEngine::CssStyleSheet& sheet, Fn fn)
{
    // A sheet keeps its rules in one flat list, so style rules nested in @media and the like are
    // visited here without descending into child rules. The kind is compared first, which spares
    // the other rules the cast.
    for (const auto& rule : sheet.rules)
        if (rule->kind == CCssEngine::CssRule::kStyleRule)
            if (const auto* style = dynamic_cast<const CCssEngine::CssStyleRule*>(rule.get()))
                fn(*style);
}

} // namespace

// Logs at most one line for each index, naming its longest entry, and one more for the rules that
// no index could take. A sheet whose lists are all short logs nothing.
void CCssEngine::LogIndexSizes(const CssStyleSheet& sheet)
{
    const utfstring& address = sheet.GetAddress();
    const std::pair<const char*, const CssStyleSheet::RuleIndex*> indexes[] = {
        {"ids", &sheet.ids}, {"classes", &sheet.classes}, {"elements", &sheet.elements}};
    for (const auto& [name, index] : indexes)
    {
        // An empty index has no largest entry, so `largest` would still be null when its size is
        // read below.
        if (index->empty())
            continue;
        const CssStyleSheet::RuleIndex::value_type* largest = nullptr;
        // The strict comparison keeps the first of several equally long entries, in whatever order
        // the unordered map yields them.
        for (const auto& entry : *index)
            if (!largest || entry.second.size() > largest->second.size())
                largest = &entry;
        if (largest->second.size() > kLargeIndex)
            g_theLog.Log(kLogThread, "%hs largest map entry %hs = %ld rules in %hs\n", name,
                         largest->first.c_str(), static_cast<long>(largest->second.size()), address.c_str());
    }
    if (sheet.otherRules.size() > kLargeIndex)
        g_theLog.Log(kLogThread, "other rules=%ld rules in %hs\n", static_cast<long>(sheet.otherRules.size()),
                     address.c_str());
}

// Walks the cache twice, because a slow selector is one that exceeds a share of the total time,
// and that total is known only once every selector's timer has been added.
void CCssEngine::LogStatistics()
{
    const auto& cache = GetCssStyleSheetCacheUnlocked();

    CLogTimer total;
    for (const auto& cached : cache)
    {
        // Copying a sheet shares its rules, so the timers and counts read through this copy are
        // those of the cached sheet.
        const std::pair<utfstring, CssStyleSheet> entry(cached.first, cached.second);
        LogIndexSizes(entry.second);
        ForEachStyleRule(entry.second,
                         [&](const CssStyleRule& rule)
                         {
                             for (const auto& selector : rule.selectors)
                                 total.Add(selector->timer);
                         });
    }
    const long totalMs = static_cast<long>(total.GetMilliseconds());
    // One percent of the total, in whole milliseconds: a total of 250 ms gives 2, so a selector is
    // listed from 3 ms up. Below 100 ms in total the threshold is 0 and any selector with at least
    // 1 ms is listed.
    const long threshold = totalMs / 100;

    for (const auto& cached : cache)
    {
        const std::pair<utfstring, CssStyleSheet> entry(cached.first, cached.second);
        ForEachStyleRule(
            entry.second,
            [&](const CssStyleRule& rule)
            {
                for (const auto& selector : rule.selectors)
                {
                    const long ms = static_cast<long>(selector->timer.GetMilliseconds());
                    if (ms > threshold)
                        g_theLog.Log(
                            kLogTiming,
                            "CSS Selectors: slow %hs\t%ld msecs\t%zd matches\t%zd calls\t%zd xpaths\n",
                            GetSelectorText(*selector).c_str(), ms, static_cast<ssize_t>(selector->matches),
                            static_cast<ssize_t>(selector->calls), static_cast<ssize_t>(selector->xpaths));
                    // This line does not depend on the threshold; a selector with a nonzero count
                    // is logged even if its time rounds down to 0 ms.
                    if (selector->xpaths != 0)
                        g_theLog.Log(kLogTiming, "CSS Selectors: %d xpaths\t%ls\n",
                                     static_cast<int>(selector->xpaths), selector->xpath.c_str());
                }
            });
    }

    const int32_t run = g_cssMatchCounters.xpathsRun.load();
    const int32_t matched = g_cssMatchCounters.xpathsMatched.load();
    g_theLog.Log(kLogTiming, "CSS Selectors: %ld millisecs ran %d xpaths, %d matched, %d didn't match\n",
                 totalMs, run, matched, run - matched);

    const uint64_t shared = g_cssMatchCounters.stylesShared.load();
    const uint64_t unshared = g_cssMatchCounters.stylesUnshared.load();
    // With both counters at zero the percentage would divide by zero. With 30 shared and 10
    // unshared styles the line reports 75%.
    if (shared + unshared != 0)
        g_theLog.Log(kLogTiming, "CSS Styles: %zu%% styles shared\n",
                     static_cast<size_t>(shared * 100 / (shared + unshared)));
}

void LogUnusedRules()
{
    for (const auto& [key, sheet] : GetCssStyleSheetCacheUnlocked())
    {
        g_theLog.Log(kLogTiming, "LogUnusedRules: %hs\n", key.c_str());
        int total = 0;
        int unused = 0;
        ForEachStyleRule(sheet,
                         [&](const CCssEngine::CssStyleRule& rule)
                         {
                             ++total;
                             // A rule without declarations still counts toward the total but is
                             // not called unused, since it has nothing to apply.
                             if (!rule.declarations.empty() && rule.useCount == 0)
                                 ++unused;
                         });
        // Sheets with fewer than three style rules are left out, which also keeps the division
        // away from a zero total. The percentage is cut down to a whole number: 2 unused of 7
        // gives 200 / 7 = 28.
        if (total >= 3 && unused > 0)
            g_theLog.Log(kLogThread, "CSS %d%% rules unused (%d of %d) %hs\n", unused * 100 / total, unused,
                         total, sheet.GetAddress().c_str());
    }
}
