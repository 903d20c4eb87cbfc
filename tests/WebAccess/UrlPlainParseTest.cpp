// The URL parser's one-pass path for plain addresses must give the state
// machine's record, field for field, in every mode: over the
// web-platform-tests URL suite and over a table of the forms it takes and
// those it must leave to the state machine.
#include "WebAccess/Url/UrlParseState.h"

#include "Support/TestData.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace
{

auto Fields(const CUrlParser& url)
{
    return std::tie(url.m_href, url.m_scheme, url.m_username, url.m_password, url.m_host, url.m_port,
                    url.m_path, url.m_opaquePath, url.m_pathText, url.m_query, url.m_fragment,
                    url.m_validationMessage, url.m_errorCode, url.m_mode, url.m_hostKind);
}

CUrlParser StepByStep(std::string_view input, const CUrlParser* base, int mode, bool excludeFragment = false)
{
    CUrlParser record;
    record.m_mode = mode;
    ParseUrlStepByStep(input, record, base, 0, excludeFragment);
    return record;
}

// Parses input both ways in every mode, with and without the fragment in the
// href; true when the plain path took it. A declined input must leave the
// record as it was given.
bool ParsesAlike(std::string_view input, std::string_view baseText, bool hasBase, const std::string& context)
{
    bool plain = false;
    for (const int mode : {CUrlParser::kModeQuiet, CUrlParser::kModeForgiving, CUrlParser::kModeBase})
    {
        for (const bool excludeFragment : {false, true})
        {
            const CUrlParser base = StepByStep(baseText, nullptr, CUrlParser::kModeBase);
            const CUrlParser* usedBase = hasBase && base.IsValid() ? &base : nullptr;
            CUrlParser fast;
            fast.m_mode = mode;
            plain = ParsePlainUrl(input, fast, usedBase, excludeFragment);
            if (plain)
            {
                EXPECT_EQ(Fields(fast), Fields(StepByStep(input, usedBase, mode, excludeFragment)))
                    << context << ", mode " << mode << (excludeFragment ? ", href without fragment" : "");
            }
            else
            {
                CUrlParser untouched;
                untouched.m_mode = mode;
                EXPECT_EQ(Fields(fast), Fields(untouched)) << context << ", mode " << mode;
            }
        }
    }
    return plain;
}

struct PlainCase
{
    const char* input;
    const char* base; // null for none
    bool plain;       // whether the one-pass path takes it
};

void PrintTo(const PlainCase& c, std::ostream* os)
{
    *os << '"' << c.input << "\" against " << (c.base ? c.base : "no base");
}

class UrlPlainParseTable : public ::testing::TestWithParam<PlainCase>
{
};

TEST_P(UrlPlainParseTable, TakesItsFormsAndGivesTheStateMachinesRecord)
{
    const PlainCase& c = GetParam();
    const std::string context = std::string("\"") + c.input + "\" against " + (c.base ? c.base : "no base");
    EXPECT_EQ(ParsesAlike(c.input, c.base ? c.base : "", c.base != nullptr, context), c.plain) << context;
}

constexpr const char* kBase = "http://127.0.0.1:18432/docs/a/b.html?q=1#f";

INSTANTIATE_TEST_SUITE_P(
    Absolute, UrlPlainParseTable,
    ::testing::Values(
        PlainCase{"http://example.com", nullptr, true},
        PlainCase{"HTTP://Example.COM:8080/A/b?c=d#e", nullptr, true},
        PlainCase{"https://127.0.0.1:443/x", nullptr, true},
        PlainCase{"http://127.0.0.1:0080/", nullptr, true}, PlainCase{"http://0.0.0.0/", kBase, true},
        PlainCase{"http://a_b-c.example./", nullptr, true}, PlainCase{"ws://h/a/./b/../c/..", nullptr, true},
        PlainCase{"http://h/a/%2e%2E/b/.%2e", nullptr, true}, PlainCase{"http://h?", nullptr, true},
        PlainCase{"http://h#", nullptr, true}, PlainCase{"http://h/?#", nullptr, true},
        PlainCase{"http://h/a//b/", nullptr, true}, PlainCase{"ldap://h:389/x", nullptr, true},
        PlainCase{"ftp://h:21/x", nullptr, true}, PlainCase{"http://h:0/", nullptr, true},
        PlainCase{"http://h/p?a=/b?c%20#d?e/f%7E", nullptr, true}, PlainCase{"http://h.1a/", nullptr, true},
        PlainCase{"https://example.com:8443/a/b?c=d#e", nullptr, true},
        PlainCase{"http://h:80/x", nullptr, true}, PlainCase{"http://H/x#y", nullptr, true},
        PlainCase{"http://h/x?#y", nullptr, true}, PlainCase{"http://h/x/..?y#z", nullptr, true}));

INSTANTIATE_TEST_SUITE_P(
    Relative, UrlPlainParseTable,
    ::testing::Values(PlainCase{"c.html", kBase, true}, PlainCase{"../c.html", kBase, true},
                      PlainCase{"../../../../x", kBase, true}, PlainCase{".", kBase, true},
                      PlainCase{"..", kBase, true}, PlainCase{"./", kBase, true}, PlainCase{"/", kBase, true},
                      PlainCase{"/x/./y/%2e", kBase, true}, PlainCase{"?", kBase, true},
                      PlainCase{"?x=y", kBase, true}, PlainCase{"#", kBase, true},
                      PlainCase{"#y", kBase, true}, PlainCase{"c.html#z", kBase, true},
                      PlainCase{"%41b/a%2fb", kBase, true}, PlainCase{"x", "https://h", true},
                      PlainCase{"x/y", "https://h:8443/", true}));

INSTANTIATE_TEST_SUITE_P(
    LeftToTheStateMachine, UrlPlainParseTable,
    ::testing::Values(
        PlainCase{"http://1.2.3/", nullptr, false}, PlainCase{"http://01.2.3.4/", nullptr, false},
        PlainCase{"http://256.1.1.1/", nullptr, false}, PlainCase{"http://1.2.3.4./", nullptr, false},
        PlainCase{"http://0x7f.1/", nullptr, false}, PlainCase{"http://h:/", nullptr, false},
        PlainCase{"http://h:65536/", nullptr, false}, PlainCase{"http://h:000080/", nullptr, false},
        PlainCase{"http://u@h/", nullptr, false}, PlainCase{"http:///h", nullptr, false},
        PlainCase{"http:h", kBase, false}, PlainCase{"http://", nullptr, false},
        PlainCase{"http://h/a b", nullptr, false}, PlainCase{"http://h/a\\b", nullptr, false},
        PlainCase{"http://h/q?'x", nullptr, false}, PlainCase{"http://h/#a#b", nullptr, false},
        PlainCase{"http://h/%zz", nullptr, false}, PlainCase{"http://h/%4", nullptr, false},
        PlainCase{"http://[::1]/", nullptr, false}, PlainCase{"http://H%41/", nullptr, false},
        PlainCase{"file:///x", nullptr, false}, PlainCase{"sc://h/p", nullptr, false},
        PlainCase{"mailto:x", kBase, false}, PlainCase{"//h/p", kBase, false}, PlainCase{"", kBase, false},
        PlainCase{" x", kBase, false}, PlainCase{"x ", kBase, false}, PlainCase{"caf\xC3\xA9", kBase, false},
        PlainCase{"a\tb", kBase, false}, PlainCase{"x", nullptr, false},
        PlainCase{"x", "file:///C:/d/f", false}, PlainCase{"x", "mailto:a@b", false},
        PlainCase{"x", "sc://h/p", false}, PlainCase{"x", "not a base", false},
        PlainCase{"a:b", kBase, false}));

TEST(UrlPlainParse, EveryCaseOfTheWebPlatformTestsGivesTheStateMachinesRecord)
{
    QUORV_LOAD_TESTDATA_OR_SKIP(cases, "url/urltestdata.json");
    int plain = 0;
    for (const nlohmann::json& c : cases)
    {
        if (!c.is_object())
            continue;
        const std::string input = c["input"];
        const bool hasBase = c["base"].is_string();
        const std::string base = hasBase ? c["base"].get<std::string>() : std::string();
        plain +=
            ParsesAlike(input, base, hasBase, "input " + c["input"].dump() + " base " + c["base"].dump());
    }
    // The suite is mostly hard cases, but it has plain ones too.
    EXPECT_GT(plain, 20);
}

} // namespace
