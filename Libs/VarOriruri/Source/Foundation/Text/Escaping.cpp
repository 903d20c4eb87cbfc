/*
 * Turns zero-terminated text into forms for XML, HTML and URLs by walking it byte by byte and
 * building a new string. The small predicates at the top classify single bytes, and the escapers
 * share them to decide what is copied, replaced or dropped. The functions keep no state between
 * calls.
 */
#include "Foundation/Text/Escaping.h"

#include "Foundation/Text/TextConversion.h"

#include <cstdio>
#include <cstring>

namespace
{

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// RFC 3986's reserved characters without the square brackets.
bool IsReserved(unsigned char c)
{
    // strchr also finds the terminating zero of its list, so without the test for 0 a zero byte
    // would count as reserved.
    return c != 0 && std::strchr("!#$&'()*+,/:;=?@", c) != nullptr;
}

bool IsHexDigit(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsKeptControl(unsigned char c)
{
    return c == '\t' || c == '\n' || c == '\r';
}

} // namespace

utfstring MakeXmlText(const char* text)
{
    utfstring clean = text ? text : "";
    SanitizeUtf8(clean);
    // Bytes below 32 are never part of a multi-byte UTF-8 sequence, so erasing them leaves the
    // sanitised text valid.
    std::erase_if(clean, [](char c) { return static_cast<unsigned char>(c) < 32 && !IsKeptControl(c); });
    return clean;
}

utfstring EscapeXml(const char* text, int mode)
{
    utfstring result;
    if (!text || !*text)
        return result;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    {
        const unsigned char c = *p;
        switch (c)
        {
        case '"':
        case '&':
        case '\'':
        case '<':
        case '>':
            result += "&#" + std::to_string(c) + ';';
            // This continues the for loop, so the character itself is not appended after its
            // reference.
            continue;
        default:
            break;
        }
        if (c < 32 && !IsKeptControl(c))
            continue;
        if (c >= 127 && mode == kEscapeXmlAscii)
            continue;
        result += static_cast<char>(c);
    }
    // Runs last because dropping bytes above can bring the two halves of a sequence together.
    SanitizeUtf8(result);
    return result;
}

utfstring HtmlEscape(const char* text)
{
    utfstring result;
    if (!text)
        return result;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    {
        switch (*p)
        {
        case '"':
            result += "&quot;";
            break;
        case '&':
            result += "&amp;";
            break;
        case '\'':
            result += "&apos;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        default:
            if (*p >= 32 || IsKeptControl(*p))
                result += static_cast<char>(*p);
            break;
        }
    }
    return result;
}

utfstring PercentEncode(const char* text, int mode, bool* hadEscapes)
{
    if (hadEscapes)
        *hadEscapes = false;
    utfstring result;
    if (!text)
        return result;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    {
        const unsigned char c = *p;
        if (IsUnreserved(c) || (IsReserved(c) && mode != kPercentEncodeReserved))
        {
            result += static_cast<char>(c);
            continue;
        }
        // The zero at the end is no hex digit, so p[2] is read only when p[1] is inside the text.
        // "%41" is kept, while the "%" of "100%" goes on to become "%25" unless the mode is
        // lenient.
        if (c == '%' && IsHexDigit(p[1]) && IsHexDigit(p[2]))
        {
            // The two digits are copied as ordinary letters on the next turns.
            result += '%';
            if (hadEscapes)
                *hadEscapes = true;
            continue;
        }
        if (mode == kPercentEncodeLenient && c != ' ')
        {
            result += static_cast<char>(c);
            continue;
        }
        // Room for "%", two lowercase hex digits and the zero: a space gives "%20".
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%2.2x", c);
        result += escape;
    }
    // Matters for the lenient mode, where bytes from 0x80 up are copied; the other modes leave
    // pure ASCII.
    SanitizeUtf8(result);
    return result;
}

void AppendText(utfstring& target, const char* text)
{
    if (text)
        target += text;
}
