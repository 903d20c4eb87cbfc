#pragma once
// The allow and block patterns that a site's robots.txt yields, and the test
// that decides whether they block an address.
//
// A pattern is an absolute address in which "*" matches any run of
// characters and which must match the whole address; the robots.txt reader
// ends it with "*" for a prefix match. The crawl keeps each pattern as a
// pattern link of the site (kind 7 blocks, kind 15 allows) whose text is the
// path as the robots.txt wrote it; the length of that text is the pattern's
// specificity.
#include "Platform/StringTypes.h"
#include "WebAccess/Http/PageHeaders.h"

#include <string_view>
#include <vector>

// Link kinds of robots.txt patterns.
inline constexpr int kRobotsBlockKind = 7;
inline constexpr int kRobotsAllowKind = 15;

struct CRobotsPattern
{
    utfstring address; // the absolute pattern
    utfstring path;    // the path exactly as written
    int kind = kRobotsBlockKind;
};

// What the robots.txt reader needs of the site whose file it reads. The
// crawl's site implements it; tests record what it is given.
class CRobotsSite
{
public:
    virtual ~CRobotsSite();
    // The scheme, "://", the host and, when the home address has one, ":"
    // and the port.
    virtual utfstring GetServerUrl() const = 0;
    // The site's home address, for the log.
    virtual utfstring GetHomeUrl() const = 0;
    // Takes one pattern into the site's robots list; the site owns it.
    virtual void AddRobotsBlock(CRobotsPattern pattern) = 0;
    // Keeps the answer to the robots.txt request (headers and the file that
    // holds the body); a site without a robots.txt page ignores it.
    virtual void SetRobotsResponse(CPageHeaders headers, const OsString& localFile);
};

// True when the pattern matches the whole address, "*" standing for any run
// of characters (none included).
bool MatchRobotsPattern(std::string_view pattern, std::string_view address);

// True when the longest path among the block patterns that match the address
// is longer than the longest among the matching allow patterns; equal
// lengths allow, and so does no matching block pattern.
bool IsBlockedByRobots(const std::vector<CRobotsPattern>& patterns, std::string_view address);
