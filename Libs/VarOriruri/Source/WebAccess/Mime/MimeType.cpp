/*
 * Parses MIME type text into a type, subtype and parameters, and reads essences and single
 * parameters back out of the result. ParseMimeType trims the text and walks it once with a
 * Scanner, whose position is the sole parsing state; the character tests decide which pieces are
 * accepted. A bad type or subtype fails the whole parse, while a bad parameter is merely dropped.
 * Type, subtype and parameter names are stored in lower case, so later comparisons can be exact.
 */
#include "WebAccess/Mime/MimeType.h"

#include "Foundation/Text/AsciiCase.h"
#include <algorithm>

namespace
{

// Empty text is refused explicitly, since all_of is true for an empty range; this rejects "/html"
// and "text/".
bool IsToken(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return IsHttpTokenCodePoint(static_cast<unsigned char>(c)); });
}

bool IsQuotedStringTokenText(std::string_view text)
{
    // The cast matters where char is signed: bytes from 0x80 up are allowed here but would
    // otherwise be negative.
    return std::all_of(text.begin(), text.end(),
                       [](char c)
                       { return IsHttpQuotedStringTokenCodePoint(static_cast<unsigned char>(c)); });
}

// Walks the input one byte at a time, as the parsing steps describe it.
class Scanner
{
public:
    // Keeps a view, not a copy, so the text must outlive the scanner and the pieces returned by
    // CollectUntil.
    explicit Scanner(std::string_view text) : m_text(text) {}

    bool AtEnd() const { return m_pos >= m_text.size(); }
    // Does no bounds check; call it only while AtEnd() is false.
    char Peek() const { return m_text[m_pos]; }
    void Advance() { ++m_pos; }

    // The run of bytes up to (not including) any of the stop bytes.
    std::string_view CollectUntil(std::string_view stops)
    {
        const size_t start = m_pos;
        while (!AtEnd() && stops.find(Peek()) == std::string_view::npos)
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }

    void SkipHttpWhitespace()
    {
        while (!AtEnd() && IsHttpWhitespace(static_cast<unsigned char>(Peek())))
            ++m_pos;
    }

    // An HTTP quoted string with the extract-value flag; the scanner stands
    // on the opening double quote.
    std::string CollectQuotedValue()
    {
        std::string value;
        Advance();
        for (;;)
        {
            // Copies plain runs and stops at a quote or backslash. For "a\"b" in quotes, it takes
            // a, then the escaped quote, then b, and ends at the closing quote. A missing closing
            // quote is tolerated and yields what was collected.
            value += CollectUntil("\"\\");
            if (AtEnd())
                break;
            const char quoteOrBackslash = Peek();
            Advance();
            if (quoteOrBackslash == '\\')
            {
                if (AtEnd())
                {
                    // A backslash as the very last byte has nothing to escape and is kept as
                    // itself.
                    value += '\\';
                    break;
                }
                value += Peek();
                Advance();
            }
            else
                break;
        }
        return value;
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

std::string_view TrimLeadingHttpWhitespace(std::string_view text)
{
    size_t start = 0;
    while (start < text.size() && IsHttpWhitespace(static_cast<unsigned char>(text[start])))
        ++start;
    return text.substr(start);
}

} // namespace

// HTTP token code points (https://mimesniff.spec.whatwg.org/#http-token-code-point).
bool IsHttpTokenCodePoint(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c)
    {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
        return true;
    default:
        return false;
    }
}

// HTTP whitespace (https://fetch.spec.whatwg.org/#http-whitespace).
bool IsHttpWhitespace(unsigned char c)
{
    return c == 0x09 || c == 0x0A || c == 0x0D || c == 0x20;
}

// HTTP quoted-string token code points
// (https://mimesniff.spec.whatwg.org/#http-quoted-string-token-code-point).
bool IsHttpQuotedStringTokenCodePoint(unsigned char c)
{
    return c == 0x09 || (c >= 0x20 && c <= 0x7E) || c >= 0x80;
}

std::string_view TrimTrailingHttpWhitespace(std::string_view text)
{
    size_t end = text.size();
    while (end > 0 && IsHttpWhitespace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(0, end);
}

// Parse a MIME type (https://mimesniff.spec.whatwg.org/#parse-a-mime-type),
// step by step; an empty result stands for failure.
MimeType ParseMimeType(std::string_view text)
{
    MimeType result;
    // 1-2.
    Scanner in(TrimTrailingHttpWhitespace(TrimLeadingHttpWhitespace(text)));

    // 3-5.
    const std::string_view type = in.CollectUntil("/");
    // Reaching the end means there was no "/", so "text" alone fails.
    if (!IsToken(type) || in.AtEnd())
        return result;
    // 6-9.
    in.Advance();
    // For "Text/HTML ; Charset=UTF-8" the subtype run is "HTML " and the trim removes the space
    // before the ";". The result is text/html with charset UTF-8; the value keeps its case.
    const std::string_view subtype = TrimTrailingHttpWhitespace(in.CollectUntil(";"));
    if (!IsToken(subtype))
        return result;
    // 10.
    result.type = ToLowerAscii(type);
    result.subtype = ToLowerAscii(subtype);

    // 11.
    while (!in.AtEnd())
    {
        // 11.1-11.4.
        in.Advance(); // the ";"
        in.SkipHttpWhitespace();
        const std::string name = ToLowerAscii(in.CollectUntil(";="));
        // 11.5-11.6.
        if (!in.AtEnd())
        {
            // A name without "=" is dropped; the ";" stays unread for the next round.
            if (in.Peek() == ';')
                continue;
            in.Advance(); // the "="
        }
        if (in.AtEnd())
            break;

        // 11.7-11.9.
        std::string value;
        if (in.Peek() == '"')
        {
            value = in.CollectQuotedValue();
            // Anything between the closing quote and the next ";" is discarded, so a="b"c gives b.
            in.CollectUntil(";");
        }
        else
            value = TrimTrailingHttpWhitespace(in.CollectUntil(";"));

        // 11.10. Departure: an empty value is never stored, quoted or not.
        if (value.empty() || !IsToken(name) || !IsQuotedStringTokenText(value))
            continue;
        result.parameters.emplace(name, std::move(value)); // keeps the first value of a name
    }
    return result;
}

// The essence of a MIME type (https://mimesniff.spec.whatwg.org/#mime-type-essence).
std::string SerializeMimeEssence(const MimeType& mime)
{
    if (!mime.IsDefined())
        return {};
    return mime.type + "/" + mime.subtype;
}

std::string GetMimeParameter(const MimeType& mime, std::string_view name)
{
    // The name is looked up as passed, while ParseMimeType stores names in lower case. An empty
    // answer means absent for parsed types, as empty values are not stored.
    const auto it = mime.parameters.find(std::string(name));
    return it == mime.parameters.end() ? std::string() : it->second;
}
