#pragma once
// The issues of page checking: the issue map that one page check fills, by
// rule id; the packing of source positions into location ids; and what a
// check does to the issues a page already has.
#include "Crawl/Issue.h"
#include "Platform/StringTypes.h"

#include <cstdint>
#include <map>

class CPage;
class CRule;

// Rule id (byte order) to the issue collected for it in this check.
using IssueMap = std::map<utfstring, CIssue>;

// The line in the low 32 bits, the column OR the scripted-pass flag
// (kScriptedPassFlag, 0x10000000, for the pass over the rendered document)
// in the high 32 bits.
inline uint64_t MakeLocationId(uint32_t line, uint32_t column, uint32_t scriptedPassFlag)
{
    return static_cast<uint64_t>(line) | (static_cast<uint64_t>(column | scriptedPassFlag) << 32);
}

// The rule of an issue, or null when it has none.
CRule* GetIssueRule(const CIssue& issue);

// Files the issue at the location: merged into the issue the map holds for
// its rule (its ids first, then the location unless it was among them,
// while fewer than 500 are held), else entered with the location added.
void MergeIssueInto(IssueMap& map, CIssue& issue, uint64_t locationId);

// Before a page is checked again: keeps the issues of parser, any-page and
// referrer rules that are on, drops every other issue and takes it off the
// page's tally and the rule's counts.
void ClearPageIssues(CPage& page);

// After a page was checked again in a second pass: one issue per rule with
// the locations of all of them in ascending order, issues ordered by rule id.
// The map serves as scratch space and is emptied first.
void RegroupIssues(CPage& page, IssueMap& map);

// At the end of a page check: the issues collected in the map become the
// page's issues. An issue of a rule the page still has (one ClearPageIssues
// kept) gains the collected locations; every other one is added and counted
// on the page's tally and the rule's counts, which ClearPageIssues lowers
// again when it drops the issue. The map is left empty.
void TakeCheckIssues(CPage& page, IssueMap& map);

struct CIssueCounts
{
    // Issues whose rule has a priority other than 6.
    int64_t m_issues = 0;
    // Location ids of all issues.
    int64_t m_locations = 0;
};
CIssueCounts CountPageIssues(const CPage& page);

// Sets page flag 2048, logging when it was not set before.
void MarkViewSourceDirty(CPage& page);
