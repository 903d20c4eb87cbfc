/*
 * Character references become code points here along two paths. A name is lowered and looked up by
 * binary search in a sorted table, and the case of its first letter picks one of two code points.
 * Digits are summed, checked against the Unicode range, and passed through the Windows-1252 table
 * for 128 to 159. Both tables are constant, so calls share no changing state.
 */
#include "FrontEnds/HtmlReferences.h"

#include "Foundation/Text/AsciiCase.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

namespace
{

// A name that has just one character holds the same code point twice, so that the case of its
// first letter makes no difference. The entry for nbsp gives an ordinary space, 32, and not 160.
struct Entity
{
    const char* name; // lower case
    char32_t capital; // the code point for an upper-case first letter
    char32_t small;   // the code point for a lower-case first letter
};

// Sorted by name for a binary search.
constexpr Entity kEntities[] = {
    {"aacute", 193, 225}, {"acirc", 194, 226},  {"acute", 180, 180},  {"aelig", 198, 230},
    {"agrave", 192, 224}, {"amp", 38, 38},      {"aring", 197, 229},  {"atilde", 195, 227},
    {"auml", 196, 228},   {"brvbar", 166, 166}, {"ccedil", 199, 231}, {"cedil", 184, 184},
    {"cent", 162, 162},   {"copy", 169, 169},   {"curren", 164, 164}, {"deg", 176, 176},
    {"divide", 247, 247}, {"eacute", 201, 233}, {"ecirc", 202, 234},  {"egrave", 200, 232},
    {"eth", 208, 240},    {"euml", 203, 235},   {"frac12", 189, 189}, {"frac14", 188, 188},
    {"frac34", 190, 190}, {"gt", 62, 62},       {"iacute", 205, 237}, {"icirc", 206, 238},
    {"iexcl", 161, 161},  {"igrave", 204, 236}, {"iquest", 191, 191}, {"iuml", 207, 239},
    {"laquo", 171, 171},  {"lt", 60, 60},       {"macr", 175, 175},   {"micro", 181, 181},
    {"middot", 183, 183}, {"nbsp", 32, 32},     {"not", 172, 172},    {"ntilde", 209, 241},
    {"oacute", 211, 243}, {"ocirc", 212, 244},  {"ograve", 210, 242}, {"ordf", 170, 170},
    {"ordm", 186, 186},   {"oslash", 216, 248}, {"otilde", 213, 245}, {"ouml", 214, 246},
    {"para", 182, 182},   {"plusmn", 177, 177}, {"pound", 163, 163},  {"quot", 34, 34},
    {"raquo", 187, 187},  {"reg", 174, 174},    {"sect", 167, 167},   {"shy", 173, 173},
    {"sup1", 185, 185},   {"sup2", 178, 178},   {"sup3", 179, 179},   {"szlig", 223, 223},
    {"thorn", 222, 254},  {"times", 215, 215},  {"uacute", 218, 250}, {"ucirc", 219, 251},
    {"ugrave", 217, 249}, {"uml", 168, 168},    {"uuml", 220, 252},   {"yacute", 221, 253},
    {"yen", 165, 165},    {"yuml", 255, 255},
};

// What the bytes 128-159 stand for in Windows-1252; 0 where it defines nothing.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

char32_t LookupHtmlEntity(const char* name, size_t length)
{
    // The longest names in the table have six letters, so a name of eight or more cannot match and
    // is refused before it could overrun the buffer. A longer table entry would need a larger
    // buffer.
    char lower[8];
    if (length == 0 || length >= sizeof lower)
        return 0;
    for (size_t i = 0; i < length; ++i)
    {
        lower[i] = LowerAscii(name[i]);
    }
    const std::string_view key(lower, length);
    // The search yields the first entry that is not less than the key, which may be another name
    // or the end: "am" lands on "amp". That is why both are tested below. An entry added out of
    // order could make names unfindable.
    const auto found =
        std::lower_bound(std::begin(kEntities), std::end(kEntities), key,
                         [](const Entity& entity, std::string_view k) { return entity.name < k; });
    if (found == std::end(kEntities) || found->name != key)
        return 0;
    // Later letters do not count: "Eacute" and "EACUTE" both give 201, "eACUTE" gives 233.
    const bool upperFirst = name[0] >= 'A' && name[0] <= 'Z';
    return upperFirst ? found->capital : found->small;
}

// Reading stops at the first character that is no digit of the base, such as the closing ";", so
// callers may pass it along. With no digits at all the result is 0.
char32_t DecodeNumericReference(const char* digits, size_t length, bool hex)
{
    constexpr char32_t kReplacement = 0xFFFD;
    unsigned long long value = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const char c = digits[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        value = value * (hex ? 16 : 10) + digit;
        // Testing after each digit keeps the value small enough never to overflow, however many
        // digits follow.
        if (value > 0x10FFFF)
            return kReplacement;
    }
    // Surrogates are halves of UTF-16 pairs and no characters of their own.
    if (value >= 0xD800 && value <= 0xDFFF)
        return kReplacement;
    return Windows1252ForC1(static_cast<char32_t>(value));
}

char32_t Windows1252ForC1(char32_t c)
{
    // Decimal 150 reads index 22 and becomes 0x2013, while 129 finds a 0 at index 1 and stays 129.
    if (c >= 128 && c <= 159 && kWindows1252High[c - 128] != 0)
        return kWindows1252High[c - 128];
    return c;
}
