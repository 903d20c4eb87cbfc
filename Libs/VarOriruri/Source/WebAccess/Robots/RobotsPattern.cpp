#include "WebAccess/Robots/RobotsPattern.h"

#include <algorithm>

CRobotsSite::~CRobotsSite() = default;

void CRobotsSite::SetRobotsResponse(CPageHeaders, const OsString&) {}

// Greedy matching with one resumption point: on a mismatch, the last "*"
// takes one more character and matching resumes after it. Each "*" only
// ever moves forward, so the cost is at most the product of the lengths and
// usually linear.
// A path pattern against an address path: RFC 9309 section 2.2.3 ("*"
// any run of characters, "$" the end), https://www.rfc-editor.org/rfc/rfc9309#section-2.2.3.
bool MatchRobotsPattern(std::string_view pattern, std::string_view address)
{
    size_t p = 0;
    size_t a = 0;
    size_t star = std::string_view::npos;
    size_t resume = 0;
    while (a < address.size())
    {
        if (p < pattern.size() && pattern[p] == '*')
        {
            star = p++;
            resume = a;
        }
        else if (p < pattern.size() && pattern[p] == address[a])
        {
            ++p;
            ++a;
        }
        else if (star != std::string_view::npos)
        {
            p = star + 1;
            a = ++resume;
        }
        else
            return false;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// Whether the rules disallow the address: RFC 9309 section 2.2.2, the
// longest matching pattern wins and "allow" wins a tie
// (https://www.rfc-editor.org/rfc/rfc9309#section-2.2.2).
bool IsBlockedByRobots(const std::vector<CRobotsPattern>& patterns, std::string_view address)
{
    size_t longestBlock = 0;
    size_t longestAllow = 0;
    bool blockMatched = false;
    for (const CRobotsPattern& pattern : patterns)
    {
        if (!MatchRobotsPattern(pattern.address, address))
            continue;
        if (pattern.kind == kRobotsBlockKind)
        {
            blockMatched = true;
            longestBlock = std::max(longestBlock, pattern.path.size());
        }
        else if (pattern.kind == kRobotsAllowKind)
            longestAllow = std::max(longestAllow, pattern.path.size());
    }
    return blockMatched && longestBlock > longestAllow;
}
