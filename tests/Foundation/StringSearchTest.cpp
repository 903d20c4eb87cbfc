#include "Foundation/Text/StringSearch.h"

#include <gtest/gtest.h>

namespace
{

TEST(StringSearchTest, FindsTheFirstMatchIgnoringCase)
{
    struct Row
    {
        const char* text;
        const char* pattern;
        int position; // -1: no match
    };
    const Row rows[] = {
        {"Content-Type", "content-type", 0},
        {"http://x/CGI-BIN/run", "/cgi-bin/", 8},
        {"abcABC", "C", 2},
        {"abc", "", 0},
        {"", "", -1},
        {"", "a", -1},
        {"ab", "abc", -1},
        {"text/html", "xml", -1},
    };
    for (const Row& row : rows)
    {
        const char* found = StrStrI(row.text, row.pattern);
        EXPECT_EQ(found ? static_cast<int>(found - row.text) : -1, row.position)
            << row.text << " / " << row.pattern;
        const std::wstring text(row.text, row.text + strlen(row.text));
        const std::wstring pattern(row.pattern, row.pattern + strlen(row.pattern));
        const wchar_t* wideFound = StrStrIW(text.c_str(), pattern.c_str());
        EXPECT_EQ(wideFound ? static_cast<int>(wideFound - text.c_str()) : -1, row.position)
            << row.text << " / " << row.pattern;
    }
    EXPECT_EQ(StrStrI(nullptr, "a"), nullptr);
    EXPECT_EQ(StrStrI("a", nullptr), nullptr);
}

TEST(StringSearchTest, WideSearchFoldsLettersBeyondAscii)
{
    const wchar_t* text = L"Stra\u00dfe \u00c9T\u00c9";
    EXPECT_EQ(StrStrIW(text, L"\u00e9t\u00e9"), text + 7);
}

TEST(StringSearchTest, ToLowerAsciiLowersOnlyAToZ)
{
    EXPECT_EQ(ToLowerAscii("Content-TYPE: X-Y 42 @[`{"), "content-type: x-y 42 @[`{");
    // The bytes of accented letters stay as they are.
    EXPECT_EQ(ToLowerAscii("\xc3\x89T\xc3\x89"), "\xc3\x89t\xc3\x89");
    EXPECT_EQ(ToLowerAscii(std::string("A\0B", 3)), std::string("a\0b", 3));
    EXPECT_EQ(ToLowerAscii(""), "");
}

} // namespace
