// Font family names on their way into CSS and SVG.
#include "Drawing/CssFontFamily.h"

#include <gtest/gtest.h>

namespace
{
TEST(CssFontFamilyTest, IdentifiersStayAndEverythingElseIsAnEscapedString)
{
    const struct
    {
        const char* family;
        const char* css;
    } cases[] = {
        {"Arial", "Arial"},
        {"Liberation Sans", "Liberation Sans"},
        {"sans-serif", "sans-serif"},
        {"-moz-fixed", "-moz-fixed"},
        {"\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF",
         "\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF"},
        {"", ""},
        {"Font 3", "\"Font 3\""},           // a word starting with a digit
        {"Two  Spaces", "\"Two  Spaces\""}, // an empty word
        {"-1x", "\"-1x\""},
        {"Arial, serif", "\"Arial, serif\""},
        {"a\"b", "\"a\\22 b\""},
        {"a'b\\c", "\"a\\27 b\\5c c\""},
        {"</style>", "\"\\3c /style\\3e \""},
        {"a&b", "\"a\\26 b\""},
        {"line\nbreak\x7F", "\"line\\a break\\7f \""},
        {"bad\xFF utf", "bad utf"}, // invalid bytes are dropped
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatCssFontFamily(c.family), c.css) << c.family;
    EXPECT_EQ(FormatCssFontFamily(nullptr), "");
}
} // namespace
