#include "RobotsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace robots_test;

namespace
{

struct GrammarCase
{
    const char* what;
    const char* text;
    int result;
    std::vector<std::string> calls;
};

void PrintTo(const GrammarCase& c, std::ostream* os)
{
    *os << c.what;
}

class RobotsGrammarCases : public ::testing::TestWithParam<GrammarCase>
{
};

TEST_P(RobotsGrammarCases, CallsTheDriver)
{
    RecordingDriver driver(GetParam().text);
    driver.Parse();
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
            "sitemap lines stand between groups",
            "Sitemap: http://a/s.xml\nUser-agent: *\nDisallow: /a\nSitemap: http://a/t.xml\n",
            0,
            {"sitemap [http://a/s.xml]", "agent 1 [*]", "disallow [/a]", "end", "sitemap [http://a/t.xml]"}},
        GrammarCase{"a rule before the first group",
                    "Disallow: /a\nUser-agent: *\nDisallow: /b\n",
                    1,
                    {"error line 1 syntax error"}},
        GrammarCase{"another field before the first group",
                    "Crawl-delay: 10\nUser-agent: *\nDisallow: /b\n",
                    1,
                    {"error line 1 syntax error"}},
        GrammarCase{"a blank before the colon leaves the rules outside any group",
                    "User-agent : *\nDisallow: /a\n",
                    1,
                    {"error line 2 syntax error"}},
        GrammarCase{"a user-agent line without a value",
                    "User-agent:\nDisallow: /a\n",
                    1,
                    {"error line 2 syntax error"}},
        GrammarCase{
            "a sitemap line inside a group ends it; a rule after it is out of place",
            "User-agent: *\nDisallow: /a\nSitemap: http://a/s.xml\nDisallow: /b\n",
            1,
            {"agent 1 [*]", "disallow [/a]", "end", "sitemap [http://a/s.xml]", "error line 4 syntax error"}},
        GrammarCase{
            "a group without rules", "User-agent: *\n", 1, {"agent 1 [*]", "error line 2 syntax error"}},
        GrammarCase{"a field without a value",
                    "User-agent: *\nCrawl-delay:\nDisallow: /a\n",
                    1,
                    {"agent 1 [*]", "error line 3 syntax error"}},
        GrammarCase{"a sitemap line without a value",
                    "Sitemap:\nUser-agent: *\nDisallow: /a\n",
                    1,
                    {"error line 2 syntax error"}},
        GrammarCase{"the group being read when an error comes has no end",
                    "User-agent: a\nDisallow: /a\nUser-agent: b\nDisallow: /b\nSitemap:\nAllow: /c\n",
                    1,
                    {"agent 0 [a]", "disallow [/a]", "end", "agent 0 [b]", "disallow [/b]", "end",
                     "error line 6 syntax error"}},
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

    RecordingDriver later("User-agent: *\nAllow: /a\nSitemap: /s\n# note\nAllow: /b\nAllow: /c\n");
    later.Parse();
    EXPECT_EQ(later.result, 1);
    ASSERT_FALSE(later.calls.empty());
    EXPECT_EQ(later.calls.back(), "error line 5 syntax error");
}

} // namespace
