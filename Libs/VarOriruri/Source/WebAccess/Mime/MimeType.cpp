#include "WebAccess/Mime/MimeType.h"

#include <algorithm>

namespace
{

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

std::string LowerAscii(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return LowerAscii(c); });
    return out;
}

bool IsToken(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return IsHttpTokenCodePoint(static_cast<unsigned char>(c)); });
}

bool IsQuotedStringTokenText(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c)
                       { return IsHttpQuotedStringTokenCodePoint(static_cast<unsigned char>(c)); });
}

// Walks the input one byte at a time, as the parsing steps describe it.
class Scanner
{
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    bool AtEnd() const { return m_pos >= m_text.size(); }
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
            value += CollectUntil("\"\\");
            if (AtEnd())
                break;
            const char quoteOrBackslash = Peek();
            Advance();
            if (quoteOrBackslash == '\\')
            {
                if (AtEnd())
                {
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

bool IsHttpWhitespace(unsigned char c)
{
    return c == 0x09 || c == 0x0A || c == 0x0D || c == 0x20;
}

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

MimeType ParseMimeType(std::string_view text)
{
    MimeType result;
    Scanner in(TrimTrailingHttpWhitespace(TrimLeadingHttpWhitespace(text)));

    const std::string_view type = in.CollectUntil("/");
    if (!IsToken(type) || in.AtEnd())
        return result;
    in.Advance();
    const std::string_view subtype = TrimTrailingHttpWhitespace(in.CollectUntil(";"));
    if (!IsToken(subtype))
        return result;
    result.type = LowerAscii(type);
    result.subtype = LowerAscii(subtype);

    while (!in.AtEnd())
    {
        in.Advance(); // the ";"
        in.SkipHttpWhitespace();
        const std::string name = LowerAscii(in.CollectUntil(";="));
        if (!in.AtEnd())
        {
            if (in.Peek() == ';')
                continue;
            in.Advance(); // the "="
        }
        if (in.AtEnd())
            break;

        std::string value;
        if (in.Peek() == '"')
        {
            value = in.CollectQuotedValue();
            in.CollectUntil(";");
        }
        else
            value = TrimTrailingHttpWhitespace(in.CollectUntil(";"));

        // An empty value is never stored, quoted or not.
        if (value.empty() || !IsToken(name) || !IsQuotedStringTokenText(value))
            continue;
        result.parameters.emplace(name, std::move(value)); // keeps the first value of a name
    }
    return result;
}

std::string SerializeMimeEssence(const MimeType& mime)
{
    if (!mime.IsDefined())
        return {};
    return mime.type + "/" + mime.subtype;
}

std::string GetMimeParameter(const MimeType& mime, std::string_view name)
{
    const auto it = mime.parameters.find(std::string(name));
    return it == mime.parameters.end() ? std::string() : it->second;
}
