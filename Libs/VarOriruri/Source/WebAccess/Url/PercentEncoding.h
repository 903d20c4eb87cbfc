#pragma once
// Percent-encoding and the small code-point predicates that the URL parser,
// its host parser and the link code share.
#include "Foundation/Text/AsciiCase.h"
#include "Platform/StringTypes.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// Percent-encode sets, each named by its bit in the per-character table. A set
// encodes every code point above U+007F and the ASCII code points listed.
enum PercentEncodeSet : uint16_t
{
    kEncodeC0Control = 2,       // U+0000-U+001F, U+007F
    kEncodeFragment = 4,        // C0 control, space " < > `
    kEncodeQuery = 8,           // C0 control, space " # < >
    kEncodeSpecialQuery = 16,   // query and '
    kEncodePath = 32,           // query and ? ` { }
    kEncodeUserinfo = 64,       // path and / : ; = @ [ \ ] ^ |
    kEncodeComponent = 128,     // userinfo and $ % & + ,
    kEncodeFormUrlencoded = 256 // component and ! ' ( ) ~
};

// True when the ASCII code point c belongs to the set.
bool IsInEncodeSet(char32_t c, uint16_t mask);

// Appends c to out: as itself when it is ASCII outside the set, otherwise its
// UTF-8 bytes as "%xx" escapes with lower-case hexadecimal digits.
void AppendPercentEncoded(utfstring& out, char32_t c, uint16_t mask);
utfstring PercentEncodeCodePoint(char32_t c, uint16_t mask);
utfstring PercentEncodeString(std::u32string_view text, uint16_t mask);

// Every "%" followed by two ASCII hex digits becomes the byte they name; all
// other bytes, a "%" without two hex digits after it included, are copied.
utfstring PercentDecode(std::string_view text);

// 0-15 for an ASCII hex digit of either case, 0 for anything else.
int HexDigitValue(char32_t c);
inline bool IsAsciiHexDigit(char32_t c)
{
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}
inline bool IsAsciiDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}
inline bool IsAsciiAlpha(char32_t c)
{
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

// The schemes with special parsing rules: ftp, file, ldap, http, https, ws, wss.
bool IsSpecialScheme(std::string_view scheme);
// The default port of a special scheme, or -1 (file and ldap have none, nor
// does any other scheme).
int DefaultPort(std::string_view scheme);

bool IsUrlCodePoint(char32_t c);
namespace url_detail
{
// Bit 1: forbidden host code point; bit 2: forbidden domain code point.
constexpr std::array<uint8_t, 128> MakeForbiddenTable()
{
    std::array<uint8_t, 128> table{};
    for (const char c : std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17))
        table[static_cast<unsigned char>(c)] = 1 | 2;
    for (int c = 0; c < 0x20; ++c)
        table[c] |= 2;
    table['%'] |= 2;
    table[0x7F] |= 2;
    return table;
}
inline constexpr std::array<uint8_t, 128> kForbiddenTable = MakeForbiddenTable();
} // namespace url_detail

inline bool IsForbiddenHostCodePoint(char32_t c)
{
    return c < 0x80 && (url_detail::kForbiddenTable[c] & 1) != 0;
}
inline bool IsForbiddenDomainCodePoint(char32_t c)
{
    return c < 0x80 && (url_detail::kForbiddenTable[c] & 2) != 0;
}

// "." or its escape "%2e"; ".." in any mix of the two forms (either case).
bool IsSingleDotSegment(std::string_view segment);
bool IsDoubleDotSegment(std::string_view segment);

// Splits strictly: n separators give n + 1 parts, empty ones included.
std::vector<utfstring> SplitOnChar(std::string_view text, char separator);
