#include "Drawing/CssFontFamily.h"

#include "Foundation/Text/FormatString.h"
#include "Foundation/Text/TextConversion.h"

namespace
{
bool IsNameStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool IsNameCharacter(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-';
}

// CSS Syntax Level 3, 4.3.9 "Check if three code points would start an
// ident sequence", without escapes: a name start, or "-" followed by a name
// start or another "-". Then name characters up to the end of the word.
bool IsIdentifier(const utfstring& word)
{
    if (word.empty())
        return false;
    const auto at = [&](size_t i) { return i < word.size() ? static_cast<unsigned char>(word[i]) : 0; };
    size_t i = 0;
    if (at(0) == '-')
    {
        if (at(1) != '-' && !IsNameStart(at(1)))
            return false;
        i = 2;
    }
    else if (!IsNameStart(at(0)))
        return false;
    for (; i < word.size(); ++i)
        if (!IsNameCharacter(at(i)))
            return false;
    return true;
}

bool IsIdentifierSequence(const utfstring& family)
{
    size_t start = 0;
    while (true)
    {
        const size_t space = family.find(' ', start);
        if (!IsIdentifier(family.substr(start, space == utfstring::npos ? utfstring::npos : space - start)))
            return false;
        if (space == utfstring::npos)
            return true;
        start = space + 1;
    }
}

bool NeedsEscape(unsigned char c)
{
    return c < 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' || c == '&';
}
} // namespace

utfstring FormatCssFontFamily(const char* family)
{
    utfstring name = family ? family : "";
    SanitizeUtf8(name);
    if (name.empty() || IsIdentifierSequence(name))
        return name;
    // CSS Syntax Level 3, 4.3.5: a string token; an escape is a backslash,
    // one to six hexadecimal digits and a space that ends it.
    utfstring quoted = "\"";
    for (const char ch : name)
    {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (NeedsEscape(c))
            quoted += FormatString("\\%x ", c);
        else
            quoted += ch;
    }
    quoted += '"';
    return quoted;
}
