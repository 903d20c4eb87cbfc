// UTF-8 decoding.
#include "Foundation/Text/TextConversion.h"

namespace
{

constexpr char32_t kReplacementCharacter = 0xFFFD;

} // namespace

// The Encoding Standard's UTF-8 decoder (https://encoding.spec.whatwg.org/#utf-8-decoder):
// each ill-formed sequence becomes one U+FFFD per maximal subpart, the bytes
// a well-formed sequence could start with and continue with being those of
// its first-byte range (the decoder's lower and upper boundaries).
std::u32string DecodeUtf8(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80)
        {
            out += b;
            ++i;
            continue;
        }
        int length = 0;
        char32_t c = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF)
            length = 2, c = b & 0x1F;
        else if (b >= 0xE0 && b <= 0xEF)
        {
            length = 3, c = b & 0x0F;
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        }
        else if (b >= 0xF0 && b <= 0xF4)
        {
            length = 4, c = b & 0x07;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        }
        if (length == 0)
        {
            out += kReplacementCharacter;
            ++i;
            continue;
        }
        size_t j = 1;
        for (; j < static_cast<size_t>(length); ++j)
        {
            if (i + j >= text.size())
                break;
            const unsigned char t = static_cast<unsigned char>(text[i + j]);
            if (t < (j == 1 ? lo : 0x80) || t > (j == 1 ? hi : 0xBF))
                break;
            c = (c << 6) | (t & 0x3F);
        }
        if (j == static_cast<size_t>(length))
            out += c;
        else
            out += kReplacementCharacter;
        i += j;
    }
    return out;
}
