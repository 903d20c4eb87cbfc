/*
 * Pins down how CPageHeaders collects the facts of one HTTP response: status and its text, content
 * type, charset, cookies and named headers. Setters normalise what they are given, and the charset
 * carries a priority that decides whether a later source may replace it. ResetHeaderRecord returns
 * a record to its initial state except for that priority. The last tests cover the string helpers
 * and compare the charset labels with the Encoding Standard's own table.
 */
#include "WebAccess/Http/PageHeaders.h"
#include "Foundation/PageStatus.h"

#include "Support/TestData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

TEST(CPageHeaders, BirthState)
{
    const CPageHeaders headers;
    EXPECT_EQ(headers.GetStatus(), kStatusUnvisited);
    EXPECT_EQ(headers.m_status2, 1000);
    EXPECT_EQ(headers.m_lastModified, 0u);
    // The largest value stands for no expiry, so a record that was never given a date does not
    // look expired.
    EXPECT_EQ(headers.m_expires, INT64_MAX);
    EXPECT_EQ(headers.m_flags, 1);
    EXPECT_TRUE(headers.m_mimeType.empty());
    EXPECT_TRUE(headers.m_headers.empty());
}

TEST(CPageHeaders, StatusTexts)
{
    struct Case
    {
        int32_t status;
        const char* text;
        const char* expected;
    };
    // The text starts as "previous", so a case expecting that word shows that SetStatus left it
    // alone, as for 200, 1000 and 1004. A given text wins, as with 302, but an empty one counts as
    // none: 500 with "" gets the standard text. 599 shares the text of 500.
    const Case cases[] = {
        {404, nullptr, "Not Found"},
        {200, nullptr, "previous"},
        {302, "Found", "Found"},
        {1000, nullptr, "previous"},
        {599, nullptr, "Server Error"},
        {500, "", "Server Error"},
        {-1, nullptr, "Cannot find server or DNS Error"},
        {1004, nullptr, "previous"},
        {901, nullptr, "SSL certificate has expired or is invalid"},
    };
    for (const Case& c : cases)
    {
        CPageHeaders headers;
        headers.m_statusText = "previous";
        headers.SetStatus(c.status, c.text);
        EXPECT_EQ(headers.GetStatus(), c.status);
        EXPECT_EQ(headers.m_statusText, c.expected) << c.status;
    }
}

TEST(CPageHeaders, ContentTypeFromServerThenPage)
{
    CPageHeaders headers;
    headers.SetContentType("text/html; charset=ISO-8859-1", kContentTypeFromHttp);
    EXPECT_EQ(headers.m_mimeType, "text/html");
    EXPECT_EQ(headers.m_charset, "windows-1252");
    // A charset from the HTTP header has priority 4, one declared by the page has 3.
    EXPECT_EQ(headers.m_charsetPriority, 4);
    EXPECT_EQ(headers.m_contentTypeCount, 1);

    // The page comes second and changes nothing: the type is already set, and priority 3 is below
    // the 4 of the stored charset. The count does not move either, since it counts HTTP
    // declarations only.
    headers.SetContentType("application/xhtml+xml; charset=utf-8", kContentTypeFromPage);
    EXPECT_EQ(headers.m_mimeType, "text/html");
    EXPECT_EQ(headers.m_charset, "windows-1252");
    EXPECT_EQ(headers.m_contentTypeCount, 1);
}

TEST(CPageHeaders, ContentTypeEdgeCases)
{
    CPageHeaders headers;
    headers.SetContentType("text/html", kContentTypeFromHttp);
    EXPECT_EQ(headers.m_charset, "");

    // Neither text is a usable type, so both calls must leave the stored type as it is and must
    // not be counted.
    headers.SetContentType("not a type", kContentTypeFromHttp);
    headers.SetContentType("", kContentTypeFromHttp);
    EXPECT_EQ(headers.m_mimeType, "text/html");
    EXPECT_EQ(headers.m_contentTypeCount, 1);

    // A page declaration sets the type when the server sent none.
    CPageHeaders page;
    page.SetContentType("Text/Plain; charset=UTF-8", kContentTypeFromPage);
    EXPECT_EQ(page.m_mimeType, "text/plain");
    EXPECT_EQ(page.m_charset, "utf-8");
    EXPECT_EQ(page.m_charsetPriority, 3);
    EXPECT_EQ(page.m_contentTypeCount, 0);
}

TEST(CPageHeaders, CharsetPriorities)
{
    CPageHeaders headers;
    // Labels are looked up without regard to case and replaced by the name of their encoding, so
    // "UTF-16" becomes "utf-16le".
    headers.SetCharset("UTF-16", 2);
    EXPECT_EQ(headers.m_charset, "utf-16le");
    headers.SetCharset("latin2", 2); // equal priority replaces
    EXPECT_EQ(headers.m_charset, "iso-8859-2");
    headers.SetCharset("utf-8", 1); // lower does not
    EXPECT_EQ(headers.m_charset, "iso-8859-2");
    // A label that is not in the table is kept in lower case instead of being refused, and it
    // still takes part in the priority rule.
    headers.SetCharset("No-Such-Set", 3);
    EXPECT_EQ(headers.m_charset, "no-such-set");
    headers.SetCharset(" utf-8", 3); // not trimmed, so not found
    EXPECT_EQ(headers.m_charset, " utf-8");

    // After a reset the charset is empty, so any priority sets it.
    headers.SetCharset("utf-8", 9);
    ResetHeaderRecord(headers);
    // The 9 outlives the reset, so if priorities alone decided, the 0 in the next call would be
    // refused.
    EXPECT_EQ(headers.m_charsetPriority, 9);
    headers.SetCharset("koi8-r", 0);
    EXPECT_EQ(headers.m_charset, "koi8-r");
}

TEST(CPageHeaders, HeadersByLowerCaseName)
{
    CPageHeaders headers;
    headers.AddHeader("X-Powered-By", " one\r\n");
    headers.AddHeader("x-powered-by", " two\r\n");
    ASSERT_EQ(headers.m_headers.size(), 1u);
    // The second value replaces the first, and only names are normalised: the value keeps its
    // leading space and line end.
    EXPECT_EQ(headers.m_headers.at("x-powered-by"), " two\r\n");
}

TEST(CPageHeaders, ContentLanguage)
{
    CPageHeaders headers;
    EXPECT_EQ(headers.GetContentLanguage(), "");
    headers.AddHeader("Content-Language", " en-US, fr\r\n");
    // Commas become NUL characters, the line end goes and letters are lowered, but the spaces
    // stay. The length 10 is needed because a plain literal would end at the NUL: six characters,
    // the NUL, then three more.
    EXPECT_EQ(headers.GetContentLanguage(), std::string(" en-us\0 fr", 10));
    headers.AddHeader("Content-Language", "");
    EXPECT_EQ(headers.GetContentLanguage(), "");
}

TEST(CPageHeaders, ResetKeepsOnlyTheCharsetPriority)
{
    CPageHeaders headers;
    headers.m_location = "http://a/";
    headers.SetContentType("text/html; charset=utf-8", kContentTypeFromHttp);
    headers.AddCookie("a=1;");
    headers.AddHeader("Server", " x");
    headers.SetStatus(404);
    headers.m_flags = 3;
    headers.m_bytesReceived = 5;
    ResetHeaderRecord(headers);
    CPageHeaders expected;
    // The one field that differs from a new object: 4 is the priority left behind by the HTTP
    // content type above.
    expected.m_charsetPriority = 4;
    EXPECT_EQ(headers.m_location, expected.m_location);
    EXPECT_EQ(headers.m_mimeType, "");
    EXPECT_EQ(headers.m_charset, "");
    EXPECT_EQ(headers.m_statusText, "");
    EXPECT_TRUE(headers.m_cookies.empty());
    EXPECT_TRUE(headers.m_headers.empty());
    EXPECT_EQ(headers.GetStatus(), kStatusUnvisited);
    EXPECT_EQ(headers.m_flags, 1);
    EXPECT_EQ(headers.m_bytesReceived, 0);
    EXPECT_EQ(headers.m_contentTypeCount, 0);
    EXPECT_EQ(headers.m_charsetPriority, 4);
}

TEST(CPageHeaders, CopiesAreIndependent)
{
    CPageHeaders headers;
    headers.AddCookie("session=abc;");
    headers.AddHeader("Vary", " Accept");
    CPageHeaders copy(headers);
    // Emptying the source would empty the copy as well if the two shared their containers.
    headers.m_cookies.clear();
    headers.m_headers.clear();
    EXPECT_EQ(copy.m_cookies.size(), 1u);
    EXPECT_EQ(copy.m_headers.at("vary"), " Accept");
}

TEST(CPageHeaders, MemorySizeOfCookies)
{
    CPageHeaders headers;
    EXPECT_EQ(headers.GetMemorySize(), 0u);
    headers.AddCookie("a=1;");
    EXPECT_EQ(headers.GetMemorySize(), 22u);
    headers.AddCookie(std::string(100, 'c'));
    // The long cookie is counted by the capacity of its string, which may exceed its 100
    // characters, so the expectation asks the stored string for it.
    EXPECT_EQ(headers.GetMemorySize(), 22u + headers.m_cookies.back().capacity());
}

TEST(PageHeaderHelpers, ReplaceCharAndFindInStringList)
{
    utfstring text = "a,b,,c";
    ReplaceChar(text, ',', '\0');
    EXPECT_EQ(text, std::string("a\0b\0\0c", 6));

    // The null pointer ends the list, and the result is a zero-based index or -1. Only a full
    // match counts: "utf" is merely a prefix, and "gbk" with a NUL behind it is four characters
    // long, so a comparison that stops at the NUL would wrongly find it.
    const char* const list[] = {"gbk", "utf-8", "utf8", nullptr};
    EXPECT_EQ(FindInStringList(list, "utf-8"), 1);
    EXPECT_EQ(FindInStringList(list, "utf"), -1);
    EXPECT_EQ(FindInStringList(list, std::string("gbk\0", 4)), -1);
}

// Every label of the Encoding Standard gives that standard's name of its
// encoding, lowered; the few the engine's label table does not know yet stay
// labels (their own text), and are listed.
TEST(CPageHeaders, CharsetNamesAgreeWithTheEncodingStandard)
{
    QUORV_LOAD_TESTDATA_OR_SKIP(headings, "encoding/encodings.json");
    int passed = 0;
    std::set<std::string> unknown;
    for (const auto& heading : headings)
        for (const auto& encoding : heading["encodings"])
        {
            std::string name = encoding["name"];
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (const auto& labelJson : encoding["labels"])
            {
                const std::string label = labelJson;
                std::string upper = label;
                for (char& c : upper)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                // The label goes in as upper case, so the lookup has to ignore case. An unknown
                // label comes back lowered, which is how the second branch below recognises it.
                const utfstring got = CharsetNameOfLabel(upper);
                if (got == name)
                    ++passed;
                else if (got == label)
                    unknown.insert(label + " (" + name + ")");
                else
                    ADD_FAILURE() << label << " gave " << got << ", expected " << name;
            }
        }
    std::printf("encodings.json: %d passed, %zu failed\n", passed, unknown.size());
    for (const std::string& label : unknown)
        std::printf("  not in the label table: %s\n", label.c_str());
    // Unknown labels are printed and tolerated up to this number; a label that gives a wrong
    // encoding fails at once above.
    EXPECT_LE(unknown.size(), 12u);
}
