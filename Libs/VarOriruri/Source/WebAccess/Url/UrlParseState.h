#pragma once
// The working state of one parse (internal to the URL parser's units).
#include "WebAccess/Url/UrlParser.h"

#include <cstddef>
#include <string>
#include <string_view>

// Marks the end of the input. It is no code point, so a U+0000 inside a
// text given with its length is read like any other character.
inline constexpr char32_t kEof = 0x110000;

// The parser's states, numbered as the standard lists them; 22 ends the parse.
enum UrlState : int
{
    kStateNone = 0,
    kSchemeStart = 1,
    kScheme = 2,
    kNoScheme = 3,
    kSpecialRelativeOrAuthority = 4,
    kPathOrAuthority = 5,
    kRelative = 6,
    kRelativeSlash = 7,
    kSpecialAuthoritySlashes = 8,
    kSpecialAuthorityIgnoreSlashes = 9,
    kAuthority = 10,
    kHost = 11,
    kHostname = 12,
    kPort = 13,
    kFile = 14,
    kFileSlash = 15,
    kFileHost = 16,
    kPathStart = 17,
    kPath = 18,
    kOpaquePath = 19,
    kQuery = 20,
    kFragment = 21,
    kEnd = 22
};

// Working buffers of a parse, kept per thread so that their memory is
// reused from one parse to the next.
struct CUrlParseBuffers
{
    std::u32string input;
    std::u32string buffer;
    utfstring segment;
    bool inUse = false;
};

class CUrlParseState
{
public:
    CUrlParseState(CUrlParser& url, const CUrlParser* base, int stateOverride, CUrlParseBuffers& buffers)
        : m_url(url), m_base(base), m_override(stateOverride), m_input(buffers.input),
          m_buffer(buffers.buffer), m_segment(buffers.segment)
    {
        m_input.clear();
        m_buffer.clear();
        m_segment.clear();
    }

    // Converts, cleans and parses the input into the record. Returns the
    // record's error code.
    uint32_t Run(std::string_view input, bool excludeFragment);

    // Records a validation message (formatted from format, whose one "%.50ls"
    // or "%3.3ls" takes arg) and sets the code to 1.
    void ValidationError(const char* format, std::u32string_view arg = {});
    void ValidationError(const char* format, const char32_t* arg) { ValidationError(format, Rest(arg)); }
    // Sets a failure code; the state handler then returns it.
    uint32_t Fail(uint32_t code)
    {
        m_url.m_errorCode = code;
        return code;
    }
    bool StoresMessages() const
    {
        return m_url.m_mode != CUrlParser::kModeQuiet && m_url.m_validationMessage.empty();
    }

    CUrlParser& Url() { return m_url; }
    // The host buffer as typed, for host messages.
    std::u32string_view Buffer() const { return m_buffer; }
    // The cleaned input (mode 1 compares it with the forgiven inputs).
    std::u32string_view Input() const { return std::u32string_view(m_input.data(), m_length); }

private:
    uint32_t Step(char32_t c);
    uint32_t SchemeStart(char32_t c);
    uint32_t Scheme(char32_t c);
    uint32_t NoScheme(char32_t c);
    uint32_t SpecialRelativeOrAuthority(char32_t c);
    uint32_t PathOrAuthority(char32_t c);
    uint32_t Relative(char32_t c);
    uint32_t RelativeSlash(char32_t c);
    uint32_t SpecialAuthoritySlashes(char32_t c);
    uint32_t SpecialAuthorityIgnoreSlashes(char32_t c);
    uint32_t Authority(char32_t c);
    uint32_t Host(char32_t c);
    uint32_t Port(char32_t c);
    uint32_t File(char32_t c);
    uint32_t FileSlash(char32_t c);
    uint32_t FileHost(char32_t c);
    uint32_t PathStart(char32_t c);
    uint32_t Path(char32_t c);
    uint32_t OpaquePath(char32_t c);
    uint32_t Query(char32_t c);
    uint32_t Fragment(char32_t c);

    void Finish(bool excludeFragment);
    void CopyAuthorityFromBase();
    void ShortenPath();
    // Validation messages for a code point of a path, query or fragment that
    // is not a URL code point, and for a "%" without two hex digits after it.
    void CheckCodePoint(char32_t c, const char* badChar, const char* badEscape);
    uint32_t ParseAndStoreHost(bool notSpecial);

    bool IsSpecial() const { return m_special; }
    void SetScheme(std::u32string_view scheme);
    // The input from position at, up to its end.
    std::u32string_view Rest(const char32_t* at) const
    {
        return std::u32string_view(at, static_cast<size_t>(m_input.data() + m_length - at));
    }
    std::u32string_view Remaining() const { return Rest(m_input.data() + m_pointer + 1); }
    const char32_t* At() const { return m_input.data() + m_pointer; }
    bool RemainingStartsWith(char32_t c) const { return m_input[m_pointer + 1] == c; }
    bool StartsWithWindowsDriveLetter(ptrdiff_t at) const;

    CUrlParser& m_url;
    const CUrlParser* m_base;
    int m_override;
    int m_state = kSchemeStart;
    bool m_special = false;
    bool m_atSignSeen = false;
    bool m_insideBrackets = false;
    bool m_passwordTokenSeen = false;
    bool m_restart = false;
    std::u32string& m_input; // cleaned input followed by kEof
    std::u32string& m_buffer;
    utfstring& m_segment; // the path state's buffer, already percent-encoded
    size_t m_length = 0;  // code points before kEof
    ptrdiff_t m_pointer = 0;
};

// Characters that a path, query or fragment takes as they are, without a
// message and without an escape.
struct CPlainTable
{
    bool plain[256] = {};
    constexpr explicit CPlainTable(std::string_view extra)
    {
        for (int c = 0; c < 128; ++c)
            plain[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        for (const char c : extra)
            plain[static_cast<unsigned char>(c)] = true;
    }
    constexpr bool operator()(char32_t c) const { return c < 128 && plain[c]; }
    // The same for a byte of UTF-8 text (none of a sequence's bytes is plain).
    constexpr bool Byte(unsigned char c) const { return plain[c]; }
};

inline constexpr CPlainTable kPlainInPath("!$&'()*+,-.:;=@_~");
inline constexpr CPlainTable kPlainInQuery("!$&()*+,-./:;=?@_~");
inline constexpr CPlainTable kPlainInFragment("!$&'()*+,-./:;=?@_~");

// The basic URL parser's common case without its state machine: an ASCII
// address of a special scheme other than file, with a plain domain or
// dotted-quad IPv4 host, or a link relative to such a base, in which every
// character is taken as it is and nothing earns a validation message. True
// when input is one and record (cleared, its mode set) holds exactly what
// the state machine gives; false, with the record untouched, for any other.
bool ParsePlainUrl(std::string_view input, CUrlParser& record, const CUrlParser* base, bool excludeFragment);
// The basic URL parser's state machine alone, as CUrlParser::BasicParse
// runs it when the plain path declines.
bool ParseUrlStepByStep(std::string_view input, CUrlParser& record, const CUrlParser* base, int stateOverride,
                        bool excludeFragment);

// Windows drive letters: an ASCII letter and ":" or "|"; the normalised form has ":".
inline bool IsWindowsDriveLetter(std::string_view s)
{
    return s.size() == 2 && ((s[0] | 0x20) >= 'a' && (s[0] | 0x20) <= 'z') && (s[1] == ':' || s[1] == '|');
}
inline bool IsNormalizedWindowsDriveLetter(std::string_view s)
{
    return IsWindowsDriveLetter(s) && s[1] == ':';
}
