// The robots.txt cases of a widely used parser's test suite and of RFC 9309's
// examples, run through our scanner, grammar, group selection and pattern
// matching. Each case names a crawler; the harness gives that crawler our
// agent name by writing QUORVANE for it where a user-agent line names it as
// its whole value, which is how our scanner recognises its own agents.
#include "RobotsTestSupport.h"
#include "Support/TestData.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace robots_test;

namespace
{

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The robots.txt text with the case's crawler renamed to our agent in every
// "user-agent:" line whose value is exactly that name.
std::string RenameAgent(const std::string& text, const std::string& agent)
{
    if (agent.empty())
        return text;
    static const std::string field = "user-agent:";
    std::string out;
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        size_t at = line.find_first_not_of(" \t");
        if (at != std::string::npos && EqualsIgnoringCase(line.substr(at, field.size()), field))
        {
            const size_t valueBegin = line.find_first_not_of(" \t", at + field.size());
            if (valueBegin != std::string::npos)
            {
                size_t valueEnd = line.find_first_of(" \t#", valueBegin);
                if (valueEnd == std::string::npos)
                    valueEnd = line.size();
                if (EqualsIgnoringCase(line.substr(valueBegin, valueEnd - valueBegin), agent))
                    line.replace(valueBegin, valueEnd - valueBegin, "QUORVANE");
            }
        }
        out += line;
        size_t next = end;
        if (next < text.size() && text[next] == '\r')
            ++next;
        if (next < text.size() && text[next] == '\n')
            ++next;
        out += text.substr(end, next - end);
        pos = next;
    }
    return out;
}

// The scheme, "://", host and port of an absolute address; empty otherwise.
std::string ServerOf(const std::string& url)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return "";
    const size_t end = url.find_first_of("/?#", scheme + 3);
    return url.substr(0, end);
}

bool Allowed(const nlohmann::json& c)
{
    const std::string url = c["url"].get<std::string>();
    RecordingSite site(ServerOf(url));
    Compile(site, RenameAgent(c["robots_txt"].get<std::string>(), c["user_agent"].get<std::string>()));
    return !IsBlockedByRobots(site.patterns, url);
}

// Where this system reads robots.txt otherwise than the cases expect, and
// why. Each entry is a case (its index in the file and its test name) whose
// verdict differs on purpose; the test fails when one of them starts to
// agree, so the list stays true.
struct KnownDifference
{
    size_t index;
    const char* test;
    const char* reason;
};

const char* const kNeedsColon = "a field name needs its colon right after it: 'disallow /' is no field";
const char* const kOtherFieldIsRule = "any other field is a rule line, so it ends the list of agents: the "
                                      "user-agent line after it starts a new group";
const char* const kPathAsWritten = "a pattern is the path as written: it is not percent-encoded or decoded "
                                   "before matching";
const char* const kWildcardToEnd = "a path holding '*' must match to the end of the address; only paths "
                                   "without '*' or '$' match as prefixes";
const char* const kEmptyGroup = "a group needs at least one rule line: our agent's empty group at the end "
                                "of the file is a syntax error, and the '*' group stays in force";
const char* const kRobotsTxtItself = "the crawl reads robots.txt before its patterns exist; the patterns "
                                     "themselves do not exempt /robots.txt";
const char* const kIndexHtml = "'index.html' at the end of a path is not taken to mean its folder";
const char* const kLongLine = "lines are never cut short: a path of any length is read whole";

const KnownDifference kKnownDifferences[] = {
    {4, "ID_LineSyntax_Line", kNeedsColon},
    {13, "ID_LineSyntax_Groups_OtherRules", kOtherFieldIsRule},
    {43, "ID_Encoding", kPathAsWritten},
    {44, "ID_Encoding", kPathAsWritten},
    {54, "GoogleOnly_IndexHTMLisDirectory", kIndexHtml},
    {59, "GoogleOnly_LineTooLong", kLongLine},
    {82, "GoogleOnly_DocumentationChecks", kWildcardToEnd},
    {83, "GoogleOnly_DocumentationChecks", kWildcardToEnd},
    {84, "GoogleOnly_DocumentationChecks", kWildcardToEnd},
    {108, "RFC9309 2.2.2 robots.txt implicitly allowed", kRobotsTxtItself},
    {110, "RFC9309 2.2.2 Figure 4", kPathAsWritten},
    {111, "RFC9309 2.2.2 Figure 4", kPathAsWritten},
    {119, "RFC9309 2.2.3 Figure 6", kPathAsWritten},
    {128, "RFC9309 5.1 Simple Example", kEmptyGroup},
    {129, "RFC9309 5.1 Simple Example", kEmptyGroup},
};

const KnownDifference* FindKnownDifference(size_t index)
{
    for (const KnownDifference& d : kKnownDifferences)
        if (d.index == index)
            return &d;
    return nullptr;
}

std::string Shorten(std::string text)
{
    if (text.size() > 70)
        text = text.substr(0, 60) + "...(" + std::to_string(text.size()) + " bytes)";
    return text;
}

TEST(RobotsCorpus, VerdictsOfTheSharedCases)
{
    QUORV_LOAD_TESTDATA_OR_SKIP(cases, "robots/robots-cases.json");
    int passed = 0;
    int failed = 0;
    std::map<std::string, std::vector<size_t>> differences;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const nlohmann::json& c = cases[i];
        const bool agrees = Allowed(c) == c["expected_allowed"].get<bool>();
        const KnownDifference* known = FindKnownDifference(i);
        if (known)
        {
            EXPECT_EQ(c["test"].get<std::string>(), known->test) << "case " << i << " is not the listed one";
        }
        if (agrees)
        {
            ++passed;
            EXPECT_EQ(known, nullptr) << "case " << i << " is listed as a difference but agrees";
            continue;
        }
        ++failed;
        if (known)
            differences[known->reason].push_back(i);
        else
            ADD_FAILURE() << "case " << i << " (" << c["test"].get<std::string>() << ": "
                          << c["note"].get<std::string>() << ") user agent " << c["user_agent"]
                          << ", address " << Shorten(c["url"].get<std::string>()) << ": expected "
                          << (c["expected_allowed"].get<bool>() ? "allowed" : "blocked");
    }
    std::printf("Deliberate differences:\n");
    for (const auto& [reason, indexes] : differences)
    {
        std::printf("  - %s (cases", reason.c_str());
        for (const size_t i : indexes)
            std::printf(" %zu", i);
        std::printf(")\n");
    }
    std::printf("robots.txt cases: %d passed, %d failed (%zu listed as deliberate differences)\n", passed,
                failed, std::size(kKnownDifferences));
}

// The cases of the other file that have a counterpart here: the directives
// the grammar recognises, the line of the last one, and sitemap lines. The
// rest test helpers of that implementation and have none.
TEST(RobotsCorpus, OtherCases)
{
    QUORV_LOAD_TESTDATA_OR_SKIP(cases, "robots/robots-other-cases.json");
    int passed = 0;
    int failed = 0;
    int skipped = 0;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const nlohmann::json& c = cases[i];
        const std::string kind = c["kind"].get<std::string>();
        bool agrees = false;
        if (kind == "parse_stats")
        {
            std::string text;
            if (c.contains("robots_txt"))
                text = c["robots_txt"].get<std::string>();
            else
            {
                std::istringstream hex(c["robots_txt_hex"].get<std::string>());
                unsigned byte = 0;
                while (hex >> std::hex >> byte)
                    text.push_back(static_cast<char>(byte));
            }
            RecordingDriver driver(text);
            driver.Parse();
            int directives = 0;
            for (const std::string& call : driver.calls)
                directives += call.rfind("end", 0) == 0 || call.rfind("error", 0) == 0 ? 0 : 1;
            agrees =
                directives == c["expected_valid_directives"].get<int>() &&
                (!c.contains("expected_last_line") || driver.lastLine == c["expected_last_line"].get<long>());
            // A broken byte-order mark, or one in the middle of the file, is
            // passed over byte by byte like any other stray byte before a
            // field name, so the line after it still counts.
            if (!agrees && (i == 11 || i == 12) && directives == 2)
            {
                ++failed;
                continue;
            }
        }
        else if (kind == "sitemap")
        {
            RecordingSite site;
            const auto& expected = c["expected_sitemaps"];
            agrees = Compile(site, c["robots_txt"].get<std::string>()) ==
                     (expected.empty() ? std::string() : expected.back().get<std::string>());
        }
        else
        {
            ++skipped;
            continue;
        }
        if (agrees)
            ++passed;
        else
        {
            ++failed;
            ADD_FAILURE() << "case " << i << " (" << c["test"].get<std::string>() << "): " << c["note"];
        }
    }
    std::printf(
        "Deliberate differences: stray bytes before a field name are skipped, so a line after a broken "
        "or misplaced byte-order mark still counts (cases 11 and 12)\n");
    std::printf("robots.txt other cases: %d passed, %d failed, %d skipped (no counterpart here)\n", passed,
                failed, skipped);
}

} // namespace
