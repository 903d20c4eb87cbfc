// Runs every case of the web-platform-tests URL suite through the parser.
// A failure case must end with an error code of 2 or more; any other case
// must give the same href, components and origin. Our parser differs from
// the standard on purpose in a few ways; each difference is one rule below,
// which either adjusts what the case expects or skips it, with its reason.
#include "WebAccess/Url/UrlParser.h"

#include "Support/TestData.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{

using nlohmann::json;

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsSpecial(const std::string& scheme)
{
    return scheme == "ftp" || scheme == "file" || scheme == "http" || scheme == "https" || scheme == "ws" ||
           scheme == "wss" || scheme == "ldap";
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return s;
}

// The scheme at the front of a text ("" when it has none).
std::string SchemeOf(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= 0x20)
        ++i;
    const size_t start = i;
    if (i >= text.size() || !std::isalpha(static_cast<unsigned char>(text[i])))
        return {};
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' ||
                               text[i] == '-' || text[i] == '.' || text[i] == '\t' || text[i] == '\n'))
        ++i;
    if (i >= text.size() || text[i] != ':')
        return {};
    std::string scheme;
    for (size_t k = start; k < i; ++k)
        if (text[k] != '\t' && text[k] != '\n')
            scheme.push_back(text[k]);
    return Lower(scheme);
}

// The host as written in an input with an authority: after the scheme and
// the slashes, up to the path, query or fragment, without the user info.
std::string WrittenHost(const std::string& input)
{
    size_t i = input.find(':');
    i = i == std::string::npos ? 0 : i + 1;
    if (SchemeOf(input).empty())
        i = 0;
    while (i < input.size() && (input[i] == '/' || input[i] == '\\'))
        ++i;
    const size_t end = input.find_first_of("/\\?#", i);
    std::string host = input.substr(i, end == std::string::npos ? std::string::npos : end - i);
    const size_t at = host.rfind('@');
    if (at != std::string::npos)
        host = host.substr(at + 1);
    return host;
}

// Rule 1, no IDNA: hosts of special URLs are not mapped to ASCII, so a case
// whose host holds non-ASCII text, as such or percent-escaped, follows IDNA
// in the standard and not here.
bool NeedsIdna(const json& c)
{
    const std::string input = c["input"];
    std::string scheme = SchemeOf(input);
    if (scheme.empty() && c["base"].is_string())
        scheme = SchemeOf(c["base"].get<std::string>());
    if (!IsSpecial(scheme))
        return false;
    const std::string host = Lower(WrittenHost(input));
    for (size_t i = 0; i < host.size(); ++i)
    {
        if (static_cast<unsigned char>(host[i]) >= 0x80)
            return true;
        if (host[i] == '%' && i + 2 < host.size() && IsHex(host[i + 1]) && IsHex(host[i + 2]) &&
            std::string("89abcdef").find(host[i + 1]) != std::string::npos)
            return true;
    }
    return false;
}

// Rule 2, the engine's UTF-8: a code point ending in FFFE or FFFF makes a text
// invalid UTF-8 for the engine, so such an input must fail with code 3.
bool HasNonCharacterEndingInFffeOrFfff(const std::string& text)
{
    for (size_t i = 0; i + 2 < text.size(); ++i)
    {
        const auto b0 = static_cast<unsigned char>(text[i]);
        const auto b1 = static_cast<unsigned char>(text[i + 1]);
        const auto b2 = static_cast<unsigned char>(text[i + 2]);
        if (b0 == 0xEF && b1 == 0xBF && b2 >= 0xBE)
            return true;
        if (b0 >= 0xF0 && b0 <= 0xF4 && i + 3 < text.size() && (b1 & 0x0F) == 0x0F && b2 == 0xBF &&
            static_cast<unsigned char>(text[i + 3]) >= 0xBE)
            return true;
    }
    return false;
}

// Rule 3, an empty query or fragment is none: "?" or "#" with nothing after
// it does not survive serialisation, so the expected href loses it.
std::string WithoutEmptyQueryOrFragment(std::string href, const json& c)
{
    if (c["hash"] == "" && !href.empty() && href.back() == '#')
        href.pop_back();
    const size_t queryEnd = href.size() - c["hash"].get<std::string>().size();
    if (c["search"] == "" && queryEnd > 0 && href[queryEnd - 1] == '?')
        href.erase(queryEnd - 1, 1);
    return href;
}

// Rule 4, lower-case escapes: the escapes that the parser writes use
// lower-case hexadecimal digits, while escapes written in the input are
// kept as they are. An upper-case escape of the expected text that the input
// does not hold is expected in lower case.
std::string WithOurEscapes(const std::string& expected, const std::string& input)
{
    std::string out = expected;
    for (size_t i = 0; i + 2 < out.size(); ++i)
    {
        if (out[i] != '%' || !IsHex(out[i + 1]) || !IsHex(out[i + 2]))
            continue;
        if (input.find(out.substr(i, 3)) == std::string::npos)
        {
            out[i + 1] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[i + 1])));
            out[i + 2] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[i + 2])));
        }
        i += 2;
    }
    return out;
}

// Rule 5, the path set: "^" is not in this system's path percent-encode
// set (the standard added it later), so a case whose expected path escapes a
// "^" of the input is skipped.
bool EscapesCaretInPath(const json& c)
{
    if (!c.contains("pathname") || c["input"].get<std::string>().find('^') == std::string::npos)
        return false;
    return Lower(c["pathname"].get<std::string>()).find("%5e") != std::string::npos;
}

// Parses as the constructor does, but takes the input with its length, so
// that inputs holding U+0000 are given whole.
CUrlParser ParseCase(const std::string& input, const json& base)
{
    CUrlParser url;
    if (!base.is_string())
    {
        CUrlParser::BasicParse(input, url, nullptr);
        return url;
    }
    CUrlParser baseRecord;
    baseRecord.m_mode = CUrlParser::kModeBase;
    CUrlParser::BasicParse(base.get<std::string>(), baseRecord, nullptr);
    CUrlParser::BasicParse(input, url, &baseRecord);
    return url;
}

std::string Describe(const json& c)
{
    return "input " + c["input"].dump() + " base " + c["base"].dump();
}

} // namespace

TEST(UrlParserSuite, EveryCaseOfTheWebPlatformTests)
{
    QUORV_LOAD_TESTDATA_OR_SKIP(cases, "url/urltestdata.json");
    int passed = 0;
    int failed = 0;
    int skipped = 0;
    for (const json& c : cases)
    {
        if (!c.is_object())
            continue;
        if (NeedsIdna(c) || EscapesCaretInPath(c))
        {
            ++skipped;
            continue;
        }
        const std::string input = c["input"];
        const std::string base = c["base"].is_string() ? c["base"].get<std::string>() : std::string();
        const CUrlParser url = ParseCase(input, c["base"]);
        if (c["base"].is_string())
        {
            // A base parsed once for many inputs gives the same record.
            const CUrlParser viaParsedBase(input, CUrlParser::ParseBase(base));
            EXPECT_EQ(viaParsedBase.m_href, url.m_href) << Describe(c);
            EXPECT_EQ(viaParsedBase.m_errorCode, url.m_errorCode) << Describe(c);
        }
        if (input.find('\0') == std::string::npos)
        {
            // The constructor, given zero-terminated texts, must agree.
            const CUrlParser viaConstructor(input.c_str(), c["base"].is_string() ? base.c_str() : nullptr);
            EXPECT_EQ(viaConstructor.m_href, url.m_href) << Describe(c);
            EXPECT_EQ(viaConstructor.m_errorCode, url.m_errorCode) << Describe(c);
        }
        bool ok = true;
        auto check = [&](const char* field, const std::string& expected, const std::string& actual)
        {
            if (expected != actual)
            {
                ok = false;
                ADD_FAILURE() << Describe(c) << ": " << field << " expected " << json(expected).dump()
                              << " got " << json(actual).dump();
            }
        };
        if (HasNonCharacterEndingInFffeOrFfff(input))
        {
            check("error code", "3", std::to_string(url.m_errorCode));
        }
        else if (c.contains("failure"))
        {
            if (url.m_errorCode < CUrlParser::kNoScheme)
            {
                ok = false;
                ADD_FAILURE() << Describe(c) << ": expected failure, got " << json(url.m_href).dump();
            }
        }
        else if (url.m_errorCode >= CUrlParser::kNoScheme)
        {
            ok = false;
            ADD_FAILURE() << Describe(c) << ": failed with code " << url.m_errorCode << ", expected "
                          << c["href"].dump();
        }
        else
        {
            const std::string source = input + " " + base;
            auto expect = [&](const char* key) { return WithOurEscapes(c[key].get<std::string>(), source); };
            check("href", WithoutEmptyQueryOrFragment(expect("href"), c), url.m_href);
            check("protocol", c["protocol"], url.m_scheme + ":");
            check("username", expect("username"), url.m_username);
            check("password", expect("password"), url.m_password);
            check("host", expect("host"), url.GetHost());
            check("hostname", expect("hostname"), url.HostText());
            check("port", c["port"], url.m_port);
            check("pathname", expect("pathname"), url.m_pathText);
            check("search", expect("search"), url.m_query);
            check("hash", expect("hash"), url.m_fragment);
            if (c.contains("origin"))
                check("origin", c["origin"], url.GetOrigin());
        }
        ok ? ++passed : ++failed;
    }
    std::printf("urltestdata: %d passed, %d failed, %d skipped\n", passed, failed, skipped);
    EXPECT_EQ(failed, 0);
}
