/*
 * Runs robots.txt texts through CRepCompiler and checks the patterns that reach the site, the
 * sitemap address it returns and what it logs. Most texts are table cases: Patterns compiles one
 * against a recording site and turns the result into strings that can be compared. Further tests
 * look at the collected rules directly, at very long input and at a stream that breaks. The log
 * tests start and stop the global log around a compile and then read what was written.
 */
#include "Foundation/LogTestSupport.h"
#include "RobotsTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace robots_test;

namespace
{

// The site's patterns as "kind address [path]".
std::vector<std::string> Patterns(const std::string& text)
{
    // The address has a port, so the expected patterns also show that the port is carried into
    // them.
    RecordingSite site("http://example.com:8080");
    Compile(site, text);
    std::vector<std::string> out;
    for (const CRobotsPattern& p : site.patterns)
        out.push_back(std::to_string(p.kind) + " " + p.address + " [" + p.path + "]");
    return out;
}

// The expected patterns are compared as a whole list, so their order counts, and an empty list
// means that no pattern may be produced at all.
struct GroupCase
{
    const char* what;
    const char* text;
    std::vector<std::string> patterns;
};

// GoogleTest finds this function through the namespace of GroupCase and prints the case's name
// instead of the raw bytes of the struct.
void PrintTo(const GroupCase& c, std::ostream* os)
{
    *os << c.what;
}

// The fixture holds nothing, since the parameter carries the whole case. Two instantiations feed
// it, so their prefixes must differ.
class RobotsGroupCases : public ::testing::TestWithParam<GroupCase>
{
};

// The cases fix how a group is chosen. A group naming QUORVANE or TALLISK, in any mix of case, is
// ours and displaces the rules of the '*' groups, whether those come before or after it and even
// if ours has only an empty disallow. A group naming both '*' and one of our agents is ours too.
// The name must match as a whole, so QUORVANE/2.0 is somebody else.
TEST_P(RobotsGroupCases, GiveThePatterns)
{
    EXPECT_EQ(Patterns(GetParam().text), GetParam().patterns) << GetParam().what;
}

// Kind 7 is a disallowed path, 15 an allowed one. A path without '*' or '$' gets a '*' appended
// and so matches as a prefix; a closing '$' is removed and prevents that, so /a$ gives the address
// /a. Within one group, allow wins over disallow for the same path in either order, but a later
// group cannot change a path already collected. The patterns are sorted by byte value, which puts
// /B before /a.
INSTANTIATE_TEST_SUITE_P(
    Groups, RobotsGroupCases,
    ::testing::Values(
        GroupCase{"a star group",
                  "User-agent: *\nDisallow: /private\n",
                  {"7 http://example.com:8080/private* [/private]"}},
        GroupCase{"our group replaces the star group",
                  "User-agent: *\nDisallow: /a\n\nUser-agent: QUORVANE\nDisallow: /b\n",
                  {"7 http://example.com:8080/b* [/b]"}},
        GroupCase{"a star group after ours is ignored",
                  "User-agent: QUORVANE\nDisallow: /b\n\nUser-agent: *\nDisallow: /a\n",
                  {"7 http://example.com:8080/b* [/b]"}},
        GroupCase{"a second group of ours adds paths but changes none",
                  "User-agent: quorvane\nDisallow: /b\n\nUser-agent: *\nDisallow: /a\n\n"
                  "User-agent: TALLISK\nAllow: /b\nDisallow: /c\n",
                  {"7 http://example.com:8080/b* [/b]", "7 http://example.com:8080/c* [/c]"}},
        GroupCase{"star groups add up",
                  "User-agent: *\nDisallow: /a\n\nUser-agent: *\nAllow: /a\nDisallow: /b\n",
                  {"7 http://example.com:8080/a* [/a]", "7 http://example.com:8080/b* [/b]"}},
        GroupCase{"our agent and star name one group of ours",
                  "User-agent: TALLISK\nUser-agent: *\nDisallow: /t\n\nUser-agent: *\nDisallow: /s\n",
                  {"7 http://example.com:8080/t* [/t]"}},
        GroupCase{"star first, then our agent, is also ours",
                  "User-agent: *\nUser-agent: Tallisk\nDisallow: /t\n\nUser-agent: *\nDisallow: /s\n",
                  {"7 http://example.com:8080/t* [/t]"}},
        GroupCase{"star with other agents is a star group",
                  "User-agent: otherbot\nUser-agent: *\nDisallow: /s\n",
                  {"7 http://example.com:8080/s* [/s]"}},
        GroupCase{"other agents only are ignored", "User-agent: otherbot\nDisallow: /o\n", {}},
        GroupCase{"our name with a version is another agent", "User-agent: QUORVANE/2.0\nDisallow: /o\n", {}},
        GroupCase{"allow then disallow of one path allows",
                  "User-agent: *\nAllow: /x\nDisallow: /x\n",
                  {"15 http://example.com:8080/x* [/x]"}},
        GroupCase{"disallow then allow of one path allows",
                  "User-agent: *\nDisallow: /x\nAllow: /x\n",
                  {"15 http://example.com:8080/x* [/x]"}},
        GroupCase{"the whole site", "User-agent: *\nDisallow: /\n", {"7 http://example.com:8080/* [/]"}},
        GroupCase{"the whole site by wildcard",
                  "User-agent: *\nDisallow: /*\n",
                  {"7 http://example.com:8080/* [/*]"}},
        GroupCase{"a dollar anchors the end",
                  "User-agent: *\nDisallow: /a$\n",
                  {"7 http://example.com:8080/a [/a$]"}},
        GroupCase{"a wildcard inside gets none added",
                  "User-agent: *\nDisallow: /a*b\n",
                  {"7 http://example.com:8080/a*b [/a*b]"}},
        GroupCase{"patterns come in path order",
                  "User-agent: *\nDisallow: /b\nAllow: /a\nDisallow: /B\n",
                  {"7 http://example.com:8080/B* [/B]", "15 http://example.com:8080/a* [/a]",
                   "7 http://example.com:8080/b* [/b]"}},
        GroupCase{"an empty disallow adds nothing", "User-agent: *\nDisallow:\n", {}},
        GroupCase{"an empty group of ours still replaces the star group",
                  "User-agent: QUORVANE\nDisallow:\n\nUser-agent: *\nDisallow: /a\n",
                  {}},
        GroupCase{
            "a line out of place is skipped and its group goes on",
            "User-agent: *\nDisallow: /a\n\nUser-agent: quorvane\nDisallow: /b\nCrawl-delay:\nDisallow: /c\n",
            {"7 http://example.com:8080/b* [/b]", "7 http://example.com:8080/c* [/c]"}},
        GroupCase{"a rule before the first group is skipped",
                  "Disallow: /x\nUser-agent: *\nDisallow: /a\n",
                  {"7 http://example.com:8080/a* [/a]"}},
        GroupCase{"an HTML page served as robots.txt",
                  "<!DOCTYPE html>\n<html><body>Disallow: /</body></html>\n",
                  {}}));

TEST(RobotsCompiler, SitemapKeepsTheLastAddress)
{
    RecordingSite site;
    EXPECT_EQ(
        Compile(site, "Sitemap: http://a/1.xml\nUser-agent: *\nDisallow: /a\nSitemap: http://a/2.xml\n"),
        "http://a/2.xml");
    // Counted before the second compile, which uses the same site. That compile also shows that a
    // text without a sitemap line returns an empty address, not the earlier one.
    EXPECT_EQ(site.patterns.size(), 1u);
    EXPECT_EQ(Compile(site, "User-agent: *\nDisallow: /a\n"), "");
}

TEST(RobotsCompiler, RecordsWhereItsRulesCameFrom)
{
    RecordingSite site;
    std::istringstream input("User-agent: *\nDisallow: /a\nUser-agent: other\nDisallow: /o\n");
    CRepCompiler compiler(&site, input);
    // The origin is set by Parse, not by the constructor. Afterwards it says that the rules came
    // from a '*' group, and the path of the other agent's group must be missing from the collected
    // rules.
    EXPECT_EQ(compiler.GetRulesOrigin(), CRepCompiler::kNoRules);
    compiler.Parse();
    EXPECT_EQ(compiler.GetRulesOrigin(), CRepCompiler::kStarRules);
    EXPECT_EQ(compiler.GetCollectedRules(), (CRepCompiler::RuleMap{{"/a", CRepCompiler::kBlocked}}));
}

// The texts an action receives stay valid for the whole parse, even when the
// scanner's buffer has grown and moved in between.
TEST(RobotsCompiler, TextsOutliveBufferGrowth)
{
    // A short rule is read first, then one of 70001 characters, then 2000 more. The first text
    // would be damaged if it still pointed into a buffer that has since moved.
    const std::string longPath = "/" + std::string(70000, 'x');
    std::string text = "User-agent: *\nDisallow: /first\n";
    text += "Disallow: " + longPath + "\n";
    for (int i = 0; i < 2000; ++i)
        text += "Allow: /p" + std::to_string(i) + "\n";
    RecordingSite site;
    Compile(site, text);
    // The paths are all different, so none are merged: 1 + 1 + 2000 patterns.
    ASSERT_EQ(site.patterns.size(), 2002u);
    bool sawFirst = false, sawLong = false;
    // The patterns arrive in path order and not in file order, so the two paths are searched for
    // instead of being taken by position.
    for (const CRobotsPattern& p : site.patterns)
    {
        sawFirst = sawFirst || p.path == "/first";
        sawLong = sawLong || p.path == longPath;
    }
    EXPECT_TRUE(sawFirst);
    EXPECT_TRUE(sawLong);
}

// robots.txt files as real sites write them: each keeps the rules that
// follow its odd line.
INSTANTIATE_TEST_SUITE_P(
    RealWorldShapes, RobotsGroupCases,
    ::testing::Values(
        GroupCase{"a rule line before the first user-agent line",
                  "Disallow: /early\nUser-agent: *\nDisallow: /private\n",
                  {"7 http://example.com:8080/private* [/private]"}},
        GroupCase{"a sitemap line between a user-agent line and its rules",
                  "User-agent: *\nSitemap: http://example.com/sitemap.xml\nDisallow: /private\n",
                  {"7 http://example.com:8080/private* [/private]"}},
        GroupCase{"a group with no rules followed by a sitemap line",
                  "User-agent: other\nSitemap: http://example.com/sitemap.xml\n\nUser-agent: *\n"
                  "Disallow: /private\n",
                  {"7 http://example.com:8080/private* [/private]"}},
        GroupCase{"bare carriage returns as line ends",
                  "# robots\rUser-agent: *\rDisallow: /private\r\rUser-agent: QUORVANE\rDisallow: /ours\r",
                  {"7 http://example.com:8080/ours* [/ours]"}},
        GroupCase{"a leading sitemap line",
                  "Sitemap: http://example.com/sitemap.xml\nUser-agent: *\nDisallow: /private\n",
                  {"7 http://example.com:8080/private* [/private]"}},
        GroupCase{"rules after a sitemap line at the end of a group stay in the group",
                  "User-agent: *\nDisallow: /a\nSitemap: http://example.com/sitemap.xml\nDisallow: /b\n",
                  {"7 http://example.com:8080/a* [/a]", "7 http://example.com:8080/b* [/b]"}},
        GroupCase{"a crawl-delay line without a value",
                  "User-agent: *\nCrawl-delay:\nDisallow: /private\n",
                  {"7 http://example.com:8080/private* [/private]"}}));

class RobotsCompilerLog : public LogFixture
{
};

TEST_F(RobotsCompilerLog, LogsPatternsAndSyntaxErrors)
{
    g_theLog.Start(kLogAll);
    RecordingSite site("http://example.com");
    // Disallowing "/" has a message of its own about the entire site, while other paths are logged
    // as blocked or allowed. The checks below look for each message anywhere in the log, so other
    // entries and their order do not matter.
    Compile(site, "User-agent: *\nDisallow: /\nDisallow: /a\nAllow: /b\n\n\nDisallow: /c\n");
    g_theLog.Stop();
    const std::vector<std::string> entries = Entries();
    const std::vector<std::string> expected = {
        "CRepCompiler::BlockLinks: path / blocks entire site for our agent\n",
        "CRepCompiler::BlockLinks: path /a blocked for our agent\n",
        "CRepCompiler::BlockLinks: path /b allowed for our agent\n",
    };
    for (const std::string& line : expected)
        EXPECT_NE(std::find(entries.begin(), entries.end(), line), entries.end()) << line;

    g_theLog.Start(kLogAll);
    Compile(site, "User-agent: *\nDisallow: /a\n\nSitemap:\nAllow: /x\n");
    g_theLog.Stop();
    const std::string log = ReadWholeFile(LogPath());
    EXPECT_NE(log.find(kLogErrorBanner), std::string::npos);
    EXPECT_NE(log.find("ROBOTS.TXT http://example.com/ (syntax error) at line 5\n"), std::string::npos)
        << log;
}

// A stream that fails while being read.
class FailingBuffer : public std::streambuf
{
protected:
    // Standard input streams catch an exception thrown by their buffer and set badbit, so the
    // scanner sees a failed stream and not this exception.
    int_type underflow() override { throw std::runtime_error("disk gone"); }
};

TEST_F(RobotsCompilerLog, FatalScannerErrorIsLoggedAndEndsTheParse)
{
    g_theLog.Start(kLogAll);
    RecordingSite site;
    // Declared before the stream that holds a pointer to it, so it is destroyed after that stream.
    FailingBuffer buffer;
    std::istream input(&buffer);
    CRepCompiler compiler(&site, input);
    // Parse must return normally here: the scanner's fatal error is caught inside it and logged,
    // and no pattern reaches the site.
    compiler.Parse();
    g_theLog.Stop();
    EXPECT_TRUE(site.patterns.empty());
    EXPECT_NE(
        ReadWholeFile(LogPath()).find("CRepCompiler::Parse caught error input in flex scanner failed\n"),
        std::string::npos);
}

} // namespace
