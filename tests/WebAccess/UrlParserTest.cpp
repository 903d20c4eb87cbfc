// The parser's own choices and edge cases: clean-up, ports, schemes, base
// resolution, authority and file URLs, messages, modes and local paths.
#include "WebAccess/Url/UrlParser.h"
#include "WebAccess/Url/ParsedUrlBase.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace
{

struct ParseCase
{
    const char* input;
    const char* base; // nullptr for none
    uint32_t code;
    const char* href;    // expected href ("" after a failure)
    const char* message; // the first message in mode 2 (nullptr: not checked)
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << '"' << c.input << '"' << (c.base ? std::string(" against \"") + c.base + '"' : std::string());
}

class UrlParseTable : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(UrlParseTable, CodeHrefAndMessage)
{
    const ParseCase& c = GetParam();
    const CUrlParser quiet(c.input, c.base);
    EXPECT_EQ(quiet.m_errorCode, c.code);
    EXPECT_EQ(quiet.m_href, c.href);
    EXPECT_EQ(quiet.m_validationMessage, "") << "mode 0 never stores a message";

    const CUrlParser verbose(c.input, c.base, CUrlParser::kModeBase);
    EXPECT_EQ(verbose.m_errorCode, c.code);
    EXPECT_EQ(verbose.m_href, c.href);
    if (c.message)
    {
        EXPECT_EQ(verbose.m_validationMessage, c.message);
    }
}

// Removal of white space, controls, tabs and line breaks.
INSTANTIATE_TEST_SUITE_P(
    CleanUp, UrlParseTable,
    ::testing::Values(
        ParseCase{"  http://a/x \x01", nullptr, 1, "http://a/x",
                  "Trailing white space or control characters"},
        ParseCase{"\x1F http://a/x", nullptr, 1, "http://a/x", "Leading white space or control characters"},
        ParseCase{"http://a/b\tc\nd\re", nullptr, 1, "http://a/bcde", "Must not contain tabs or newlines"},
        ParseCase{"ht\ttp://a/", nullptr, 1, "http://a/", "Must not contain tabs or newlines"},
        ParseCase{"   ", "http://a/b", 1, "http://a/b", "Trailing white space or control characters"}));

// Default ports of the special schemes, and port failures.
INSTANTIATE_TEST_SUITE_P(
    Ports, UrlParseTable,
    ::testing::Values(ParseCase{"HTTP://EXAMPLE.COM:80/x", nullptr, 0, "http://example.com/x", ""},
                      ParseCase{"https://a:443/", nullptr, 0, "https://a/", ""},
                      ParseCase{"ftp://a:21/", nullptr, 0, "ftp://a/", ""},
                      ParseCase{"ws://a:80/", nullptr, 0, "ws://a/", ""},
                      ParseCase{"wss://a:443/", nullptr, 0, "wss://a/", ""},
                      ParseCase{"ldap://a:389/", nullptr, 0, "ldap://a:389/", ""},
                      ParseCase{"sc://a:80/", nullptr, 0, "sc://a:80/", ""},
                      ParseCase{"http://a:0080/", nullptr, 0, "http://a/", ""},
                      ParseCase{"http://a:08080/", nullptr, 0, "http://a:8080/", ""},
                      ParseCase{"http://a:0/", nullptr, 0, "http://a:0/", ""},
                      ParseCase{"http://a:65535/", nullptr, 0, "http://a:65535/", ""},
                      ParseCase{"http://a:/", nullptr, 0, "http://a/", ""},
                      ParseCase{"http://a:65536/", nullptr, 8, "", "Port number must be less than 65536"},
                      ParseCase{"http://a:99999999999999999999/", nullptr, 8, "", nullptr},
                      ParseCase{"http://a:8x/", nullptr, 8, "", "Unexpected character x/ in port number"}));

// Schemes, special and not, and the ldap scheme's special rules.
INSTANTIATE_TEST_SUITE_P(
    Schemes, UrlParseTable,
    ::testing::Values(ParseCase{"abc1:word", nullptr, 0, "abc1:word", ""},
                      ParseCase{"a+b-c.d:/x", nullptr, 0, "a+b-c.d:/x", ""},
                      ParseCase{"ldap:host", nullptr, 1, "ldap://host/", "Expected /, but got host"},
                      ParseCase{"ldap:\\\\host\\a", nullptr, 1, "ldap://host/a", nullptr},
                      ParseCase{"sc:\\\\host\\a", nullptr, 1, "sc:\\\\host\\a", nullptr},
                      ParseCase{"1http://a/", nullptr, 2, "", "No scheme and no relative base URL"},
                      ParseCase{"foo", nullptr, 2, "", "No scheme and no relative base URL"},
                      ParseCase{"", nullptr, 2, "", nullptr}));

// Resolution against a base, including opaque and file bases.
INSTANTIATE_TEST_SUITE_P(
    Bases, UrlParseTable,
    ::testing::Values(ParseCase{"c/d", "http://a/b/x?q#f", 0, "http://a/b/c/d", ""},
                      ParseCase{"../../../x", "http://a/b/c/d", 0, "http://a/x", ""},
                      ParseCase{"?n", "http://a/b?q#f", 0, "http://a/b?n", ""},
                      ParseCase{"#n", "http://a/b?q#f", 0, "http://a/b?q#n", ""},
                      ParseCase{"", "http://a/b?q#f", 0, "http://a/b?q", ""},
                      ParseCase{"//h2/p", "https://a/b", 0, "https://h2/p", ""},
                      ParseCase{"http:x", "http://a/b/c", 1, "http://a/b/x", "Expected //"},
                      ParseCase{"x", "sc:opaque", 2, "", "No scheme and no relative base URL"},
                      ParseCase{"#f", "sc:opaque?q", 0, "sc:opaque?q#f", ""},
                      ParseCase{"x", "file:///C:/a/b", 0, "file:///C:/a/x", ""},
                      ParseCase{"d|/z", "file:///C:/a/b", 1, "file:///d:/z",
                                "Unexpected character in file url"},
                      ParseCase{"/z", "file:///C:/a/b", 0, "file:///C:/z", ""},
                      ParseCase{"..", "file:///C:/", 0, "file:///C:/", ""},
                      // A base that does not parse is no base at all.
                      ParseCase{"x", "no base", 2, "", "No scheme and no relative base URL"},
                      ParseCase{"http://y/", "no base", 0, "http://y/", ""}));

// Queries and fragments: empty ones are none; a query may begin with "?".
INSTANTIATE_TEST_SUITE_P(
    QueryAndFragment, UrlParseTable,
    ::testing::Values(
        ParseCase{"http://a/?", nullptr, 0, "http://a/", ""},
        ParseCase{"http://a/#", nullptr, 0, "http://a/", ""},
        ParseCase{"http://a/?#", nullptr, 0, "http://a/", ""},
        ParseCase{"http://a/?q#f", nullptr, 0, "http://a/?q#f", ""},
        ParseCase{"http://a/??x", nullptr, 0, "http://a/??x", ""},
        ParseCase{"http://a/##x", nullptr, 1, "http://a/##x", "Illegal character #x in fragment"},
        ParseCase{"http://a/?'x", nullptr, 0, "http://a/?%27x", ""},
        ParseCase{"sc://a/?'x", nullptr, 0, "sc://a/?'x", ""},
        ParseCase{"http://a/?%zz", nullptr, 1, "http://a/?%zz", "Invalid scheme percent encode %zz"},
        ParseCase{"http://a/#x y", nullptr, 1, "http://a/#x%20y", "Illegal character  y in fragment"},
        ParseCase{"sc:opaque ?", nullptr, 1, "sc:opaque%20", nullptr},
        ParseCase{"sc:a b", nullptr, 1, "sc:a b", "Unexpected character  b in path"}));

// The authority: user info, "@" and slashes.
INSTANTIATE_TEST_SUITE_P(
    Authority, UrlParseTable,
    ::testing::Values(ParseCase{"http://@host/", nullptr, 1, "http://host/", "@ unexpected"},
                      ParseCase{"http://@/", nullptr, 4, "", "@ unexpected"},
                      ParseCase{"http://a@b@c/", nullptr, 1, "http://a%40b@c/", "@ unexpected"},
                      ParseCase{"http://u:p:q@h/", nullptr, 1, "http://u:p%3aq@h/", nullptr},
                      ParseCase{"http:///host/x", nullptr, 1, "http://host/x",
                                "Expected authority, but got /host/x"},
                      ParseCase{"http://:80/", nullptr, 5, "", "Expected hostname "},
                      ParseCase{"http:///", nullptr, 5, "", nullptr},
                      ParseCase{"sc://:1/", nullptr, 5, "", nullptr},
                      ParseCase{"sc:///x", nullptr, 0, "sc:///x", ""}));

// File URLs: drive letters, localhost, the empty host.
INSTANTIATE_TEST_SUITE_P(
    FileUrls, UrlParseTable,
    ::testing::Values(ParseCase{"file:c:/x", nullptr, 1, "file:///c:/x", "Expected // at c:/x in URL"},
                      ParseCase{"file:c|/x", nullptr, 1, "file:///c:/x", "Expected // at c|/x in URL"},
                      ParseCase{"file://localhost/x", nullptr, 0, "file:///x", ""},
                      ParseCase{"file://LOCALHOST/x", nullptr, 0, "file:///x", ""},
                      ParseCase{"file://C|/x", nullptr, 1, "file:///C:/x", "Invalid Windows file URL C|"},
                      ParseCase{"file://server/share", nullptr, 0, "file://server/share", ""},
                      ParseCase{"file:///C:/a/../..", nullptr, 0, "file:///C:/", ""},
                      ParseCase{"file:\\\\x\\y", nullptr, 1, "file://x/y", "Expected // at \\\\x\\y in URL"},
                      ParseCase{"file:", nullptr, 1, "file:///", nullptr}));

TEST(UrlParser, InvalidUtf8LeavesEveryFieldEmpty)
{
    for (const char* input : {"http://a/\xC3", "http://\xFF/", "http://a/\xEF\xBF\xBF", "\xED\xA0\x80"})
    {
        const CUrlParser url(input, nullptr, CUrlParser::kModeBase);
        EXPECT_EQ(url.m_errorCode, CUrlParser::kInvalidUtf8) << input;
        EXPECT_EQ(url.m_validationMessage, "Invalid UTF-8 sequence");
        EXPECT_TRUE(url.m_scheme.empty());
        EXPECT_FALSE(url.HasHost());
        EXPECT_TRUE(url.m_href.empty());
        EXPECT_TRUE(url.m_path.empty());
    }
}

TEST(UrlParser, ComponentsOfAFullAddress)
{
    const CUrlParser url("HTTPS://User:Pa%73s@Example.COM:8443/a/./b/../c%2e/d?q=1 2#frag ment", nullptr);
    EXPECT_EQ(url.m_errorCode, 1u);
    EXPECT_EQ(url.m_scheme, "https");
    EXPECT_EQ(url.m_username, "User");
    EXPECT_EQ(url.m_password, "Pa%73s");
    EXPECT_EQ(url.HostText(), "example.com");
    EXPECT_EQ(url.m_port, "8443");
    EXPECT_EQ(url.m_path, (std::vector<utfstring>{"a", "c%2e", "d"}));
    EXPECT_EQ(url.m_pathText, "/a/c%2e/d");
    EXPECT_EQ(url.m_query, "?q=1%202");
    EXPECT_EQ(url.m_fragment, "#frag%20ment");
    EXPECT_EQ(url.m_href, "https://User:Pa%73s@example.com:8443/a/c%2e/d?q=1%202#frag%20ment");
    EXPECT_FALSE(url.m_opaquePath);
}

TEST(UrlParser, EscapesThatItWritesAreLowerCase)
{
    const CUrlParser url("http://\xC3\xA9:x@a/\xC3\xA9?\xC3\xA9#\xC3\xA9", nullptr);
    EXPECT_EQ(url.m_href, "http://%c3%a9:x@a/%c3%a9?%c3%a9#%c3%a9");
    const CUrlParser kept("http://a/%C3%A9", nullptr);
    EXPECT_EQ(kept.m_href, "http://a/%C3%A9") << "escapes of the input stay as written";
}

TEST(UrlParser, ZeroCodePointInsideATextGivenWithItsLength)
{
    CUrlParser url;
    EXPECT_TRUE(CUrlParser::BasicParse(std::string_view("http://a/b\0c?d\0#e\0", 18), url, nullptr));
    EXPECT_EQ(url.m_href, "http://a/b%00c?d%00#e") << "a zero at the end is trimmed like any control";
    CUrlParser host;
    EXPECT_FALSE(CUrlParser::BasicParse(std::string_view("http://a\0b/", 11), host, nullptr));
    EXPECT_EQ(host.m_errorCode, CUrlParser::kHostFailure);
    CUrlParser ipv6;
    EXPECT_FALSE(CUrlParser::BasicParse(std::string_view("http://[::1\0]/", 14), ipv6, nullptr));
}

TEST(UrlParser, ModeZeroCountsMessagesWithoutStoringThem)
{
    const CUrlParser quiet("http://a/ b", nullptr, CUrlParser::kModeQuiet);
    EXPECT_EQ(quiet.m_errorCode, 1u);
    EXPECT_TRUE(quiet.m_validationMessage.empty());
    const CUrlParser local("http://a/ b", nullptr, CUrlParser::kModeLocalPath);
    EXPECT_EQ(local.m_errorCode, 1u);
    EXPECT_EQ(local.m_validationMessage, "Unexpected character  b in path");
}

TEST(UrlParser, OnlyTheFirstMessageIsKept)
{
    const CUrlParser url(" http://a/ b#c d ", nullptr, CUrlParser::kModeBase);
    EXPECT_EQ(url.m_validationMessage, "Trailing white space or control characters");
}

TEST(UrlParser, MessagePlaceholdersAreCut)
{
    const std::string rest(80, 'x');
    const CUrlParser longRest(("http:" + rest).c_str(), nullptr, CUrlParser::kModeBase);
    EXPECT_EQ(longRest.m_validationMessage, "Expected /, but got " + rest.substr(0, 50));
    const CUrlParser shortEscape("http://a/%4", nullptr, CUrlParser::kModeBase);
    EXPECT_EQ(shortEscape.m_validationMessage, "Invalid path percent encode  %4");
}

TEST(UrlParser, ForgivingModeClearsTheCodeOfItsKnownInputsOnly)
{
    for (const char* input :
         {"file:test", "http://@www.example.com", "http://192.168.0.257/", "wss:example.com/"})
    {
        const CUrlParser forgiven(input, nullptr, CUrlParser::kModeForgiving);
        EXPECT_EQ(forgiven.m_errorCode, 0u) << input;
        const CUrlParser strict(input, nullptr, CUrlParser::kModeBase);
        EXPECT_NE(strict.m_errorCode, 0u) << input;
    }
    const CUrlParser failed("http://192.168.0.257/", nullptr, CUrlParser::kModeForgiving);
    EXPECT_TRUE(failed.m_href.empty()) << "forgiving a failure does not make it parse";
    const CUrlParser other("http://@other.example.com", nullptr, CUrlParser::kModeForgiving);
    EXPECT_EQ(other.m_errorCode, 1u);
}

TEST(UrlParser, FailureKeepsWhatWasParsedButNoHref)
{
    const CUrlParser url("http://user@a:99999/p", nullptr);
    EXPECT_EQ(url.m_errorCode, CUrlParser::kPortFailure);
    EXPECT_EQ(url.m_scheme, "http");
    EXPECT_EQ(url.m_username, "user");
    EXPECT_EQ(url.HostText(), "a");
    EXPECT_TRUE(url.m_href.empty());
    EXPECT_TRUE(url.m_pathText.empty());
    EXPECT_FALSE(url.IsValid());
}

TEST(UrlParser, MoveLeavesTheSourceEmpty)
{
    CUrlParser source("http://a:81/p?q#f", nullptr);
    EXPECT_EQ(source.GetHost(), "a:81");
    CUrlParser target(std::move(source));
    EXPECT_EQ(target.m_href, "http://a:81/p?q#f");
    EXPECT_EQ(target.m_hostCache, "a:81");
    EXPECT_FALSE(source.HasHost());
    EXPECT_TRUE(source.m_href.empty());
    EXPECT_TRUE(source.m_path.empty());
    CUrlParser assigned;
    assigned = std::move(target);
    EXPECT_EQ(assigned.m_query, "?q");
    EXPECT_FALSE(target.HasHost());
}

TEST(UrlParser, LocalPathsBecomeFileUrls)
{
    const CUrlParser plain = CUrlParser::FromFilePath(L"/home/me/My Site/index.html");
    EXPECT_EQ(plain.m_errorCode, 1u);
    EXPECT_EQ(plain.m_mode, CUrlParser::kModeLocalPath);
    EXPECT_EQ(plain.m_href, "file:///home/me/My%20Site/index.html");
    EXPECT_EQ(plain.m_validationMessage, "Unexpected character  Site/index.html in path");

    const CUrlParser hash = CUrlParser::FromPath("/tmp/a#b.html");
    EXPECT_EQ(hash.m_pathText, "/tmp/a");
    EXPECT_EQ(hash.m_fragment, "#b.html");

    const CUrlParser escape = CUrlParser::FromPathUtf8("/tmp/%41\xC3\xA9");
    EXPECT_EQ(escape.m_href, "file:///tmp/%41%c3%a9");
}

// Resolving against a base parsed once gives, field for field, what resolving
// against the base's text gives: relative and absolute inputs, queries and
// fragments alone, dot segments past the root, file bases with drive
// letters, opaque bases, and bases that fail or have no scheme.
struct BaseCase
{
    const char* input;
    const char* base;
};

void PrintTo(const BaseCase& c, std::ostream* os)
{
    *os << '"' << c.input << "\" against \"" << c.base << '"';
}

class UrlParsedBaseTable : public ::testing::TestWithParam<BaseCase>
{
};

auto Fields(const CUrlParser& url)
{
    return std::tie(url.m_href, url.m_scheme, url.m_username, url.m_password, url.m_host, url.m_port,
                    url.m_path, url.m_opaquePath, url.m_pathText, url.m_query, url.m_fragment,
                    url.m_validationMessage, url.m_errorCode, url.m_mode, url.m_hostKind);
}

TEST_P(UrlParsedBaseTable, SameRecordAsTheBaseText)
{
    const BaseCase& c = GetParam();
    CParsedUrlBase parsedBase;
    for (const int mode : {CUrlParser::kModeQuiet, CUrlParser::kModeForgiving, CUrlParser::kModeBase})
    {
        const CUrlParser fromText(c.input, c.base, mode);
        const CUrlParser fromRecord(c.input, parsedBase.Get(c.base), mode);
        EXPECT_EQ(Fields(fromRecord), Fields(fromText)) << "mode " << mode << ", href " << fromText.m_href;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Resolution, UrlParsedBaseTable,
    ::testing::Values(
        BaseCase{"limits.html", "https://www.postgresql.org/docs/15/index.html"},
        BaseCase{"../../a/./b/../c.html", "http://u:p@a.example:8080/x/y/z.html?q#f"},
        BaseCase{"../../../../up", "http://a/b/c"}, BaseCase{"", "http://a/b/c?q#f"},
        BaseCase{"?x=1", "http://a/b/c?q#f"}, BaseCase{"#frag", "http://a/b/c?q#f"},
        BaseCase{"/root?q", "http://a/b/c"}, BaseCase{"//other.example/p", "https://a/b"},
        BaseCase{"\\\\other\\p", "https://a/b"}, BaseCase{"https:rel", "https://a/b/c"},
        BaseCase{"http://[::1]:80/x", "https://a/"}, BaseCase{"mailto:me@example.com", "http://a/"},
        BaseCase{" \tsp ace\n.html ", "http://a/b/"}, BaseCase{"caf\xC3\xA9 %zz", "http://a/b/"},
        BaseCase{"c|/x", "file:///C:/dir/file"}, BaseCase{"/x", "file:///C:/dir/file"},
        BaseCase{"x", "file:///C:"}, BaseCase{"..", "file:///C:/"}, BaseCase{"?q", "file://host/p"},
        BaseCase{"#f", "mailto:opaque@example.com"}, BaseCase{"x", "mailto:opaque@example.com"},
        BaseCase{"x", "not a base"}, BaseCase{"http://a/", "not a base"}, BaseCase{"x", ""},
        BaseCase{"x", "http://a:99999/"}, BaseCase{"x", "sc://h/p/q"}, BaseCase{"/x", "sc:/p/q"},
        BaseCase{"http://a:99999/", "http://b/"}, BaseCase{"x", "\xFF"}));

TEST(UrlParser, ParsedBaseIsParsedAgainOnlyForANewText)
{
    CParsedUrlBase parsedBase;
    const CUrlParser* first = &parsedBase.Get("http://a/b/c");
    EXPECT_EQ(first->m_href, "http://a/b/c");
    EXPECT_EQ(first->m_mode, CUrlParser::kModeBase);
    EXPECT_EQ(&parsedBase.Get("http://a/b/c"), first);
    EXPECT_EQ(parsedBase.Get("http://a/b/d").m_href, "http://a/b/d");
    EXPECT_FALSE(parsedBase.Get("no base").IsValid());
    EXPECT_EQ(CUrlParser("x", parsedBase.Get("")).m_errorCode, CUrlParser::kNoScheme);
}

} // namespace
