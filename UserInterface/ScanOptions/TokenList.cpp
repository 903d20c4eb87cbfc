/*
 * Turns typed text into trimmed tokens and back, and copies tokens from and to a list setting.
 * Splitting compares single bytes with ASCII characters only, which never occur inside a longer
 * UTF-8 character.
 */
#include "ScanOptions/TokenList.h"

#include "Settings/Prefs.h"

#include <glib.h>

std::vector<utfstring> TokenList::Split(const std::string& text, Break separator)
{
    const auto ends = [separator](char c)
    {
        if (c == '\n' || c == '\r')
            return true;
        return separator == Break::WhiteSpace && (c == ' ' || c == '\t' || c == '\v' || c == '\f');
    };
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    std::vector<utfstring> tokens;
    size_t start = 0;
    // When the text ends in a separator, the loop makes one more pass over an empty piece;
    // otherwise end + 1 passes the size and ends it.
    while (start <= text.size())
    {
        size_t end = start;
        while (end < text.size() && !ends(text[end]))
            ++end;
        size_t first = start;
        size_t last = end;
        while (first < last && blank(text[first]))
            ++first;
        while (last > first && blank(text[last - 1]))
            --last;
        // This drops empty pieces, such as the one between the two characters of a "\r\n" line
        // end.
        if (last > first)
            tokens.emplace_back(text, first, last - first);
        start = end + 1;
    }
    return tokens;
}

std::string TokenList::Join(const std::vector<utfstring>& tokens)
{
    std::string text;
    for (const utfstring& token : tokens)
    {
        if (!text.empty())
            text += '\n';
        text += token;
    }
    return text;
}

std::vector<utfstring> TokenList::FromList(const CPrefsUtfStrList& list)
{
    std::vector<utfstring> tokens;
    // Given a length, the check also refuses an entry that contains a nul byte.
    for (const utfstring& entry : list.m_value)
        if (g_utf8_validate(entry.data(), static_cast<gssize>(entry.size()), nullptr))
            tokens.push_back(entry);
    return tokens;
}

void TokenList::Store(const std::vector<utfstring>& tokens, CPrefs& prefs, CPrefsUtfStrList CPrefs::*list,
                      void (CPrefs::*add)(const char*))
{
    (prefs.*list).m_value.clear();
    for (const utfstring& token : tokens)
        (prefs.*add)(token.c_str());
}

std::string TokenList::Quoted(const utfstring& token)
{
    constexpr size_t kLongest = 60;
    if (token.size() <= kLongest)
        return "\u201c" + token + "\u201d";
    // Cut at a character's start, never inside one.
    size_t cut = kLongest;
    // token[cut] is the first byte left out; if it continues a character, that character straddles
    // the cut. With a two-byte character at 59 and 60, the cut moves back to 59.
    while (cut > 0 && (static_cast<unsigned char>(token[cut]) & 0xC0) == 0x80)
        --cut;
    return "\u201c" + token.substr(0, cut) + "\u2026\u201d";
}

std::string TokenList::FirstProblem(const std::vector<utfstring>& tokens,
                                    std::string (*check)(const utfstring& token))
{
    // Stops at the first token with a reason, so later ones are not checked.
    for (const utfstring& token : tokens)
        if (std::string problem = check(token); !problem.empty())
            return problem;
    return {};
}
