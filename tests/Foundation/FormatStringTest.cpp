#include "Foundation/Text/FormatString.h"
#include "Foundation/Text/TextConversion.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(FormatStringTest, ResultsOfEveryLengthAroundTheBufferSteps)
{
    // A result fits a buffer when it is shorter than the buffer by more than
    // two characters; longer results are redone in the next size, and past
    // the last size there is no result at all.
    const size_t lengths[] = {0, 1, 509, 510, 511, 512, 1021, 1022, 4000, 524285};
    for (const size_t length : lengths)
    {
        const std::string text(length, 'n');
        EXPECT_EQ(FormatString("%s", text.c_str()), text) << length;
        const std::wstring wide(length, L'w');
        EXPECT_EQ(FormatStringW(L"%ls", wide.c_str()), wide) << length;
    }
    for (const size_t length : {size_t{524286}, size_t{600000}})
    {
        EXPECT_EQ(FormatString("%s", std::string(length, 'n').c_str()), "") << length;
        EXPECT_EQ(FormatStringW(L"%ls", std::wstring(length, L'w').c_str()), L"") << length;
    }
}

TEST(FormatStringTest, NarrowFormsReadHsAsNarrowText)
{
    EXPECT_EQ(FormatString("%hs=%d, %s", "depth", 3, "ok"), "depth=3, ok");
    EXPECT_EQ(FormatString("%ls and %hs", L"caf\u00e9", "na\xc3\xafve"), "caf\xc3\xa9 and na\xc3\xafve");
    EXPECT_EQ(FormatString("%.2f", 1.5), "1.50");
    EXPECT_EQ(FormatString(nullptr), "");
}

TEST(FormatStringTest, WideFormsTakeNarrowTextForHsAndWideTextForLs)
{
    EXPECT_EQ(FormatStringW(L"%hs/%s/%ls", "a\xc3\xa9", "b", L"\u4e2d"), L"a\u00e9/b/\u4e2d");
    EXPECT_EQ(FormatStringW(L"%ls%lu/", L"Quorvane", 1234ul), L"Quorvane1234/");
    EXPECT_EQ(FormatStringW(nullptr), L"");
}

TEST(FormatStringTest, TextTheLibraryRefusesGivesNothing)
{
    // A wide argument holding a surrogate is no character.
    const wchar_t bad[] = {L'a', static_cast<wchar_t>(0xD800), 0};
    EXPECT_EQ(FormatString("x%lsx", bad), "");
    // Bytes that are no UTF-8 cannot become wide text.
    EXPECT_EQ(FormatStringW(L"x%hsx", "\xff\xfe"), L"");
}

TEST(ReplaceAllTest, NarrowFormReplacesLeftToRightAndCounts)
{
    struct Row
    {
        const char* text;
        const char* what;
        const char* with;
        const char* expected;
        size_t count;
    };
    const Row rows[] = {
        {"%hs and %hs", "%hs", "%s", "%s and %s", 2},
        {"aaaa", "aa", "a", "aa", 2},
        {"abc", "b", "bb", "abbc", 1},
        {"abc", "", "x", "abc", 0},
        {"abc", "d", "x", "abc", 0},
        {"abc", "b", nullptr, "ac", 1},
        {"", "a", "b", "", 0},
    };
    for (const Row& row : rows)
    {
        std::string text = row.text;
        EXPECT_EQ(ReplaceAll(text, row.what, row.with), row.count) << row.text << " " << row.what;
        EXPECT_EQ(text, row.expected) << row.text << " " << row.what;
    }
}

} // namespace
