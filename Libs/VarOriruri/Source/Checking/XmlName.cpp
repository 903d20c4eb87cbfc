/*
 * Builds a valid XML name in one pass, judging each character by its place: the first by the
 * stricter test, the later ones by a test that widens it with digits, "-", "." and a few more.
 */
#include "Checking/XmlName.h"

namespace
{

// XML 1.0 (fifth edition), production [4] NameStartChar, without ":".
bool IsNameStartChar(char32_t c)
{
    // The gaps between the ranges matter: they leave out U+00D7, U+00F7 and U+037E, for example.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// XML 1.0, production [4a] NameChar, without ":".
bool IsNameChar(char32_t c)
{
    return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

} // namespace

OsString MakeXmlName(const OsString& name)
{
    // An element needs a name to be written at all.
    if (name.empty())
        return L"_";
    OsString result;
    result.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i)
    {
        const auto c = static_cast<char32_t>(name[i]);
        // U+FFFD lies inside an allowed range, so it is refused separately. "1a:b" becomes "_a_b",
        // while "h1" stays as it is.
        const bool allowed = c != 0xFFFD && (i == 0 ? IsNameStartChar(c) : IsNameChar(c));
        result.push_back(allowed ? name[i] : L'_');
    }
    return result;
}
