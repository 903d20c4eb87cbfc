// UTF-8 validity test and repair.
#include "Foundation/Text/TextConversion.h"

#include <cstdint>
#include <cstring>

namespace
{

// Length of the well-formed sequence at p (p < end), or 0 when the bytes there
// do not form one. Sets isNonChar when its code point ends in FFFE or FFFF.
inline size_t WellFormedLength(const unsigned char* p, const unsigned char* end, bool& isNonChar)
{
    isNonChar = false;
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    const size_t avail = static_cast<size_t>(end - p);
    auto cont = [&](size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF)
    { return i < avail && p[i] >= lo && p[i] <= hi; };

    if (c >= 0xC2 && c <= 0xDF)
        return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF)
    {
        unsigned char lo = 0x80, hi = 0xBF;
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
        if (!cont(1, lo, hi) || !cont(2))
            return 0;
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
        isNonChar = c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4)
    {
        unsigned char lo = 0x80, hi = 0xBF;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
        if (!cont(1, lo, hi) || !cont(2) || !cont(3))
            return 0;
        // Code points ending in FFFE/FFFF: the low 16 bits are all ones but the last.
        isNonChar = (p[1] & 0x0F) == 0x0F && p[2] == 0xBF && p[3] >= 0xBE;
        return 4;
    }
    return 0;
}

// Index of the first byte at or above 0x80 in [p, end), or end - p.
inline size_t AsciiPrefix(const unsigned char* p, const unsigned char* end)
{
    const unsigned char* q = p;
    while (end - q >= 8)
    {
        uint64_t word;
        std::memcpy(&word, q, 8);
        if (word & 0x8080808080808080ULL)
            break;
        q += 8;
    }
    while (q < end && *q < 0x80)
        ++q;
    return static_cast<size_t>(q - p);
}

bool IsValidRange(const unsigned char* p, const unsigned char* end)
{
    while (p < end)
    {
        p += AsciiPrefix(p, end);
        if (p == end)
            return true;
        bool nonChar;
        const size_t n = WellFormedLength(p, end, nonChar);
        if (n == 0 || nonChar)
            return false;
        p += n;
    }
    return true;
}

} // namespace

bool IsValidUtf8(const char* text)
{
    if (!text)
        return true;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    return IsValidRange(p, p + std::strlen(text));
}

bool IsValidUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    return IsValidRange(p, p + text.size());
}

void SanitizeUtf8(utfstring& text)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(text.c_str());
    const unsigned char* const end = begin + std::strlen(text.c_str());
    if (IsValidRange(begin, end))
        return;

    utfstring clean;
    clean.reserve(static_cast<size_t>(end - begin));
    const unsigned char* p = begin;
    while (p < end)
    {
        const size_t ascii = AsciiPrefix(p, end);
        clean.append(reinterpret_cast<const char*>(p), ascii);
        p += ascii;
        if (p == end)
            break;
        bool nonChar;
        const size_t n = WellFormedLength(p, end, nonChar);
        if (n == 0)
        {
            ++p; // a byte that starts no well-formed sequence is dropped alone
            continue;
        }
        if (!nonChar)
            clean.append(reinterpret_cast<const char*>(p), n);
        p += n;
    }
    text.swap(clean);
}

void StripNonAscii(std::string& text)
{
    bool allAscii = true;
    for (const unsigned char c : text)
        if (c >= 0x80)
        {
            allAscii = false;
            break;
        }
    if (allAscii)
        return;
    std::string ascii;
    for (const unsigned char c : text)
    {
        if (c == 0)
            break;
        if (c < 0x80)
            ascii.push_back(static_cast<char>(c));
    }
    text.swap(ascii);
}
