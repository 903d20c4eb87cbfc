/*
 * Converts between UTF-8 bytes and single characters through GLib, so that callers can count and
 * cut by character.
 */
#include "Text/Utf8Characters.h"

#include <glib.h>

std::u32string DecodeUtf8Characters(std::string_view text)
{
    std::u32string characters;
    characters.reserve(text.size());
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end)
    {
        const gunichar character = g_utf8_get_char_validated(at, end - at);
        if (character == static_cast<gunichar>(-1) || character == static_cast<gunichar>(-2))
        {
            // Only one byte is passed over, so decoding resumes at the next valid sequence; a
            // cut-off "E2 80" gives two replacement characters.
            characters.push_back(U'\uFFFD');
            ++at;
            continue;
        }
        characters.push_back(static_cast<char32_t>(character));
        at = g_utf8_next_char(at);
    }
    return characters;
}

std::string EncodeUtf8Characters(std::u32string_view characters)
{
    std::string text;
    text.reserve(characters.size());
    for (const char32_t character : characters)
    {
        char bytes[6];
        const int count = g_unichar_to_utf8(static_cast<gunichar>(character), bytes);
        // g_unichar_to_utf8 writes no terminating zero, so its count decides what is appended.
        text.append(bytes, static_cast<size_t>(count));
    }
    return text;
}

bool IsValidUtf8Text(std::string_view text)
{
    // The view need not end in a zero byte, hence the explicit length.
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}
