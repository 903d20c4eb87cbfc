/*
 * Splits CSS text into tokens following the CSS syntax standard. The constructor decodes the text
 * into code points, normalises them, and builds a matching UTF-8 copy with tables for byte offsets
 * and line starts. Next then dispatches on one code point to the helper for that kind of token,
 * and the helpers all move the same read position through Peek, Consume and Reconsume. A helper
 * usually expects its caller to have checked how the token starts. Errors raise a counter and
 * still produce a token, so tokenizing runs to the end of any input.
 */
#include "Css/CssTokenizer.h"

#include "Foundation/Text/AsciiCase.h"
#include "Foundation/Text/TextConversion.h"

#include <algorithm>
#include <charconv>

namespace
{

// Lies above the largest Unicode code point, so it cannot be mistaken for a character of the
// input.
constexpr char32_t kEof = 0xFFFFFFFF;
constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool IsDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}
bool IsHexDigit(char32_t c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsLetter(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsNonAscii(char32_t c)
{
    // The end marker is numerically above 0x80 and has to be ruled out; counted as a name
    // character, it would keep ConsumeIdentSequence looping past the end.
    return c >= 0x80 && c != kEof;
}
bool IsIdentStart(char32_t c)
{
    return IsLetter(c) || IsNonAscii(c) || c == '_';
}
bool IsIdentChar(char32_t c)
{
    return IsIdentStart(c) || IsDigit(c) || c == '-';
}
bool IsNewline(char32_t c)
{
    // One comparison is enough because the constructor has already turned CR LF, CR and form feed
    // into a line feed.
    return c == '\n';
}
bool IsWhitespace(char32_t c)
{
    return c == '\n' || c == '\t' || c == ' ';
}
bool IsNonPrintable(char32_t c)
{
    // Tab and line feed are left out, as they count as whitespace.
    return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
}
bool IsSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// Expects a character that passed IsHexDigit; 'b' gives 1 + 10 = 11, and anything that is neither
// a digit nor a small letter is taken as a capital.
int HexValue(char32_t c)
{
    if (IsDigit(c))
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    return static_cast<int>(c - 'A' + 10);
}

} // namespace

// Decoding (the Encoding Standard's UTF-8 decode) and preprocessing of the
// input stream (https://www.w3.org/TR/css-syntax-3/#input-preprocessing).
CCssTokenizer::CCssTokenizer(std::string_view text)
{
    // Preprocessing: CR LF, CR and FF become LF; U+0000 and surrogates become U+FFFD.
    const std::u32string decoded = DecodeUtf8(text);
    m_input.reserve(decoded.size());
    for (size_t i = 0; i < decoded.size(); ++i)
    {
        char32_t c = decoded[i];
        if (c == '\r')
        {
            // Skipping the line feed makes the pair a single newline, so a sheet with CR LF line
            // ends has the same line numbers as one with LF.
            if (i + 1 < decoded.size() && decoded[i + 1] == '\n')
                ++i;
            c = '\n';
        }
        else if (c == '\f')
            c = '\n';
        else if (c == 0 || IsSurrogate(c))
            c = kReplacement;
        m_input += c;
    }
    // There is one offset more than there are code points, so that a token ending at the end of
    // the input has an end offset too. For "é{" the offsets are 0, 2 and 3.
    m_offsets.reserve(m_input.size() + 1);
    m_lineStarts.push_back(0);
    for (size_t i = 0; i < m_input.size(); ++i)
    {
        m_offsets.push_back(static_cast<uint32_t>(m_utf8.size()));
        AppendUtf8(m_utf8, m_input[i]);
        // A line starts right after its newline: "a\nb" gives the starts 0 and 2.
        if (m_input[i] == '\n')
            m_lineStarts.push_back(i + 1);
    }
    m_offsets.push_back(static_cast<uint32_t>(m_utf8.size()));
}

char32_t CCssTokenizer::Peek(size_t ahead) const
{
    // Looking past the end gives kEof, so callers can look several places ahead without checking
    // the length.
    return m_pos + ahead < m_input.size() ? m_input[m_pos + ahead] : kEof;
}

char32_t CCssTokenizer::Consume()
{
    const char32_t c = Peek();
    ++m_pos; // may pass the end by one, so that Reconsume works after EOF too
    return c;
}

void CCssTokenizer::Reconsume()
{
    // Undoes one Consume, and so may only follow one; at position 0 the unsigned position would
    // wrap around.
    --m_pos;
}

void CCssTokenizer::SetPosition(CssToken& token, size_t start) const
{
    const auto line = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), start) - 1;
    token.line = static_cast<uint32_t>(line - m_lineStarts.begin() + 1);
    token.column = static_cast<uint32_t>(start - *line + 1);
    // The offsets refer to the normalised UTF-8 copy, not to the caller's bytes. The end is taken
    // from the current position, so this must run after the token has been consumed.
    token.begin = m_offsets[std::min(start, m_input.size())];
    token.end = m_offsets[std::min(m_pos, m_input.size())];
}

// Check if two code points are a valid escape
// (https://www.w3.org/TR/css-syntax-3/#starts-with-a-valid-escape).
bool CCssTokenizer::StartsValidEscape(size_t ahead) const
{
    return Peek(ahead) == '\\' && !IsNewline(Peek(ahead + 1)) && Peek(ahead + 1) != kEof;
}

// Check if three code points would start an ident sequence
// (https://www.w3.org/TR/css-syntax-3/#would-start-an-identifier).
bool CCssTokenizer::StartsIdentSequence(size_t ahead) const
{
    const char32_t c = Peek(ahead);
    // A hyphen alone does not start a name: "-x" and "--" do, "-5" does not.
    if (c == '-')
        return IsIdentStart(Peek(ahead + 1)) || Peek(ahead + 1) == '-' || StartsValidEscape(ahead + 1);
    if (IsIdentStart(c))
        return true;
    return StartsValidEscape(ahead);
}

// Check if three code points would start a number (https://www.w3.org/TR/css-syntax-3/#starts-with-a-number).
bool CCssTokenizer::StartsNumber(size_t ahead) const
{
    const char32_t c = Peek(ahead);
    // A sign or a dot needs a digit behind it: "+.5" starts a number, "+." and "." do not.
    if (c == '+' || c == '-')
        return IsDigit(Peek(ahead + 1)) || (Peek(ahead + 1) == '.' && IsDigit(Peek(ahead + 2)));
    if (c == '.')
        return IsDigit(Peek(ahead + 1));
    return IsDigit(c);
}

// Consume comments (https://www.w3.org/TR/css-syntax-3/#consume-comment).
void CCssTokenizer::ConsumeComments()
{
    while (Peek() == '/' && Peek(1) == '*')
    {
        m_pos += 2;
        for (;;)
        {
            if (Peek() == kEof)
            {
                ++m_errors; // unterminated comment
                return;
            }
            if (Peek() == '*' && Peek(1) == '/')
            {
                m_pos += 2;
                break;
            }
            ++m_pos;
        }
    }
}

// Consume an escaped code point (https://www.w3.org/TR/css-syntax-3/#consume-escaped-code-point).
char32_t CCssTokenizer::ConsumeEscape()
{
    // The backslash has been consumed.
    const char32_t c = Consume();
    if (c == kEof)
    {
        ++m_errors;
        Reconsume();
        return kReplacement;
    }
    // Any other character stands for itself, which is how "\{" puts a brace into a name.
    if (!IsHexDigit(c))
        return c;
    uint32_t value = static_cast<uint32_t>(HexValue(c));
    // Up to five more digits make six in all, so the value stays within 0xFFFFFF and cannot
    // overflow.
    for (int i = 0; i < 5 && IsHexDigit(Peek()); ++i)
        value = value * 16 + static_cast<uint32_t>(HexValue(Consume()));
    // One whitespace character ends the escape and belongs to it: "\31 23" gives "123".
    if (IsWhitespace(Peek()))
        Consume();
    // Zero, surrogates and values above 0x10FFFF are not characters that can be written as UTF-8
    // text, so the replacement character takes their place.
    if (value == 0 || IsSurrogate(value) || value > kMaxCodePoint)
        return kReplacement;
    return value;
}

// Consume an ident sequence (https://www.w3.org/TR/css-syntax-3/#consume-name).
std::string CCssTokenizer::ConsumeIdentSequence()
{
    // Collects the name with escapes resolved, so "a\62 c" gives "abc". The first character that
    // does not belong is put back for the next token. If nothing fits, the result is empty, so
    // callers check the start first.
    std::string result;
    for (;;)
    {
        const char32_t c = Consume();
        if (IsIdentChar(c))
            AppendUtf8(result, c);
        else if (c == '\\' && !IsNewline(Peek()) && Peek() != kEof)
            AppendUtf8(result, ConsumeEscape());
        else
        {
            Reconsume();
            return result;
        }
    }
}

// Consume a number (https://www.w3.org/TR/css-syntax-3/#consume-number).
double CCssTokenizer::ConsumeNumber(bool& isInteger)
{
    isInteger = true;
    std::string repr;
    if (Peek() == '+' || Peek() == '-')
        repr += static_cast<char>(Consume());
    while (IsDigit(Peek()))
        repr += static_cast<char>(Consume());
    // The dot belongs to the number only if a digit follows; "1." is the number 1 and then a dot.
    if (Peek() == '.' && IsDigit(Peek(1)))
    {
        repr += static_cast<char>(Consume());
        while (IsDigit(Peek()))
            repr += static_cast<char>(Consume());
        isInteger = false;
    }
    const char32_t e = Peek();
    // Without looking for a digit, the "e" of "1em" would be taken as an exponent. "1e3" is 1000
    // and not flagged as an integer, although its value is whole.
    if ((e == 'e' || e == 'E') &&
        (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2)))))
    {
        repr += static_cast<char>(Consume());
        if (Peek() == '+' || Peek() == '-')
            repr += static_cast<char>(Consume());
        while (IsDigit(Peek()))
            repr += static_cast<char>(Consume());
        isInteger = false;
    }
    // from_chars reads the digits without regard to the process locale; it takes no leading '+'.
    const char* first = repr.data();
    const char* last = repr.data() + repr.size();
    if (*first == '+')
        ++first;
    double value = 0;
    const auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range)
    {
        // Too large gives the largest value CSS implementations keep; too small, zero.
        const bool negative = *first == '-';
        const bool tooSmall = repr.find("e-") != std::string::npos || repr.find("E-") != std::string::npos;
        value = tooSmall ? 0.0 : (negative ? -3.4e38 : 3.4e38);
    }
    return value;
}

// Consume a numeric token (https://www.w3.org/TR/css-syntax-3/#consume-numeric-token).
CssToken CCssTokenizer::ConsumeNumeric()
{
    CssToken token;
    token.number = ConsumeNumber(token.isInteger);
    // The unit is tried after the number has taken its exponent, so "10px" is a dimension with the
    // unit "px", while "50%" goes on to the percentage case.
    if (StartsIdentSequence())
    {
        token.type = CssTokenType::Dimension;
        token.value = ConsumeIdentSequence();
    }
    else if (Peek() == '%')
    {
        Consume();
        token.type = CssTokenType::Percentage;
    }
    else
        token.type = CssTokenType::Number;
    return token;
}

// Consume an ident-like token (https://www.w3.org/TR/css-syntax-3/#consume-ident-like-token).
CssToken CCssTokenizer::ConsumeIdentLike()
{
    CssToken token;
    const std::string name = ConsumeIdentSequence();
    // The name is compared after escapes are resolved and without regard to case, so "URL(" and
    // "\75rl(" are handled here too.
    if (EqualsIgnoringAsciiCase(name, "url") && Peek() == '(')
    {
        Consume();
        // Stops with one whitespace character left. Before a quote it becomes a Whitespace token
        // of its own between the function and its string, which readers of url("...") must be
        // ready to skip.
        while (IsWhitespace(Peek()) && IsWhitespace(Peek(1)))
            Consume();
        const char32_t next = IsWhitespace(Peek()) ? Peek(1) : Peek();
        if (next == '"' || next == '\'')
        {
            token.type = CssTokenType::Function;
            token.value = name;
            return token;
        }
        return ConsumeUrl();
    }
    if (Peek() == '(')
    {
        Consume();
        token.type = CssTokenType::Function;
        token.value = name;
        return token;
    }
    token.type = CssTokenType::Ident;
    token.value = name;
    return token;
}

// Consume a string token (https://www.w3.org/TR/css-syntax-3/#consume-string-token).
CssToken CCssTokenizer::ConsumeString(char32_t ending)
{
    CssToken token;
    token.type = CssTokenType::String;
    for (;;)
    {
        const char32_t c = Consume();
        if (c == ending)
            return token;
        if (c == kEof)
        {
            ++m_errors; // unterminated string: the token stands as it is
            Reconsume();
            return token;
        }
        if (IsNewline(c))
        {
            // The newline is put back and becomes part of the next whitespace token. The text
            // gathered so far stays in the token.
            ++m_errors;
            Reconsume();
            token.type = CssTokenType::BadString;
            return token;
        }
        if (c == '\\')
        {
            // A backslash at the very end adds nothing; the next round meets the end of the input
            // and finishes the string there.
            if (Peek() == kEof)
                continue;
            // A backslash before a newline continues the string on the next line, and neither
            // character enters the value.
            if (IsNewline(Peek()))
            {
                Consume();
                continue;
            }
            AppendUtf8(token.value, ConsumeEscape());
            continue;
        }
        AppendUtf8(token.value, c);
    }
}

// Consume a url token (https://www.w3.org/TR/css-syntax-3/#consume-url-token).
CssToken CCssTokenizer::ConsumeUrl()
{
    // Runs after "url(" has been consumed and no quote was found to follow. The value is the
    // address without surrounding whitespace: "url( a.png )" gives "a.png".
    CssToken token;
    token.type = CssTokenType::Url;
    while (IsWhitespace(Peek()))
        Consume();
    for (;;)
    {
        const char32_t c = Consume();
        if (c == ')')
            return token;
        if (c == kEof)
        {
            ++m_errors;
            Reconsume();
            return token;
        }
        if (IsWhitespace(c))
        {
            while (IsWhitespace(Peek()))
                Consume();
            // Whitespace may stand only before the closing parenthesis; "url(a b)" becomes a bad
            // url with an empty value.
            if (Peek() == ')' || Peek() == kEof)
            {
                if (Consume() == kEof)
                {
                    ++m_errors;
                    Reconsume();
                }
                return token;
            }
            ++m_errors;
            ConsumeBadUrlRemnants();
            token.type = CssTokenType::BadUrl;
            token.value.clear();
            return token;
        }
        // These characters may appear in an unquoted address only when escaped.
        if (c == '"' || c == '\'' || c == '(' || IsNonPrintable(c))
        {
            ++m_errors;
            ConsumeBadUrlRemnants();
            token.type = CssTokenType::BadUrl;
            token.value.clear();
            return token;
        }
        if (c == '\\')
        {
            if (!IsNewline(Peek()) && Peek() != kEof)
            {
                AppendUtf8(token.value, ConsumeEscape());
                continue;
            }
            ++m_errors;
            ConsumeBadUrlRemnants();
            token.type = CssTokenType::BadUrl;
            token.value.clear();
            return token;
        }
        AppendUtf8(token.value, c);
    }
}

// Consume the remnants of a bad url (https://www.w3.org/TR/css-syntax-3/#consume-remnants-of-bad-url).
void CCssTokenizer::ConsumeBadUrlRemnants()
{
    // Skips up to and including the closing parenthesis, so that tokenizing resumes behind the
    // broken address. Nothing is kept.
    for (;;)
    {
        const char32_t c = Consume();
        if (c == ')')
            return;
        if (c == kEof)
        {
            Reconsume();
            return;
        }
        // An escaped parenthesis, as in "\)", does not end the skipping.
        if (c == '\\' && !IsNewline(Peek()) && Peek() != kEof)
            ConsumeEscape();
    }
}

// Consume a token (https://www.w3.org/TR/css-syntax-3/#consume-token), its cases in the standard's order.
CssToken CCssTokenizer::Next()
{
    ConsumeComments();
    // Taken after the comments, so the token's position is that of its own first character.
    const size_t start = m_pos;
    CssToken token;
    const char32_t c = Consume();
    auto simple = [&](CssTokenType type)
    {
        token.type = type;
        return token;
    };
    auto delim = [&](char32_t d)
    {
        token.type = CssTokenType::Delim;
        AppendUtf8(token.value, d);
        return token;
    };

    if (c == kEof)
    {
        Reconsume();
        token.type = CssTokenType::Eof;
    }
    else if (IsWhitespace(c))
    {
        // A run of whitespace gives a single token, newlines included.
        while (IsWhitespace(Peek()))
            Consume();
        token.type = CssTokenType::Whitespace;
    }
    else if (c == '"' || c == '\'')
        token = ConsumeString(c);
    else if (c == '#')
    {
        if (IsIdentChar(Peek()) || StartsValidEscape())
        {
            token.type = CssTokenType::Hash;
            // Must be tested before the name is consumed, as it looks at the current position.
            // "#a1" gets the flag, "#1a" is a hash without it.
            token.isIdentHash = StartsIdentSequence();
            token.value = ConsumeIdentSequence();
        }
        else
            token = delim(c);
    }
    else if (c == '(')
        token = simple(CssTokenType::OpenParen);
    else if (c == ')')
        token = simple(CssTokenType::CloseParen);
    else if (c == '+' || c == '.')
    {
        // The sign or dot is put back because StartsNumber and ConsumeNumeric need to see it.
        Reconsume();
        if (StartsNumber())
            token = ConsumeNumeric();
        else
        {
            Consume();
            token = delim(c);
        }
    }
    else if (c == ',')
        token = simple(CssTokenType::Comma);
    else if (c == '-')
    {
        Reconsume();
        // The order matters: "-5" is a number, and "-->" has to be tested before names, since its
        // two hyphens would otherwise start an identifier.
        if (StartsNumber())
            token = ConsumeNumeric();
        else if (Peek(1) == '-' && Peek(2) == '>')
        {
            // The first hyphen was put back, so all three characters are skipped here; for "<!--"
            // the first character is already consumed and the same step covers the other three.
            m_pos += 3;
            token.type = CssTokenType::Cdc;
        }
        else if (StartsIdentSequence())
            token = ConsumeIdentLike();
        else
        {
            Consume();
            token = delim(c);
        }
    }
    else if (c == ':')
        token = simple(CssTokenType::Colon);
    else if (c == ';')
        token = simple(CssTokenType::Semicolon);
    else if (c == '<')
    {
        if (Peek() == '!' && Peek(1) == '-' && Peek(2) == '-')
        {
            m_pos += 3;
            token.type = CssTokenType::Cdo;
        }
        else
            token = delim(c);
    }
    else if (c == '@')
    {
        if (StartsIdentSequence())
        {
            token.type = CssTokenType::AtKeyword;
            token.value = ConsumeIdentSequence();
        }
        else
            token = delim(c);
    }
    else if (c == '[')
        token = simple(CssTokenType::OpenSquare);
    else if (c == '\\')
    {
        // A valid escape can begin a name, so the backslash is put back and read again as part of
        // it.
        if (!IsNewline(Peek()) && Peek() != kEof)
        {
            Reconsume();
            token = ConsumeIdentLike();
        }
        else
        {
            ++m_errors; // a backslash that escapes nothing
            token = delim(c);
        }
    }
    else if (c == ']')
        token = simple(CssTokenType::CloseSquare);
    else if (c == '{')
        token = simple(CssTokenType::OpenCurly);
    else if (c == '}')
        token = simple(CssTokenType::CloseCurly);
    else if (IsDigit(c))
    {
        Reconsume();
        token = ConsumeNumeric();
    }
    else if (IsIdentStart(c))
    {
        Reconsume();
        token = ConsumeIdentLike();
    }
    else
        token = delim(c);

    // The position is set last because the helpers return new tokens, which would overwrite a
    // position set earlier.
    SetPosition(token, start);
    return token;
}

// Continues from the current position up to the Eof token, which is included as the last element.
// Each other token consumes at least one character, so the loop ends.
std::vector<CssToken> CCssTokenizer::TokenizeAll()
{
    std::vector<CssToken> tokens;
    tokens.reserve(m_input.size() / 4 + 16); // style sheets run at about one token to four characters
    for (;;)
    {
        tokens.push_back(Next());
        if (tokens.back().type == CssTokenType::Eof)
            return tokens;
    }
}
