/*
 * Feeds robots.txt texts through the scanner and the grammar and compares what reaches the driver
 * with an expected list. RecordingDriver turns each action and each syntax error into one string,
 * so one vector comparison checks order, arguments and error lines together. The table-driven
 * suite also checks the value the grammar returns, which tells a file that was read to its end
 * from one that was given up. A separate test checks the line numbers of errors under different
 * line ends.
 */
#include "RobotsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace robots_test;

namespace
{

// One robots.txt text with everything the grammar must make of it. The text is a plain C string,
// so a case here cannot hold a zero byte.
struct GrammarCase
{
    const char* what;
    const char* text;
    // Expected return of RunGrammar: 0 even when errors were recorded on the way, as long as
    // parsing could go on; 1 when the input ends before an open group got its first rule.
    int result;
    // Written exactly as RecordingDriver formats its calls: "agent 1 [*]" is a user-agent line
    // that applies to us, "agent 0 [other]" one that does not, and "end" closes a group.
    std::vector<std::string> calls;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GrammarCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const GrammarCase& c, std::ostream* os)
{
    *os << c.what;
}

class RobotsGrammarCases : public ::testing::TestWithParam<GrammarCase>
{
};

TEST_P(RobotsGrammarCases, CallsTheDriver)
{
    // The driver takes a std::string and reads from its own stream, so nothing is shared between
    // cases.
    RecordingDriver driver(GetParam().text);
    driver.Parse();
    // EXPECT and not ASSERT, so that a wrong return value still lets the list of calls be compared
    // and shown.
    EXPECT_EQ(driver.result, GetParam().result) << GetParam().what;
    EXPECT_EQ(driver.calls, GetParam().calls) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RobotsGrammarCases,
    ::testing::Values(
        GrammarCase{"empty file", "", 0, {}},
        GrammarCase{"one group",
                    "User-agent: *\nDisallow: /a\nAllow: /b\n",
                    0,
                    {"agent 1 [*]", "disallow [/a]", "allow [/b]", "end"}},
        GrammarCase{"agents of a group",
                    "User-agent: Quorvane\nUser-agent: other\nUser-agent: * \nDisallow: /\n",
                    0,
                    {"agent 1 [Quorvane]", "agent 0 [other]", "agent 1 [* ]", "disallow [/]", "end"}},
        GrammarCase{"a user-agent line ends the group before it",
                    "User-agent: a\nDisallow: /a\nUser-agent: b\nAllow: /b\n",
                    0,
                    {"agent 0 [a]", "disallow [/a]", "end", "agent 0 [b]", "allow [/b]", "end"}},
        GrammarCase{"empty rules and other fields are rules without actions",
                    "User-agent: *\nDisallow:\nAllow:\nCrawl-delay: 10\n",
                    0,
                    {"agent 1 [*]", "end"}},
        GrammarCase{
            "sitemap lines stand before groups and inside them",
            "Sitemap: http://a/s.xml\nUser-agent: *\nDisallow: /a\nSitemap: http://a/t.xml\n",
            0,
            {"sitemap [http://a/s.xml]", "agent 1 [*]", "disallow [/a]", "sitemap [http://a/t.xml]", "end"}},
        GrammarCase{"a rule before the first group is skipped",
                    "Disallow: /a\nUser-agent: *\nDisallow: /b\n",
                    0,
                    {"error line 1 syntax error", "agent 1 [*]", "disallow [/b]", "end"}},
        GrammarCase{"each stray line is reported",
                    "Disallow: /a\nAllow: /b\nUser-agent: *\nDisallow: /c\n",
                    0,
                    {"error line 1 syntax error", "error line 2 syntax error", "agent 1 [*]", "disallow [/c]",
                     "end"}},
        GrammarCase{"another field before the first group is skipped",
                    "Crawl-delay: 10\nUser-agent: *\nDisallow: /b\n",
                    0,
                    {"error line 1 syntax error", "agent 1 [*]", "disallow [/b]", "end"}},
        GrammarCase{"a blank before the colon leaves the rules outside any group",
                    "User-agent : *\nDisallow: /a\n",
                    0,
                    {"error line 2 syntax error"}},
        GrammarCase{"a user-agent line without a value",
                    "User-agent:\nDisallow: /a\n",
                    0,
                    {"error line 2 syntax error"}},
        GrammarCase{"a user-agent line without a value inside a group is skipped",
                    "User-agent: a\nUser-agent:\nDisallow: /a\n",
                    0,
                    {"agent 0 [a]", "error line 3 syntax error", "disallow [/a]", "end"}},
        GrammarCase{"a sitemap line inside a group does not end it",
                    "User-agent: *\nDisallow: /a\nSitemap: http://a/s.xml\nDisallow: /b\n",
                    0,
                    {"agent 1 [*]", "disallow [/a]", "sitemap [http://a/s.xml]", "disallow [/b]", "end"}},
        GrammarCase{"a sitemap line between a user-agent line and its rules",
                    "User-agent: *\nSitemap: http://a/s.xml\nDisallow: /a\n",
                    0,
                    {"agent 1 [*]", "sitemap [http://a/s.xml]", "disallow [/a]", "end"}},
        GrammarCase{
            "a group without rules", "User-agent: *\n", 1, {"agent 1 [*]", "error line 2 syntax error"}},
        GrammarCase{"a field without a value is skipped",
                    "User-agent: *\nCrawl-delay:\nDisallow: /a\n",
                    0,
                    {"agent 1 [*]", "error line 3 syntax error", "disallow [/a]", "end"}},
        GrammarCase{"a sitemap line without a value is skipped",
                    "Sitemap:\nUser-agent: *\nDisallow: /a\n",
                    0,
                    {"error line 2 syntax error", "agent 1 [*]", "disallow [/a]", "end"}},
        GrammarCase{"the group being read when an error comes goes on",
                    "User-agent: a\nDisallow: /a\nUser-agent: b\nDisallow: /b\nSitemap:\nAllow: /c\n",
                    0,
                    {"agent 0 [a]", "disallow [/a]", "end", "agent 0 [b]", "disallow [/b]",
                     "error line 6 syntax error", "allow [/c]", "end"}},
        GrammarCase{"lines that name no field are skipped",
                    "User-agent: *\nAllow: /a\nDisallow: /x\n\nFoo\n: bar\n",
                    0,
                    {"agent 1 [*]", "allow [/a]", "disallow [/x]", "end"}},
        GrammarCase{"an HTML page yields nothing",
                    "<!DOCTYPE html>\n<html><body>User-agent: *\nDisallow: /</body></html>\n",
                    0,
                    {}},
        GrammarCase{"a group cut off by a tag counts once it has a rule",
                    "User-agent: *\nDisallow: /a\n<html>\n",
                    0,
                    {"agent 1 [*]", "disallow [/a]", "end"}},
        GrammarCase{"a group cut off before its first rule is an error",
                    "User-agent: *\n<html>\nDisallow: /a\n",
                    1,
                    {"agent 1 [*]", "error line 2 syntax error"}}));

TEST(RobotsGrammar, SyntaxErrorIsReportedWithItsLine)
{
    RecordingDriver first("\n\n\n\nDisallow: /a\n");
    first.Parse();
    EXPECT_EQ(first.calls, std::vector<std::string>{"error line 5 syntax error"});

    RecordingDriver later("User-agent: *\nAllow: /a\nSitemap:\n# note\nAllow: /b\nAllow: /c\n");
    later.Parse();
    EXPECT_EQ(later.result, 0);
    EXPECT_EQ(later.calls, (std::vector<std::string>{"agent 1 [*]", "allow [/a]", "error line 5 syntax error",
                                                     "allow [/b]", "allow [/c]", "end"}));

    // A bare carriage return ends a line as a line feed does, and a
    // carriage return with a line feed ends one line.
    for (const char* text : {"User-agent: *\rAllow: /a\rSitemap:\r\rAllow: /b\r",
                             "User-agent: *\r\nAllow: /a\r\nSitemap:\r\n\r\nAllow: /b\r\n"})
    {
        RecordingDriver ends(text);
        ends.Parse();
        EXPECT_EQ(ends.calls, (std::vector<std::string>{"agent 1 [*]", "allow [/a]",
                                                        "error line 5 syntax error", "allow [/b]", "end"}))
            << text;
    }
}

} // namespace
