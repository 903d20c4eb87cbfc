// Texts crossing between the interface and the engine.
#include "Text/StringConversionMethods.h"

#include <gtest/gtest.h>

// Checks text conversion between the engine's narrow strings and the platform's wide ones, and
// between plain and engine strings, where bytes that are not UTF-8 give no result.
TEST(StringConversionMethodsTest, TextsCrossBothWaysAndBadBytesAreRefused)
{
    EXPECT_EQ(StringConversionMethods::ConvertStringToOsString("café 日本 \U0001F600"),
              L"café 日本 \U0001F600");
    EXPECT_EQ(StringConversionMethods::ConvertStringToOsString(""), L"");
    EXPECT_EQ(StringConversionMethods::ConvertOsStringToString(L"café \U0001F600"), "café \U0001F600");
    // Up to the first zero character.
    EXPECT_EQ(StringConversionMethods::ConvertOsStringToString(OsString(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(StringConversionMethods::ConvertStringToUtfString("ï"), "ï");
    EXPECT_EQ(StringConversionMethods::ConvertUtfStringToString(nullptr), "");
    EXPECT_EQ(StringConversionMethods::ConvertUtfStringToString("ïx"), "ïx");
    // The byte 0xFF never occurs in UTF-8. The whole text is refused, not cut to "a", while null
    // above gives an empty text.
    EXPECT_FALSE(StringConversionMethods::ConvertUtfStringToString("a\xff"));
    EXPECT_FALSE(StringConversionMethods::ConvertUtfStringToString("\xc0\xaf")); // overlong "/"
}
