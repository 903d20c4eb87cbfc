// Strict UTF-8 <-> wide conversions of the Windows-style layer.
#include "Platform/WinPort.h"

#include "Platform/Utf8Encoding.h"

#include <cstring>
#include <stdexcept>

// Null gives an empty string, the same as empty text.
std::string WideToUtf8(const wchar_t* text)
{
    std::string out;
    if (!text)
        return out;
    for (const wchar_t* p = text; *p; ++p)
    {
        // wchar_t is signed here; as an unsigned value a negative character becomes huge and fails
        // the range check below.
        const auto cp = static_cast<uint32_t>(*p);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            throw std::range_error("WideToUtf8: invalid code point");
        AppendUtf8(out, cp);
    }
    return out;
}

OsString Utf8ToWide(const char* text)
{
    OsString out;
    if (!text)
        return out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    auto fail = [] { throw std::range_error("Utf8ToWide: invalid UTF-8"); };
    // The terminating 0 is not a continuation byte, so a sequence cut short by the end of the text
    // throws here.
    auto cont = [&](int i) -> uint32_t
    {
        if ((p[i] & 0xC0) != 0x80)
            fail();
        return p[i] & 0x3F;
    };
    while (*p)
    {
        const unsigned c = *p;
        uint32_t cp;
        int len;
        if (c < 0x80)
            cp = c, len = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            cp = ((c & 0x1F) << 6) | cont(1), len = 2;
        else if (c >= 0xE0 && c <= 0xEF)
        {
            // The second byte is checked in a statement of its own before the third is read.
            // Within one expression the order would be open, and a read could pass the end of the
            // text.
            cp = ((c & 0x0F) << 12) | (cont(1) << 6);
            cp |= cont(2);
            len = 3;
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
                fail();
        }
        else if (c >= 0xF0 && c <= 0xF4)
        {
            cp = ((c & 0x07) << 18) | (cont(1) << 12);
            cp |= cont(2) << 6;
            cp |= cont(3);
            len = 4;
            // The lead byte alone does not settle the range: F4 90 80 80 decodes to 0x110000 and
            // is refused.
            if (cp < 0x10000 || cp > 0x10FFFF)
                fail();
        }
        else
        {
            fail();
            return out;
        }
        out.push_back(static_cast<wchar_t>(cp));
        p += len;
    }
    return out;
}
