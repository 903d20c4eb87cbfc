// The interface's text tests, removals, shortening and time texts.
#include "Text/StringMethods.h"

#include <gtest/gtest.h>

namespace
{

// Pins down the interface's text helpers by calling them on literals and comparing the results:
// shortening, character classes, prefix and suffix tests, removals, time texts and broken UTF-8.
// The tests share no state and can run in any order. The shortening test is driven by a table of
// these rows: each row's text, position and maximum go into one call, whose result must equal the
// expected text.
struct ShorteningCase
{
    const char* text;
    // Where the ellipsis goes: 0 in front, 1 in the middle, 2 at the end. With another value, such
    // as 7, the text comes back uncut.
    int position;
    // The limit includes the ellipsis itself; zero or less leaves nothing, not even the ellipsis.
    int64_t maximum;
    const char* expected;
};

TEST(StringMethodsTest, ShortensToExactlyTheMaximumWithTheEllipsisWhereAsked)
{
    // In the middle with a maximum of 5, the ellipsis takes one place and the other four split
    // evenly into "ab" and "ij". With 6, five are left and the odd one goes to the front part:
    // "abc" and "ij".
    const ShorteningCase cases[] = {
        {"abcdefghij", 1, 5, "ab…ij"},
        {"abcdefghij", 0, 5, "…ghij"},
        {"abcdefghij", 2, 5, "abcd…"},
        {"abcdefghij", 1, 1, "…"},
        {"abcdefghij", 1, 0, ""},
        {"abcdefghij", 1, -3, ""},
        {"", 1, 1, "…"},
        {"abcde", 1, 5, "abcde"},
        {"abcde", 2, 9, "abcde"},
        {"abcdefghij", 7, 5, "abcdefghij"},
        {"abcdefghij", 1, 6, "abc…ij"},
        // Characters, not bytes, are counted.
        {"ääääääääää", 1, 5, "ää…ää"},
        {"日本語のテキスト", 2, 4, "日本語…"},
    };
    // All rows fail at the same line, so the message has to name the row.
    for (const ShorteningCase& c : cases)
        EXPECT_EQ(StringMethods::BuildStringByShorteningString(c.text, c.position, c.maximum), c.expected)
            << c.text << " at " << c.position << " to " << c.maximum;
}

TEST(StringMethodsTest, EmptyMeansNothingButWhiteSpace)
{
    // The no-break space, the em space and the line separator count as white space, so an
    // ASCII-only check would fail here.
    for (const char* empty : {"", " ", " \t\n\r ", "\u00a0\u2003", "\n\u2028"})
        EXPECT_TRUE(StringMethods::CheckIfStringIsEmpty(empty)) << empty;
    for (const char* full : {"a", " . ", "\n0\n", "…"})
        EXPECT_FALSE(StringMethods::CheckIfStringIsEmpty(full)) << full;
}

TEST(StringMethodsTest, LettersAndDigitsAreTheUnicodeClasses)
{
    EXPECT_TRUE(StringMethods::CheckIfCharacterIsLetter(U'ï'));
    EXPECT_TRUE(StringMethods::CheckIfCharacterIsLetter(U'ж'));
    EXPECT_TRUE(StringMethods::CheckIfCharacterIsLetter(U'語'));
    EXPECT_FALSE(StringMethods::CheckIfCharacterIsLetter(U'1'));
    EXPECT_FALSE(StringMethods::CheckIfCharacterIsLetter(U'_'));
    EXPECT_TRUE(StringMethods::CheckIfCharacterIsNumber(U'7'));
    EXPECT_TRUE(StringMethods::CheckIfCharacterIsNumber(U'٣')); // Arabic-Indic three
    EXPECT_FALSE(StringMethods::CheckIfCharacterIsNumber(U'x'));
    // One half is numeric in Unicode but no decimal digit, unlike the Arabic-Indic three above, so
    // a test for any numeric character would be too wide.
    EXPECT_FALSE(StringMethods::CheckIfCharacterIsNumber(U'½'));

    EXPECT_TRUE(StringMethods::CheckIfStringStartsWithLetter("émile"));
    EXPECT_FALSE(StringMethods::CheckIfStringStartsWithLetter("1a"));
    EXPECT_FALSE(StringMethods::CheckIfStringStartsWithLetter(""));
    EXPECT_TRUE(StringMethods::CheckIfStringContainsAnyLetters("12a"));
    EXPECT_FALSE(StringMethods::CheckIfStringContainsAnyLetters("12 - 3"));
    EXPECT_FALSE(StringMethods::CheckIfStringContainsAnyLetters(""));
}

TEST(StringMethodsTest, OnlyNumbersAllowsWhiteSpaceBetweenDigitsButNotAnEmptyText)
{
    EXPECT_TRUE(StringMethods::CheckIfStringOnlyContainsNumbers("123"));
    EXPECT_TRUE(StringMethods::CheckIfStringOnlyContainsNumbers(" 1 2\n3 "));
    EXPECT_FALSE(StringMethods::CheckIfStringOnlyContainsNumbers(""));
    // Skipped white space does not count as content; at least one digit must be present.
    EXPECT_FALSE(StringMethods::CheckIfStringOnlyContainsNumbers("   "));
    EXPECT_FALSE(StringMethods::CheckIfStringOnlyContainsNumbers("12a"));
    EXPECT_FALSE(StringMethods::CheckIfStringOnlyContainsNumbers("-12"));
}

TEST(StringMethodsTest, SubstringPrefixAndSuffixTestsNeverMatchAnEmptyPart)
{
    EXPECT_TRUE(StringMethods::CheckIfSubstringIsContainedInString("ell", "hello"));
    // A plain substring search finds an empty part at position 0, so this case needs its own
    // refusal.
    EXPECT_FALSE(StringMethods::CheckIfSubstringIsContainedInString("", "hello"));
    EXPECT_FALSE(StringMethods::CheckIfSubstringIsContainedInString("x", ""));
    EXPECT_TRUE(StringMethods::CheckIfStringStartsWithSubstring("hello", "he"));
    EXPECT_FALSE(StringMethods::CheckIfStringStartsWithSubstring("hello", ""));
    EXPECT_FALSE(StringMethods::CheckIfStringStartsWithSubstring("", "he"));
    EXPECT_TRUE(StringMethods::CheckIfStringEndsWithSubstring("hello", "llo"));
    EXPECT_FALSE(StringMethods::CheckIfStringEndsWithSubstring("hello", ""));
    EXPECT_FALSE(StringMethods::CheckIfStringEndsWithSubstring("lo", "hello"));
    EXPECT_TRUE(StringMethods::CheckIfCharacterIsInString(U'é', "café"));
    // Whole characters are compared: é is a single one and does not match its base letter.
    EXPECT_FALSE(StringMethods::CheckIfCharacterIsInString(U'e', "café"));
    EXPECT_FALSE(StringMethods::CheckIfCharacterIsInString(U'a', ""));
}

TEST(StringMethodsTest, RemovalsAndTrimming)
{
    EXPECT_EQ(StringMethods::RemoveAllOccurrencesOfSubstringFromTheBeginningOfString("/", "///x"), "x");
    EXPECT_EQ(StringMethods::RemoveAllOccurrencesOfSubstringFromTheBeginningOfString("/", "x//"), "x//");
    EXPECT_EQ(StringMethods::RemoveAllOccurrencesOfSubstringFromTheBeginningOfString("/", "///"), "");
    // "ab" is taken off twice, and the "a" left over is no full occurrence, so it stays.
    EXPECT_EQ(StringMethods::RemoveAllOccurrencesOfSubstringFromTheBeginningOfString("ab", "ababa"), "a");
    // An empty part matches at the front without ever using up text, so a removal loop must not
    // start on it.
    EXPECT_EQ(StringMethods::RemoveAllOccurrencesOfSubstringFromTheBeginningOfString("", "abc"), "abc");
    // Characters are counted: ä takes two bytes, so dropping two bytes would leave "bc".
    EXPECT_EQ(StringMethods::RemoveFirstCharacters(2, "äbc"), "c");
    EXPECT_EQ(StringMethods::RemoveFirstCharacters(0, "abc"), "abc");
    EXPECT_EQ(StringMethods::RemoveFirstCharacters(3, "abc"), "");
    EXPECT_EQ(StringMethods::RemoveAllWhitespaceFromString(" a b\tc\n"), "abc");
    EXPECT_EQ(StringMethods::RemoveAllLettersFromString("a1ö2"), "12");
    EXPECT_EQ(StringMethods::RemoveAllNumbersFromString("a1ö2"), "aö");
    EXPECT_EQ(StringMethods::TrimWhitespaceAtBeginningAndEndOfString("  a b \n"), "a b");
    EXPECT_EQ(StringMethods::TrimWhitespaceAtBeginningAndEndOfString(" \t "), "");
    EXPECT_EQ(StringMethods::TrimWhitespaceAtBeginningAndEndOfString(""), "");
}

TEST(StringMethodsTest, TimeTextsPadBelowTen)
{
    EXPECT_EQ(StringMethods::GenerateTimeStringComponentForIntValue(7), "07");
    EXPECT_EQ(StringMethods::GenerateTimeStringComponentForIntValue(12), "12");
    EXPECT_EQ(StringMethods::GenerateTimeStringComponentForIntValue(0), "00");
    // A negative value is below ten as well, so the zero lands in front of the sign.
    EXPECT_EQ(StringMethods::GenerateTimeStringComponentForIntValue(-3), "0-3");
    EXPECT_EQ(StringMethods::GenerateTimeString(7, 5), "07:05");
    EXPECT_EQ(StringMethods::GenerateTimeString(23, 45), "23:45");
}

TEST(StringMethodsTest, MalformedUtf8DecodesWithoutCrashing)
{
    // 0xFF is invalid anywhere, and 0xC3 opens a two-byte sequence that nothing completes.
    const std::string bad = "a\xff\xc3";
    EXPECT_FALSE(StringMethods::CheckIfStringIsEmpty(bad));
    // A maximum of 3 leaves two characters beside the ellipsis: "a" and the replacement character
    // that stands for 0xFF.
    EXPECT_EQ(StringMethods::BuildStringByShorteningString(bad + "bcdef", 2, 3), "a\uFFFD…");
}

} // namespace
