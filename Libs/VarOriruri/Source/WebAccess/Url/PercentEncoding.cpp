// Percent-encode sets, the encoder and decoder, and the URL predicates.
#include "WebAccess/Url/PercentEncoding.h"

#include <array>

namespace
{

// One entry per ASCII code point; bit k set means the code point belongs to set 2^k.
constexpr std::array<uint16_t, 128> MakeEncodeTable()
{
    // Zero-initialised, so a character that no call below adds is in no set; letters, digits and
    // "*-._" therefore pass unescaped under each mask.
    std::array<uint16_t, 128> table{};
    auto add = [&table](std::string_view chars, uint16_t sets)
    {
        for (const char c : chars)
            table[static_cast<unsigned char>(c)] |= sets;
    };
    // Each set includes every larger-numbered one, so a character added to a
    // set is added to all the sets built on it as well.
    constexpr uint16_t fromC0 = 2 | 4 | 8 | 16 | 32 | 64 | 128 | 256;
    // The fragment bit (4) is left out because that set is no link in the chain: "#" is in the
    // query set but not the fragment set, and "`" is the other way round.
    constexpr uint16_t fromQuery = 8 | 16 | 32 | 64 | 128 | 256;
    for (int c = 0; c < 0x20; ++c)
        table[c] |= fromC0;
    table[0x7F] |= fromC0;
    add(" \"<>", 4 | fromQuery);
    add("`", 4 | 32 | 64 | 128 | 256);
    add("#", fromQuery);
    // The special-query set is a side branch too: "'" is in it, yet not in the path, userinfo or
    // component sets, so only 16 and 256 are set.
    add("'", 16 | 256);
    add("?{}", 32 | 64 | 128 | 256);
    add("/:;=@[\\]^|", 64 | 128 | 256);
    add("$%&+,", 128 | 256);
    add("!()~", 256);
    return table;
}

constexpr std::array<uint16_t, 128> kEncodeTable = MakeEncodeTable();

constexpr char kHexDigits[] = "0123456789abcdef";

inline void AppendByteEscape(utfstring& out, unsigned char byte)
{
    // The high four bits come first: "<" is 0x3C, giving digits 3 and 12, so "%3c".
    const char escape[3] = {'%', kHexDigits[byte >> 4], kHexDigits[byte & 15]};
    out.append(escape, 3);
}

} // namespace

bool IsInEncodeSet(char32_t c, uint16_t mask)
{
    // The range test must come first, as the table has just 128 entries. Several set bits may be
    // combined in mask; one match is enough.
    return c >= 0x80 || (kEncodeTable[c] & mask) != 0;
}

// Percent-encode after encoding (https://url.spec.whatwg.org/#string-percent-encode-after-encoding)
// for one code point, with UTF-8 as the encoding.
void AppendPercentEncoded(utfstring& out, char32_t c, uint16_t mask)
{
    if (c < 0x80)
    {
        // "%" is only in the component and form sets. Under the other masks an existing "%41"
        // stays as it is; under those two it becomes "%2541".
        if (kEncodeTable[c] & mask)
            AppendByteEscape(out, static_cast<unsigned char>(c));
        else
            out.push_back(static_cast<char>(c));
        return;
    }
    if (c < 0x800)
    {
        // Two-byte form: U+00E9 gives 0xC3 here and 0xA9 in the shared last step, so "%c3%a9".
        AppendByteEscape(out, static_cast<unsigned char>(0xC0 | (c >> 6)));
    }
    else if (c < 0x10000)
    {
        // Three-byte form: U+20AC gives 0xE2 and 0x82 here, then 0xAC below.
        AppendByteEscape(out, static_cast<unsigned char>(0xE0 | (c >> 12)));
        AppendByteEscape(out, static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)));
    }
    else
    {
        AppendByteEscape(out, static_cast<unsigned char>(0xF0 | (c >> 18)));
        AppendByteEscape(out, static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F)));
        AppendByteEscape(out, static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)));
    }
    // The lowest six bits end all three multi-byte forms, so each branch above must leave this
    // byte out.
    AppendByteEscape(out, static_cast<unsigned char>(0x80 | (c & 0x3F)));
}

utfstring PercentEncodeCodePoint(char32_t c, uint16_t mask)
{
    utfstring out;
    AppendPercentEncoded(out, c, mask);
    return out;
}

utfstring PercentEncodeString(std::u32string_view text, uint16_t mask)
{
    utfstring out;
    // One byte per code point is a lower bound; a non-ASCII code point takes 6 to 12 bytes once
    // escaped.
    out.reserve(text.size());
    for (const char32_t c : text)
        AppendPercentEncoded(out, c, mask);
    return out;
}

// A result of 0 can mean the digit "0" or no digit at all, so callers test with IsAsciiHexDigit
// first.
int HexDigitValue(char32_t c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    return 0;
}

// Percent-decode (https://url.spec.whatwg.org/#percent-decode).
utfstring PercentDecode(std::string_view text)
{
    utfstring out;
    size_t i = text.find('%');
    if (i == std::string_view::npos)
        return utfstring(text);
    // Decoding never lengthens the text, since three bytes shrink to one.
    out.reserve(text.size());
    out.append(text.data(), i);
    for (; i < text.size(); ++i)
    {
        const char c = text[i];
        // The length test keeps both digit reads inside text; a "%4" at the very end is copied
        // unchanged.
        if (c == '%' && i + 2 < text.size() && IsAsciiHexDigit(static_cast<unsigned char>(text[i + 1])) &&
            IsAsciiHexDigit(static_cast<unsigned char>(text[i + 2])))
        {
            out.push_back(static_cast<char>(HexDigitValue(static_cast<unsigned char>(text[i + 1])) * 16 +
                                            HexDigitValue(static_cast<unsigned char>(text[i + 2]))));
            // Together with the loop's own step this passes the whole escape, so output is never
            // decoded again: "%2541" gives "%41", not "A".
            i += 2;
        }
        else
        {
            out.push_back(c);
        }
    }
    return out;
}

// The special schemes (https://url.spec.whatwg.org/#special-scheme).
bool IsSpecialScheme(std::string_view scheme)
{
    // The comparison is exact, so the scheme must come in lower case and without its colon.
    return scheme == "ftp" || scheme == "file" || scheme == "ldap" || scheme == "http" || scheme == "https" ||
           scheme == "ws" || scheme == "wss";
}

int DefaultPort(std::string_view scheme)
{
    if (scheme == "http" || scheme == "ws")
        return 80;
    if (scheme == "https" || scheme == "wss")
        return 443;
    if (scheme == "ftp")
        return 21;
    return -1;
}

bool IsUrlCodePoint(char32_t c)
{
    if (c < 0x80)
    {
        if (IsAsciiAlpha(c) || IsAsciiDigit(c))
            return true;
        // "%" is not in the list, so a caller that allows escapes has to test for it separately,
        // as ParseOpaqueHost does.
        switch (c)
        {
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case '-':
        case '.':
        case '/':
        case ':':
        case ';':
        case '=':
        case '?':
        case '@':
        case '_':
        case '~':
            return true;
        default:
            return false;
        }
    }
    // Shuts out the C1 controls, the last two noncharacters and the end marker kEof (0x110000).
    if (c < 0xA0 || c > 0x10FFFD)
        return false;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    if (c >= 0xFDD0 && c <= 0xFDEF)
        return false;
    // The last two code points of each plane are noncharacters: 0x1FFFE and 0x1FFFF both mask to
    // 0xFFFE.
    return (c & 0xFFFE) != 0xFFFE;
}

namespace
{

// Consumes one "." or "%2e" at the front of s; false when neither is there.
bool ConsumeDot(std::string_view& s)
{
    if (!s.empty() && s[0] == '.')
    {
        s.remove_prefix(1);
        return true;
    }
    // Setting bit 0x20 folds "E" to "e", so "%2E" matches as well.
    if (s.size() >= 3 && s[0] == '%' && s[1] == '2' && (s[2] | 0x20) == 'e')
    {
        s.remove_prefix(3);
        return true;
    }
    return false;
}

} // namespace

bool IsSingleDotSegment(std::string_view segment)
{
    return ConsumeDot(segment) && segment.empty();
}

bool IsDoubleDotSegment(std::string_view segment)
{
    // Each call shortens the local view, so the order matters: ".%2e" becomes "%2e", then empty,
    // and matches, while "..." still has a dot left and does not.
    return ConsumeDot(segment) && ConsumeDot(segment) && segment.empty();
}

std::vector<utfstring> SplitOnChar(std::string_view text, char separator)
{
    std::vector<utfstring> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t stop = text.find(separator, start);
        if (stop == std::string_view::npos)
        {
            // Reached once for each call, even for empty text, which gives a single empty part.
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, stop - start));
        // After a trailing separator start equals the text's length; the next search finds nothing
        // and the last part is empty, so "a," gives "a" and "".
        start = stop + 1;
    }
}
