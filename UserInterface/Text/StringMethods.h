#pragma once
// The interface's shared tests on texts and characters, removal and trimming
// of characters, shortening with an ellipsis and time-of-day texts. Texts are
// UTF-8; lengths and positions count Unicode characters. A missing text is
// the empty text. White space, letter and digit mean the Unicode classes:
// white space and line breaks, every letter, every decimal digit.
#include <cstdint>
#include <string>
#include <string_view>

class StringMethods
{
public:
    StringMethods() = delete;

    enum class EllipsisPosition : int
    {
        Beginning = 0,
        Middle = 1,
        End = 2,
    };

    static bool CheckIfCharacterIsLetter(char32_t character);
    static bool CheckIfCharacterIsNumber(char32_t character);
    static bool CheckIfCharacterIsWhitespace(char32_t character);

    // Empty once every white-space character is removed.
    static bool CheckIfStringIsEmpty(std::string_view text);
    static bool CheckIfCharacterIsInString(char32_t character, std::string_view text);
    static bool CheckIfStringStartsWithLetter(std::string_view text);
    static bool CheckIfStringContainsAnyLetters(std::string_view text);
    // Not empty, and nothing but white space left once the digits are removed.
    static bool CheckIfStringOnlyContainsNumbers(std::string_view text);
    // An empty part, prefix or suffix never matches.
    static bool CheckIfSubstringIsContainedInString(std::string_view part, std::string_view whole);
    static bool CheckIfStringStartsWithSubstring(std::string_view whole, std::string_view prefix);
    static bool CheckIfStringEndsWithSubstring(std::string_view whole, std::string_view suffix);

    // The text from the character position on (the whole text counted past its end gives "").
    static std::string RemoveFirstCharacters(size_t count, std::string_view text);
    // The part removed from the beginning again and again while the text still begins with it.
    static std::string RemoveAllOccurrencesOfSubstringFromTheBeginningOfString(std::string_view part,
                                                                               std::string_view text);
    static std::string RemoveAllWhitespaceFromString(std::string_view text);
    static std::string RemoveAllLettersFromString(std::string_view text);
    static std::string RemoveAllNumbersFromString(std::string_view text);
    static std::string TrimWhitespaceAtBeginningAndEndOfString(std::string_view text);

    // Shortens a text longer than the maximum to exactly that many characters
    // with "…" at the position; any other position leaves it alone.
    static std::string BuildStringByShorteningString(std::string_view text, int position, int64_t maximum);

    // "07:30": each component two digits at least.
    static std::string GenerateTimeString(int hours, int minutes);
    static std::string GenerateTimeStringComponentForIntValue(int value);
};
