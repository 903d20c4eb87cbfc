// Host parsing: domains (percent-decoded, ASCII-lowered, no IDNA), IPv4
// addresses in every form the standard accepts, IPv6 addresses and opaque hosts.
#include "WebAccess/Url/UrlHost.h"

#include "Foundation/Text/TextConversion.h"
#include "WebAccess/Url/PercentEncoding.h"
#include "WebAccess/Url/UrlParseState.h"

#include <cstdio>
#include <limits>

namespace
{

// The decoded, ASCII-lowered domain; false when the decoding is not UTF-8.
// forbidden tells whether it holds a forbidden domain code point.
bool DecodeDomain(std::u32string_view host, utfstring& domain, bool& forbidden)
{
    // Most hosts are plain ASCII without escapes: one pass does it all.
    domain.resize(host.size());
    forbidden = false;
    size_t i = 0;
    for (; i < host.size(); ++i)
    {
        const char32_t c = host[i];
        // An escape or a non-ASCII character changes the number of bytes, so writing one byte per
        // code point no longer works and the slower way below starts over from the whole host.
        if (c >= 0x80 || c == '%')
            break;
        domain[i] = static_cast<char>(LowerAsciiCodePoint(c));
        forbidden = forbidden || IsForbiddenDomainCodePoint(c);
    }
    if (i == host.size())
        return true;
    utfstring encoded;
    encoded.reserve(host.size());
    for (const char32_t c : host)
        AppendUtf8(encoded, c);
    domain = PercentDecode(encoded);
    // Tested after decoding because escapes can name arbitrary bytes: "%ff" is plain ASCII as
    // typed but decodes to a byte that is not valid UTF-8.
    if (!IsValidUtf8(std::string_view(domain)))
        return false;
    // The check is made anew on the decoded bytes, since an escape can yield a forbidden
    // character: "a%2Fb" becomes "a/b". A "%" that survives decoding is itself forbidden in a
    // domain.
    forbidden = false;
    for (char& b : domain)
    {
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b + 0x20);
        forbidden = forbidden || IsForbiddenDomainCodePoint(static_cast<unsigned char>(b));
    }
    return true;
}

// The last label of a domain, after dropping one trailing empty label.
std::string_view LastLabel(std::string_view domain)
{
    // Only one dot is dropped: "1.2.3.4." has the last label "4", but "a.." becomes "a." and has
    // an empty one.
    if (!domain.empty() && domain.back() == '.')
        domain.remove_suffix(1);
    const size_t dot = domain.rfind('.');
    return dot == std::string_view::npos ? domain : domain.substr(dot + 1);
}

} // namespace

// The host parser (https://url.spec.whatwg.org/#concept-host-parser).
// Departure: domain to ASCII (UTS #46, IDNA) is not applied; a domain is
// percent-decoded and ASCII-lowered only, and non-ASCII labels stay as they are.
uint32_t ParseHost(CUrlParseState& state, std::u32string_view host, utfstring& out, bool notSpecial)
{
    // Brackets are handled before the notSpecial test, so IPv6 literals are read the same way for
    // special and non-special URLs.
    if (!host.empty() && host.front() == '[')
    {
        if (host.size() < 2 || host.back() != ']')
        {
            state.ValidationError("Hostname began with [ but doesn't end with ]");
            return CUrlParser::kHostFailure;
        }
        state.Url().m_hostKind = CUrlParser::kHostIPv6;
        return ParseIPv6(state, host.substr(1, host.size() - 2), out);
    }
    // An opaque host is neither decoded, lowered nor tried as IPv4, so "127.1" stays text here.
    if (notSpecial)
        return ParseOpaqueHost(state, host, out);

    utfstring domain;
    bool forbidden;
    // This failure returns its code without recording a validation message.
    if (!DecodeDomain(host, domain, forbidden))
        return CUrlParser::kInvalidUtf8;
    if (forbidden)
    {
        // The message shows the parser's buffer, not the decoded domain.
        state.ValidationError("Invalid domain name character %.50ls", state.Buffer());
        return CUrlParser::kHostFailure;
    }
    // Must follow decoding, so that "127.0.0.%31" is seen as an address. A domain that ends in a
    // number has to be a valid IPv4 address: "foo.1" fails instead of passing as a name.
    if (EndsInANumber(domain))
    {
        state.Url().m_hostKind = CUrlParser::kHostIPv4;
        return ParseIPv4(state, domain, out);
    }
    // As in the other host parsers, out is written only on success. An empty host gets here too
    // and returns 0 with an empty out.
    out = std::move(domain);
    return 0;
}

// The opaque-host parser (https://url.spec.whatwg.org/#concept-opaque-host-parser).
uint32_t ParseOpaqueHost(CUrlParseState& state, std::u32string_view host, utfstring& out)
{
    for (size_t i = 0; i < host.size(); ++i)
    {
        const char32_t c = host[i];
        // Only these characters end the parse; the other findings in this loop are recorded as
        // messages and the host is still accepted. "%" is forbidden in domains but not here, so it
        // reaches the escape check.
        if (IsForbiddenHostCodePoint(c))
        {
            state.ValidationError("Invalid host name character %.50ls", host);
            return CUrlParser::kHostFailure;
        }
        if (c == '%')
        {
            if (i + 2 >= host.size() || !IsAsciiHexDigit(host[i + 1]) || !IsAsciiHexDigit(host[i + 2]))
                state.ValidationError("Invalid host percent encode %3.3ls", host.substr(i));
        }
        else if (!IsUrlCodePoint(c))
        {
            state.ValidationError("Invalid host name character %.50ls", host);
        }
    }
    // The C0 control set does not hold "%", so typed escapes stay as they are, malformed ones
    // included, while U+00E9 becomes "%c3%a9".
    out = PercentEncodeString(host, kEncodeC0Control);
    return 0;
}

// The ends-in-a-number checker (https://url.spec.whatwg.org/#ends-in-a-number-checker).
bool EndsInANumber(std::string_view domain)
{
    const std::string_view last = LastLabel(domain);
    if (last.empty())
        return false;
    bool digits = true;
    for (const char c : last)
        digits = digits && IsAsciiDigit(static_cast<unsigned char>(c));
    if (digits)
        return true;
    uint64_t value;
    bool nonDecimal;
    // Only a hexadecimal label such as "0x1f" can still succeed here; the parsed value is not
    // used.
    return ParseIPv4Number(last, value, nonDecimal) == 0;
}

// The IPv4 number parser (https://url.spec.whatwg.org/#ipv4-number-parser).
uint32_t ParseIPv4Number(std::string_view part, uint64_t& value, bool& nonDecimal)
{
    // Both results are set before the first return, so they are defined on failure too.
    value = 0;
    nonDecimal = false;
    if (part.empty())
        return CUrlParser::kIPv4Failure;
    unsigned radix = 10;
    // A bare "0x" leaves no digits after the prefix and counts as the number 0.
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X'))
    {
        nonDecimal = true;
        part.remove_prefix(2);
        radix = 16;
    }
    else if (part.size() >= 2 && part[0] == '0')
    {
        nonDecimal = true;
        part.remove_prefix(1);
        radix = 8;
    }
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    for (const char ch : part)
    {
        const auto c = static_cast<unsigned char>(ch);
        // For radix 8 the second test admits only 0 to 7, so "08" fails.
        unsigned digit;
        if (radix == 16 && IsAsciiHexDigit(c))
            digit = static_cast<unsigned>(HexDigitValue(c));
        else if (c >= '0' && c < '0' + radix && c <= '9')
            digit = c - '0';
        else
            return CUrlParser::kIPv4Failure;
        // Saturates instead of wrapping: 18446744073709551617 would otherwise come out as 1 and
        // pass as an address. Once at the maximum, the value stays there whatever digits follow.
        value = value > (kMax - digit) / radix ? kMax : value * radix + digit;
    }
    return 0;
}

// The IPv4 parser (https://url.spec.whatwg.org/#concept-ipv4-parser).
uint32_t ParseIPv4(CUrlParseState& state, std::string_view domain, utfstring& out)
{
    if (!domain.empty() && domain.back() == '.')
    {
        state.ValidationError("Empty part in IPv4 address");
        domain.remove_suffix(1);
    }
    size_t dots = 0;
    for (const char c : domain)
        dots += c == '.';
    // This bound also protects the array below: at most three dots means at most four parts.
    if (dots > 3)
    {
        state.ValidationError("Too many parts in IPv4 address");
        return CUrlParser::kIPv4Failure;
    }
    uint64_t numbers[4];
    size_t count = 0;
    size_t start = 0;
    for (;;)
    {
        const size_t dot = domain.find('.', start);
        const std::string_view part =
            domain.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        bool nonDecimal;
        // An empty part fails here as well, so "1..2" and an empty domain are refused.
        if (ParseIPv4Number(part, numbers[count], nonDecimal) != 0)
        {
            state.ValidationError("Non-numeric part in IPv4 address");
            return CUrlParser::kIPv4Failure;
        }
        if (nonDecimal)
            state.ValidationError("Non-decimal part in IPv4 address");
        ++count;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    bool earlyOutOfRange = false;
    // Runs over all parts before failing, so that each one above 255 is reported. Being too large
    // is fatal only for a part before the last, because the last may span several bytes.
    for (size_t i = 0; i < count; ++i)
    {
        if (numbers[i] > 255)
        {
            state.ValidationError("Part out of range in IPv4 address");
            earlyOutOfRange = earlyOutOfRange || i + 1 < count;
        }
    }
    if (earlyOutOfRange)
        return CUrlParser::kIPv4Failure;
    // The last part fills all bytes the earlier ones leave over: with four parts its limit is 256,
    // with two 2^24, with one 2^32.
    const uint64_t limit = uint64_t{1} << (8 * (5 - count));
    if (numbers[count - 1] >= limit)
    {
        state.ValidationError("Invalid IPv4 address");
        return CUrlParser::kIPv4Failure;
    }
    uint64_t address = numbers[count - 1];
    for (size_t i = 0; i + 1 < count; ++i)
        address += numbers[i] << (8 * (3 - i));
    out = SerializeIPv4(static_cast<uint32_t>(address));
    return 0;
}

// The IPv6 parser (https://url.spec.whatwg.org/#concept-ipv6-parser).
uint32_t ParseIPv6(CUrlParseState& state, std::u32string_view input, utfstring& out)
{
    std::array<uint16_t, 8> address{};
    int pieceIndex = 0;
    // Stays -1 until a "::" is met, then holds the index of the piece slot just after it.
    int compress = -1;
    size_t pointer = 0;
    // Reading past the end yields kEof, which is no digit, colon or dot, so the lookaheads below
    // need no length tests.
    const auto at = [&input](size_t i) -> char32_t { return i < input.size() ? input[i] : kEof; };
    const auto fail = [&state, &input](uint32_t code)
    {
        state.ValidationError("Invalid IPv6 address %.50ls", input);
        return code;
    };
    // A leading colon is valid only as part of "::". The compression takes up one piece slot
    // itself, which is why pieceIndex moves on.
    if (at(0) == ':')
    {
        if (at(1) != ':')
            return fail(CUrlParser::kIPv6Failure);
        pointer = 2;
        ++pieceIndex;
        compress = pieceIndex;
    }
    while (at(pointer) != kEof)
    {
        // Input remains although all eight pieces are used up.
        if (pieceIndex == 8)
            return fail(CUrlParser::kIPv6Failure);
        // A colon where a piece should start is the second one of "::", the first having been
        // passed after the previous piece. Only one compression is allowed.
        if (at(pointer) == ':')
        {
            if (compress != -1)
                return fail(CUrlParser::kIPv6Failure);
            ++pointer;
            ++pieceIndex;
            compress = pieceIndex;
            continue;
        }
        unsigned value = 0;
        size_t length = 0;
        // Stops after four digits; a fifth is then neither a dot, a colon nor the end, and fails
        // below.
        while (length < 4 && IsAsciiHexDigit(at(pointer)))
        {
            value = value * 16 + static_cast<unsigned>(HexDigitValue(at(pointer)));
            ++pointer;
            ++length;
        }
        if (at(pointer) == '.')
        {
            // A dotted IPv4 tail fills the last two pieces.
            if (length == 0)
                return fail(CUrlParser::kIPv4Failure);
            // The digits were read as hexadecimal, so go back and read them again as decimal.
            pointer -= length;
            // The tail needs two free pieces, so it can start at piece 6 at the latest.
            if (pieceIndex > 6)
                return fail(CUrlParser::kIPv4Failure);
            int numbersSeen = 0;
            while (at(pointer) != kEof)
            {
                int ipv4Piece = -1;
                if (numbersSeen > 0)
                {
                    if (at(pointer) == '.' && numbersSeen < 4)
                        ++pointer;
                    else
                        return fail(CUrlParser::kIPv4Failure);
                }
                if (!IsAsciiDigit(at(pointer)))
                    return fail(CUrlParser::kIPv4Failure);
                while (IsAsciiDigit(at(pointer)))
                {
                    const int number = static_cast<int>(at(pointer) - '0');
                    // The initial -1 tells "no digit yet" from a first digit 0, after which no
                    // further digit is allowed: "01" fails while "0" passes.
                    if (ipv4Piece == -1)
                        ipv4Piece = number;
                    else if (ipv4Piece == 0)
                        return fail(CUrlParser::kIPv4Failure);
                    else
                        ipv4Piece = ipv4Piece * 10 + number;
                    // Tested at each digit, so a long run of digits cannot overflow the int.
                    if (ipv4Piece > 255)
                        return fail(CUrlParser::kIPv4Failure);
                    ++pointer;
                }
                // Two numbers share a piece: 192 then 168 gives 0xC0, then 0xC0A8. The index
                // therefore moves on after the second and fourth number only.
                address[pieceIndex] = static_cast<uint16_t>(address[pieceIndex] * 0x100 + ipv4Piece);
                ++numbersSeen;
                if (numbersSeen == 2 || numbersSeen == 4)
                    ++pieceIndex;
            }
            if (numbersSeen != 4)
                return fail(CUrlParser::kIPv4Failure);
            // The tail has already stored its pieces, so the store at the end of the outer loop
            // must be skipped.
            break;
        }
        if (at(pointer) == ':')
        {
            ++pointer;
            // A single colon at the end is an error; in "1::" the next character is another colon,
            // which the next round takes as the compression.
            if (at(pointer) == kEof)
                return fail(CUrlParser::kIPv6Failure);
        }
        else if (at(pointer) != kEof)
        {
            return fail(CUrlParser::kIPv6Failure);
        }
        address[pieceIndex] = static_cast<uint16_t>(value);
        ++pieceIndex;
    }
    if (compress != -1)
    {
        // Moves the pieces read after "::" to the end, last one first, leaving zeros in the gap.
        // For "1::2" the 2 sits at index 2 with compress 2 and pieceIndex 3, so one swap puts it
        // at index 7.
        int swaps = pieceIndex - compress;
        pieceIndex = 7;
        while (pieceIndex != 0 && swaps > 0)
        {
            std::swap(address[pieceIndex], address[compress + swaps - 1]);
            --pieceIndex;
            --swaps;
        }
    }
    else if (pieceIndex != 8)
    {
        return fail(CUrlParser::kIPv6Failure);
    }
    // Written from the numeric pieces, so different spellings of an address give the same text.
    out = "[" + SerializeIPv6(address) + "]";
    return 0;
}

// The IPv4 serializer (https://url.spec.whatwg.org/#concept-ipv4-serializer).
utfstring SerializeIPv4(uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(address >> 24),
                  static_cast<int>((address >> 16) & 0xFF), static_cast<int>((address >> 8) & 0xFF),
                  static_cast<int>(address & 0xFF));
    return text;
}

// The IPv6 serializer (https://url.spec.whatwg.org/#concept-ipv6-serializer), with its compression
// of the first longest run of two or more zero pieces.
utfstring SerializeIPv6(const std::array<uint16_t, 8>& address)
{
    // The first of the longest runs of two or more zero pieces becomes "::".
    int compress = -1;
    // Starting at 1 rules out a single zero piece, and the strict comparison below keeps the first
    // of equally long runs.
    int longest = 1;
    for (int i = 0; i < 8;)
    {
        if (address[i] != 0)
        {
            ++i;
            continue;
        }
        int end = i;
        while (end < 8 && address[end] == 0)
            ++end;
        if (end - i > longest)
        {
            longest = end - i;
            compress = i;
        }
        i = end;
    }
    utfstring out;
    char piece[8];
    bool ignoreZero = false;
    for (int i = 0; i < 8; ++i)
    {
        // Skips the rest of the compressed run; the first non-zero piece ends the skipping, so
        // later zeros are written out.
        if (ignoreZero && address[i] == 0)
            continue;
        ignoreZero = false;
        if (compress == i)
        {
            // Past the start, the previous piece has already written its own colon, so one more
            // completes "::". At index 0 both are needed.
            out += i == 0 ? "::" : ":";
            ignoreZero = true;
            continue;
        }
        std::snprintf(piece, sizeof piece, "%x", static_cast<unsigned>(address[i]));
        out += piece;
        if (i != 7)
            out += ':';
    }
    return out;
}

// The host serializer (https://url.spec.whatwg.org/#concept-host-serializer).
utfstring SerializeHost(const CHostValue& host)
{
    // Any kind other than 4 is written as IPv6.
    if (host.kind == 4)
        return SerializeIPv4(host.ipv4);
    return "[" + SerializeIPv6(host.ipv6) + "]";
}
