#include "Text/StringMethods.h"

#include "Text/Utf8Characters.h"

#include <glib.h>

#include <algorithm>

namespace
{

constexpr char32_t kEllipsis = U'\u2026';

template <typename Test> std::string RemoveMatching(std::string_view text, Test test)
{
    std::u32string characters = DecodeUtf8Characters(text);
    std::erase_if(characters, test);
    return EncodeUtf8Characters(characters);
}

} // namespace

bool StringMethods::CheckIfCharacterIsLetter(char32_t character)
{
    return g_unichar_isalpha(static_cast<gunichar>(character));
}

bool StringMethods::CheckIfCharacterIsNumber(char32_t character)
{
    return g_unichar_isdigit(static_cast<gunichar>(character));
}

bool StringMethods::CheckIfCharacterIsWhitespace(char32_t character)
{
    // Spaces, tabs, line and paragraph breaks, and U+0085.
    return g_unichar_isspace(static_cast<gunichar>(character)) || character == U'\u0085' ||
           g_unichar_type(static_cast<gunichar>(character)) == G_UNICODE_SPACE_SEPARATOR;
}

bool StringMethods::CheckIfStringIsEmpty(std::string_view text)
{
    for (const char32_t character : DecodeUtf8Characters(text))
        if (!CheckIfCharacterIsWhitespace(character))
            return false;
    return true;
}

bool StringMethods::CheckIfCharacterIsInString(char32_t character, std::string_view text)
{
    const std::u32string characters = DecodeUtf8Characters(text);
    return std::find(characters.begin(), characters.end(), character) != characters.end();
}

bool StringMethods::CheckIfStringStartsWithLetter(std::string_view text)
{
    const std::u32string characters = DecodeUtf8Characters(text);
    return !characters.empty() && CheckIfCharacterIsLetter(characters.front());
}

bool StringMethods::CheckIfStringContainsAnyLetters(std::string_view text)
{
    const std::u32string characters = DecodeUtf8Characters(text);
    return std::any_of(characters.begin(), characters.end(), CheckIfCharacterIsLetter);
}

bool StringMethods::CheckIfStringOnlyContainsNumbers(std::string_view text)
{
    return !CheckIfStringIsEmpty(text) && CheckIfStringIsEmpty(RemoveAllNumbersFromString(text));
}

bool StringMethods::CheckIfSubstringIsContainedInString(std::string_view part, std::string_view whole)
{
    return !part.empty() && whole.find(part) != std::string_view::npos;
}

bool StringMethods::CheckIfStringStartsWithSubstring(std::string_view whole, std::string_view prefix)
{
    return !prefix.empty() && whole.starts_with(prefix);
}

bool StringMethods::CheckIfStringEndsWithSubstring(std::string_view whole, std::string_view suffix)
{
    return !suffix.empty() && whole.ends_with(suffix);
}

std::string StringMethods::RemoveFirstCharacters(size_t count, std::string_view text)
{
    const std::u32string characters = DecodeUtf8Characters(text);
    if (count >= characters.size())
        return {};
    return EncodeUtf8Characters(std::u32string_view(characters).substr(count));
}

std::string StringMethods::RemoveAllOccurrencesOfSubstringFromTheBeginningOfString(std::string_view part,
                                                                                   std::string_view text)
{
    if (part.empty())
        return std::string(text);
    while (!text.empty() && text.starts_with(part))
        text.remove_prefix(part.size());
    return std::string(text);
}

std::string StringMethods::RemoveAllWhitespaceFromString(std::string_view text)
{
    return RemoveMatching(text, CheckIfCharacterIsWhitespace);
}

std::string StringMethods::RemoveAllLettersFromString(std::string_view text)
{
    return RemoveMatching(text, CheckIfCharacterIsLetter);
}

std::string StringMethods::RemoveAllNumbersFromString(std::string_view text)
{
    return RemoveMatching(text, CheckIfCharacterIsNumber);
}

std::string StringMethods::TrimWhitespaceAtBeginningAndEndOfString(std::string_view text)
{
    const std::u32string characters = DecodeUtf8Characters(text);
    auto first = std::find_if_not(characters.begin(), characters.end(), CheckIfCharacterIsWhitespace);
    auto last =
        std::find_if_not(characters.rbegin(), std::make_reverse_iterator(first), CheckIfCharacterIsWhitespace)
            .base();
    return EncodeUtf8Characters(std::u32string(first, last));
}

std::string StringMethods::BuildStringByShorteningString(std::string_view text, int position, int64_t maximum)
{
    if (maximum <= 0)
        return {};
    if (maximum == 1)
        return EncodeUtf8Characters(std::u32string(1, kEllipsis));
    const std::u32string characters = DecodeUtf8Characters(text);
    const int64_t length = static_cast<int64_t>(characters.size());
    if (length <= maximum)
        return std::string(text);
    const std::u32string_view all(characters);
    std::u32string shortened;
    switch (static_cast<EllipsisPosition>(position))
    {
    case EllipsisPosition::Beginning:
        shortened = std::u32string(1, kEllipsis);
        shortened += all.substr(static_cast<size_t>(length - (maximum - 1)));
        break;
    case EllipsisPosition::Middle:
    {
        const int64_t head = maximum / 2;
        const int64_t tail = maximum - head - 1;
        shortened = all.substr(0, static_cast<size_t>(head));
        shortened += kEllipsis;
        shortened += all.substr(static_cast<size_t>(length - tail));
        break;
    }
    case EllipsisPosition::End:
        shortened = all.substr(0, static_cast<size_t>(maximum - 1));
        shortened += kEllipsis;
        break;
    default:
        return std::string(text);
    }
    return EncodeUtf8Characters(shortened);
}

std::string StringMethods::GenerateTimeString(int hours, int minutes)
{
    return GenerateTimeStringComponentForIntValue(hours) + ":" +
           GenerateTimeStringComponentForIntValue(minutes);
}

std::string StringMethods::GenerateTimeStringComponentForIntValue(int value)
{
    return (value < 10 ? "0" : "") + std::to_string(value);
}
