/*
 * Checks the wildcard match of one pattern against an address, and the decision taken over a list
 * of patterns. A pattern has to cover the whole address, and "*" stands for a run of bytes that
 * may be empty. Among the patterns that match, the longest path decides, and an address that none
 * matches is not blocked. The last test bounds the matching time.
 */
#include "WebAccess/Robots/RobotsPattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct MatchCase
{
    const char* pattern;
    const char* address;
    bool matches;
};

TEST(RobotsPattern, MatchesWholeAddressesWithWildcards)
{
    // "a*b" against "abab" shows that a wildcard must be able to pass the first "b", since the
    // pattern has to end where the address ends.
    const MatchCase cases[] = {
        {"http://a/x*", "http://a/x", true},
        {"http://a/x*", "http://a/xyz?q=1", true},
        {"http://a/x*", "http://a/y", false},
        {"http://a/x", "http://a/x", true},
        {"http://a/x", "http://a/xy", false},
        {"http://a/*.php", "http://a/index.php", true},
        {"http://a/*.php", "http://a/index.php?x", false},
        {"http://a/*.php*", "http://a/dir/index.php?x", true},
        {"http://a/a*b*c", "http://a/aXbYbZc", true},
        {"http://a/a*b*c", "http://a/aXbYbZ", false},
        {"http://a/a*b", "http://a/abab", true},
        {"http://a/**", "http://a/", true},
        {"*", "", true},
        {"", "", true},
        {"", "x", false},
        {"http://a/x*", "http://b/x", false},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(MatchRobotsPattern(c.pattern, c.address), c.matches) << c.pattern << " ~ " << c.address;
}

TEST(RobotsPattern, LongestPathDecides)
{
    // The second member supplies the length that is compared: "/public/secret" (14 bytes) beats
    // "/public" (7), which beats "/" (1).
    const std::vector<CRobotsPattern> patterns = {
        {"http://a/*", "/", kRobotsBlockKind},
        {"http://a/public*", "/public", kRobotsAllowKind},
        {"http://a/public/secret*", "/public/secret", kRobotsBlockKind},
        {"http://a/same*", "/same", kRobotsBlockKind},
        {"http://a/sam*", "/sam*", kRobotsAllowKind},
    };
    EXPECT_TRUE(IsBlockedByRobots(patterns, "http://a/other"));
    EXPECT_FALSE(IsBlockedByRobots(patterns, "http://a/public/page"));
    EXPECT_TRUE(IsBlockedByRobots(patterns, "http://a/public/secret/x"));
    // "/same" and "/sam*" are both five bytes long: equal lengths allow.
    EXPECT_FALSE(IsBlockedByRobots(patterns, "http://a/same/x"));
    EXPECT_FALSE(IsBlockedByRobots(patterns, "http://b/other"));
    EXPECT_FALSE(IsBlockedByRobots({}, "http://a/"));
}

// A pattern full of wildcards against a long address that never matches
// ends in time: every wildcard only moves forward.
TEST(RobotsPattern, WildcardsDoNotBacktrackWithoutEnd)
{
    // With 200 wildcards and 20000 equal bytes, a matcher that retried every earlier wildcard
    // would not finish in practice.
    std::string pattern = "http://a/";
    for (int i = 0; i < 200; ++i)
        pattern += "*a";
    pattern += "b";
    const std::string address = "http://a/" + std::string(20000, 'a');
    EXPECT_FALSE(MatchRobotsPattern(pattern, address));
}

} // namespace
