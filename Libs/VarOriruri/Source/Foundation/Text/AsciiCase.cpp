// The ASCII case helpers.
#include "Foundation/Text/AsciiCase.h"

#include <algorithm>

utfstring ToLowerAscii(std::string_view text)
{
    utfstring lowered(text);
    LowerAsciiInPlace(lowered);
    return lowered;
}

OsString ToLowerAscii(const OsString& text)
{
    OsString lowered(text);
    for (wchar_t& c : lowered)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return lowered;
}

void LowerAsciiInPlace(utfstring& text)
{
    // In UTF-8 every byte of a non-ASCII character is 0x80 or above, so such characters pass
    // through unchanged.
    for (char& byte : text)
        byte = LowerAscii(byte);
}

namespace
{

bool SameIgnoringAsciiCase(char a, char b)
{
    return LowerAscii(a) == LowerAscii(b);
}

} // namespace

bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view lower)
{
    // The sizes are compared first because std::equal reads as many bytes of lower as text has.
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(), SameIgnoringAsciiCase);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // A text shorter than the prefix must fail here, before std::equal reads past its end.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), SameIgnoringAsciiCase);
}

bool ContainsIgnoringAsciiCase(std::string_view text, std::string_view part)
{
    // An empty part is found at the start of a non-empty text; when both are empty, begin equals
    // end and the answer is false.
    return std::search(text.begin(), text.end(), part.begin(), part.end(), SameIgnoringAsciiCase) !=
           text.end();
}
