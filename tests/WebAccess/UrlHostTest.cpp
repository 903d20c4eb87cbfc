// Hosts (domains without IDNA, IPv4 in every form, IPv6, opaque hosts) and
// percent-encoding.
#include "WebAccess/Url/UrlHost.h"
#include "WebAccess/Url/PercentEncoding.h"
#include "WebAccess/Url/UrlParser.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Checks how the URL parser reads hosts, and the helper functions for hosts and percent-encoding,
// against fixed inputs and expected results. Four suites of rows (domains, IPv4, IPv6, opaque
// hosts) feed one parameterised test, which parses a whole URL and compares its error code, host
// text, host kind and first message. The plain tests after it call the number, serialising,
// encoding and splitting functions directly, so a failing URL row can be narrowed down to one
// step. Each row carries its own input and expectation, and the tests share no state.
struct HostCase
{
    const char* input;
    // In these rows 0 and 1 both still give a host, 1 marking input that was accepted with a
    // complaint. The higher codes end the parse: 3 for text that is not UTF-8, 5 for a bad
    // character or a missing "]", 6 for IPv6 and 7 for IPv4.
    uint32_t code;
    const char* host; // expected host text (unused after a failure)
    uint8_t kind;
    // An empty string is a real expectation, that no message was recorded, so it is not the same
    // as nullptr.
    const char* message; // first message in mode 2; nullptr: not checked
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HostCase. Without it a failing row would be printed as raw bytes instead of its URL.
void PrintTo(const HostCase& c, std::ostream* os)
{
    *os << '"' << c.input << '"';
}

class UrlHostTable : public ::testing::TestWithParam<HostCase>
{
};

TEST_P(UrlHostTable, HostKindCodeAndMessage)
{
    const HostCase& c = GetParam();
    const CUrlParser url(c.input, nullptr, CUrlParser::kModeBase);
    EXPECT_EQ(url.m_errorCode, c.code);
    // Code 1 counts on being valid here; a failed parse has no host text to compare.
    if (url.IsValid())
    {
        EXPECT_EQ(url.HostText(), c.host);
    }
    EXPECT_EQ(url.m_hostKind, c.kind);
    if (c.message)
    {
        EXPECT_EQ(url.m_validationMessage, c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Domains, UrlHostTable,
    ::testing::Values(HostCase{"http://ExAmPle.%43om/", 0, "example.com", 0, ""},
                      HostCase{"http://\xC3\x89x.com/", 0, "\xC3\x89x.com", 0, ""}, // É stays upper case
                      HostCase{"http://%c3%a9.com/", 0, "\xC3\xA9.com", 0, ""},
                      HostCase{"http://%ff.com/", 3, "", 0, ""}, // not UTF-8 after decoding, no message
                      HostCase{"http://%ef%bf%bf/", 3, "", 0, ""},
                      HostCase{"http://a b/", 5, "", 0, "Invalid domain name character a b"},
                      HostCase{"http://a%25b/", 5, "", 0, "Invalid domain name character a%25b"},
                      HostCase{"http://a%00b/", 5, "", 0, nullptr},
                      HostCase{"http://a<b/", 5, "", 0, nullptr},
                      HostCase{"http://1.2.3.a/", 0, "1.2.3.a", 0, ""},
                      HostCase{"http://1.2.3.0xg/", 0, "1.2.3.0xg", 0, ""},
                      HostCase{"http://a..b/", 0, "a..b", 0, ""}));

INSTANTIATE_TEST_SUITE_P(
    IPv4, UrlHostTable,
    ::testing::Values(HostCase{"http://127.0.0.1/", 0, "127.0.0.1", 1, ""},
                      HostCase{"http://0x7f.1/", 1, "127.0.0.1", 1, "Non-decimal part in IPv4 address"},
                      HostCase{"http://0177.0.0.1/", 1, "127.0.0.1", 1, "Non-decimal part in IPv4 address"},
                      HostCase{"http://127.1/", 0, "127.0.0.1", 1, ""},
                      HostCase{"http://2130706433/", 1, "127.0.0.1", 1, "Part out of range in IPv4 address"},
                      HostCase{"http://0X7F000001/", 1, "127.0.0.1", 1, nullptr},
                      HostCase{"http://0x0a.1/", 1, "10.0.0.1", 1, nullptr},
                      HostCase{"http://0x.0/", 1, "0.0.0.0", 1, nullptr},
                      HostCase{"http://%30%78%37%66.1/", 1, "127.0.0.1", 1, nullptr},
                      HostCase{"http://1.2.3.256/", 7, "", 1, "Part out of range in IPv4 address"},
                      HostCase{"http://1.2.3.255/", 0, "1.2.3.255", 1, ""},
                      HostCase{"http://1.2.65535/", 1, "1.2.255.255", 1, nullptr},
                      HostCase{"http://1.2.65536/", 7, "", 1, nullptr},
                      HostCase{"http://256.1/", 7, "", 1, "Part out of range in IPv4 address"},
                      HostCase{"http://4294967295/", 1, "255.255.255.255", 1, nullptr},
                      HostCase{"http://4294967296/", 7, "", 1, nullptr},
                      HostCase{"http://99999999999999999999999/", 7, "", 1, nullptr},
                      HostCase{"http://1.2.3.4.5/", 7, "", 1, "Too many parts in IPv4 address"},
                      HostCase{"http://a.1.2.3.4/", 7, "", 1, "Too many parts in IPv4 address"},
                      HostCase{"http://1.2.3.4./", 1, "1.2.3.4", 1, "Empty part in IPv4 address"},
                      HostCase{"http://1.2.3.09/", 7, "", 1, "Non-numeric part in IPv4 address"},
                      HostCase{"http://1.a.3.4/", 7, "", 1, "Non-numeric part in IPv4 address"},
                      HostCase{"http://1..4/", 7, "", 1, "Non-numeric part in IPv4 address"}));

INSTANTIATE_TEST_SUITE_P(
    IPv6, UrlHostTable,
    ::testing::Values(HostCase{"http://[1:0:2:0:3:0:0:4]/", 0, "[1:0:2:0:3::4]", 2, ""},
                      HostCase{"http://[1:0:0:2:0:0:3:4]/", 0, "[1::2:0:0:3:4]", 2, ""},
                      HostCase{"http://[0:0:0:0:0:0:0:0]/", 0, "[::]", 2, ""},
                      HostCase{"http://[::1.2.3.4]/", 0, "[::102:304]", 2, ""},
                      HostCase{"http://[1:2:3:4:5:6:7::]/", 0, "[1:2:3:4:5:6:7:0]", 2, ""},
                      HostCase{"http://[ABCD::]:8080/", 0, "[abcd::]", 2, ""},
                      HostCase{"http://[::1/", 5, "", 0, "Hostname began with [ but doesn't end with ]"},
                      HostCase{"http://[1::2::3]/", 6, "", 2, "Invalid IPv6 address 1::2::3"},
                      HostCase{"http://[1:2:3:4:5:6:7:8:9]/", 6, "", 2, nullptr},
                      HostCase{"http://[12345::]/", 6, "", 2, nullptr},
                      HostCase{"http://[:1]/", 6, "", 2, nullptr},
                      HostCase{"http://[1:]/", 6, "", 2, nullptr},
                      HostCase{"http://[1:2:3:4:5:6:7]/", 6, "", 2, nullptr},
                      HostCase{"http://[::1.2.3]/", 7, "", 2, "Invalid IPv6 address ::1.2.3"},
                      HostCase{"http://[::1.2.3.04]/", 7, "", 2, nullptr},
                      HostCase{"http://[::1.2.3.256]/", 7, "", 2, nullptr},
                      HostCase{"http://[1:2:3:4:5:6:7:1.2.3.4]/", 7, "", 2, nullptr},
                      HostCase{"sc://[::1]/", 0, "[::1]", 2, ""}));

INSTANTIATE_TEST_SUITE_P(
    OpaqueHosts, UrlHostTable,
    ::testing::Values(HostCase{"sc://ExAmple/", 0, "ExAmple", 0, ""},
                      HostCase{"sc://a%zz/", 1, "a%zz", 0, "Invalid host percent encode %zz"},
                      HostCase{"sc://a%4/", 1, "a%4", 0, "Invalid host percent encode  %4"},
                      HostCase{"sc://\xC3\xA9/", 0, "%c3%a9", 0, ""},
                      HostCase{"sc://a\"b/", 1, "a\"b", 0, "Invalid host name character a\"b"},
                      HostCase{"sc://a b/", 5, "", 0, "Invalid host name character a b"},
                      HostCase{"sc://a^b/", 5, "", 0, nullptr},
                      HostCase{"sc://1.2.3.256/", 0, "1.2.3.256", 0, ""}));

TEST(UrlHost, EndsInANumber)
{
    struct Case
    {
        const char* domain;
        bool number;
    };
    for (const Case& c : {Case{"1.2.3.4", true}, Case{"a.1", true}, Case{"a.0x1f", true}, Case{"a.0X", true},
                          Case{"a.1.", true}, Case{"a.1..", false}, Case{"1.a", false}, Case{"0x1g", false},
                          Case{".", false}, Case{"", false}, Case{"a.09", true}, Case{"a.0xx", false}})
        EXPECT_EQ(EndsInANumber(c.domain), c.number) << c.domain;
}

// A prefix picks the base: 010 is octal 8, 0x0a is 10, and a bare 0x is 0. Too large a number is
// no error here but stops at UINT64_MAX, which leaves the range check to the IPv4 parser.
TEST(UrlHost, ParseIPv4Number)
{
    struct Case
    {
        const char* part;
        uint32_t code;
        uint64_t value;
        bool nonDecimal;
    };
    for (const Case& c : {Case{"10", 0, 10, false}, Case{"0x0a", 0, 10, true}, Case{"0X0A", 0, 10, true},
                          Case{"010", 0, 8, true}, Case{"0", 0, 0, false}, Case{"0x", 0, 0, true},
                          Case{"08", 7, 0, true}, Case{"", 7, 0, false}, Case{"1a", 7, 0, false},
                          Case{"99999999999999999999999", 0, UINT64_MAX, false}})
    {
        uint64_t value = 0;
        bool nonDecimal = false;
        EXPECT_EQ(ParseIPv4Number(c.part, value, nonDecimal), c.code) << c.part;
        if (c.code == 0)
        {
            EXPECT_EQ(value, c.value) << c.part;
        }
        // Checked after failures as well: 08 sets the flag from its leading zero before the 8 is
        // rejected as an octal digit.
        EXPECT_EQ(nonDecimal, c.nonDecimal) << c.part;
    }
}

TEST(UrlHost, SerializeAddresses)
{
    EXPECT_EQ(SerializeIPv4(0x7F000001), "127.0.0.1");
    EXPECT_EQ(SerializeIPv4(0xFFFFFFFF), "255.255.255.255");
    EXPECT_EQ(SerializeIPv6({0, 0, 0, 0, 0, 0, 0, 0}), "::");
    EXPECT_EQ(SerializeIPv6({0, 0, 0, 0, 0, 0, 0, 1}), "::1");
    EXPECT_EQ(SerializeIPv6({1, 0, 0, 0, 0, 0, 0, 0}), "1::");
    // Two runs of two zeros tie, so the first is shortened and the last pair stays as 0:0.
    EXPECT_EQ(SerializeIPv6({1, 0, 2, 0, 0, 3, 0, 0}), "1:0:2::3:0:0");
    EXPECT_EQ(SerializeIPv6({0xABCD, 0xEF, 1, 2, 3, 4, 5, 6}), "abcd:ef:1:2:3:4:5:6");
    // The kind is left at its default, which must therefore select IPv4.
    CHostValue v4;
    v4.ipv4 = 0x01020304;
    EXPECT_EQ(SerializeHost(v4), "1.2.3.4");
    CHostValue v6;
    // This kind is 6 for IPv6, unlike the 2 that the parsed URL reports in m_hostKind.
    // SerializeHost adds the brackets that SerializeIPv6 leaves out.
    v6.kind = 6;
    v6.ipv6 = {0, 0, 0, 0, 0, 0, 0x0102, 0x0304};
    EXPECT_EQ(SerializeHost(v6), "[::102:304]");
}

// A code point is turned into UTF-8 first and each byte is escaped on its own, so U+00E9 gives
// %c3%a9. The same text shows the sets differing: "?" survives in a query but becomes %3f in a
// path.
TEST(PercentEncoding, CodePointsAndSets)
{
    EXPECT_EQ(PercentEncodeCodePoint(' ', kEncodePath), "%20");
    EXPECT_EQ(PercentEncodeCodePoint(U'\u00E9', kEncodePath), "%c3%a9");
    EXPECT_EQ(PercentEncodeCodePoint(U'\U0001F600', kEncodeC0Control), "%f0%9f%98%80");
    EXPECT_EQ(PercentEncodeCodePoint(0x7F, kEncodeC0Control), "%7f");
    EXPECT_EQ(PercentEncodeCodePoint('a', kEncodeFormUrlencoded), "a");
    EXPECT_EQ(PercentEncodeString(U"a b#c?d", kEncodeQuery), "a%20b%23c?d");
    EXPECT_EQ(PercentEncodeString(U"a b#c?d", kEncodePath), "a%20b%23c%3fd");

    // Which sets encode each ASCII character (a mask of the sets' bits).
    struct Case
    {
        const char* chars;
        uint16_t sets;
    };
    // Being a compile-time constant lets expressions such as kAll & ~2, which have type int,
    // initialise the uint16_t field without a narrowing error.
    constexpr uint16_t kAll = 2 | 4 | 8 | 16 | 32 | 64 | 128 | 256;
    for (const Case& c : {Case{"\x01\x1F\x7F", kAll}, Case{" \"<>", kAll & ~2}, Case{"#", kAll & ~(2 | 4)},
                          Case{"`", 4 | 32 | 64 | 128 | 256}, Case{"'", 16 | 256},
                          Case{"?{}", 32 | 64 | 128 | 256}, Case{"/:;=@[\\]^|", 64 | 128 | 256},
                          Case{"$%&+,", 128 | 256}, Case{"!()~", 256}, Case{"azAZ09-._*", 0}})
    {
        for (const char* p = c.chars; *p; ++p)
        {
            // Visits the eight single-bit sets 2, 4, up to 256, so a character wrongly added to a
            // set is caught as well as a missing one.
            for (uint16_t set = 2; set <= 256; set <<= 1)
                EXPECT_EQ(IsInEncodeSet(static_cast<unsigned char>(*p), set), (c.sets & set) != 0)
                    << "character " << static_cast<int>(*p) << " in set " << set;
        }
    }
    EXPECT_TRUE(IsInEncodeSet(0x80, kEncodeC0Control));
}

// A malformed escape is copied as it stands and scanning resumes right after its "%": in %%41 the
// first "%" is kept and the second starts the escape for "A".
TEST(PercentEncoding, Decode)
{
    struct Case
    {
        const char* in;
        // A std::string, because the result of %00 is one zero byte, at which a C string would
        // end.
        std::string out;
    };
    for (const Case& c : {Case{"a%20b", "a b"}, Case{"%C3%a9", "\xC3\xA9"}, Case{"%4", "%4"},
                          Case{"x%4", "x%4"}, Case{"%", "%"}, Case{"%zz%41", "%zzA"}, Case{"%%41", "%A"},
                          Case{"%00", std::string(1, '\0')}, Case{"", ""}})
        EXPECT_EQ(PercentDecode(c.in), c.out) << c.in;
}

TEST(PercentEncoding, Predicates)
{
    for (const char* s : {".", "%2e", "%2E"})
        EXPECT_TRUE(IsSingleDotSegment(s)) << s;
    for (const char* s : {"..", ".%2e", "%2E.", "%2e%2E"})
        EXPECT_TRUE(IsDoubleDotSegment(s)) << s;
    for (const char* s : {"", "...", "%2", ".%2", "%2f", "a."})
    {
        EXPECT_FALSE(IsSingleDotSegment(s)) << s;
        EXPECT_FALSE(IsDoubleDotSegment(s)) << s;
    }
    // Empty parts are kept, also at the end, and an empty text gives one empty part, not none.
    EXPECT_EQ(SplitOnChar("a..b.", '.'), (std::vector<utfstring>{"a", "", "b", ""}));
    EXPECT_EQ(SplitOnChar("", '.'), (std::vector<utfstring>{""}));
    EXPECT_EQ(HexDigitValue('f'), 15);
    EXPECT_EQ(HexDigitValue('A'), 10);
    // A character that is no hex digit gives 0, the same as '0', so callers must check for a digit
    // first.
    EXPECT_EQ(HexDigitValue('g'), 0);
    EXPECT_TRUE(IsUrlCodePoint(U'\u00A0'));
    EXPECT_FALSE(IsUrlCodePoint(U'\uFDD0'));
    EXPECT_FALSE(IsUrlCodePoint(U'\U0001FFFE'));
    EXPECT_FALSE(IsUrlCodePoint(0xD800));
    EXPECT_FALSE(IsUrlCodePoint('"'));
    EXPECT_TRUE(IsForbiddenHostCodePoint('^'));
    // "%" is allowed in opaque hosts, where escapes stay in the text, but not in domains, where it
    // would be left over after decoding.
    EXPECT_FALSE(IsForbiddenHostCodePoint('%'));
    EXPECT_TRUE(IsForbiddenDomainCodePoint('%'));
    EXPECT_TRUE(IsForbiddenDomainCodePoint(0x7F));
    for (const char* s : {"ftp", "file", "ldap", "http", "https", "ws", "wss"})
        EXPECT_TRUE(IsSpecialScheme(s)) << s;
    EXPECT_FALSE(IsSpecialScheme("gopher"));
    // The comparison is case-sensitive, so a scheme must be lower-cased before the call.
    EXPECT_FALSE(IsSpecialScheme("HTTP"));
}

} // namespace
