#include "Checking/CharacterReferences.h"

#include "Foundation/Text/AsciiCase.h"
#include "WebAccess/Url/PercentEncoding.h"

#include <algorithm>

namespace
{

struct CNamedReference
{
    const char* m_name;
    char32_t m_first;
    char32_t m_second;
};

constexpr CNamedReference kNamedReferences[] = {
#include "Checking/HtmlNamedReferences.inc"
};

// The longest name, its ';' included.
constexpr size_t kLongestName = 32;

const CNamedReference* FindNamedReference(std::string_view name)
{
    const auto found = std::lower_bound(std::begin(kNamedReferences), std::end(kNamedReferences), name,
                                        [](const CNamedReference& reference, std::string_view key)
                                        { return std::string_view(reference.m_name) < key; });
    return found != std::end(kNamedReferences) && std::string_view(found->m_name) == name ? found : nullptr;
}

bool IsAsciiAlnum(char c)
{
    return IsAsciiAlpha(static_cast<unsigned char>(c)) || IsAsciiDigit(static_cast<unsigned char>(c));
}

// ASCII white space as HTML's syntax counts it.
bool IsHtmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view prefix)
{
    return at <= text.size() && ::StartsWithNoCase(text.substr(at), prefix);
}

void AppendNumericReference(std::string& out, char32_t point)
{
    out += "&#";
    out += std::to_string(static_cast<unsigned long>(point));
    out += ';';
}

// Elements whose text HTML reads as it stands, up to their end tag.
constexpr std::string_view kRawTextElements[] = {"script", "style", "xmp", "iframe", "noembed", "noframes"};

enum class ReferenceContext
{
    Text,
    AttributeValue,
};

class CReferenceSpeller
{
public:
    CReferenceSpeller(std::string_view page, bool utf8, int firstLineColumn, CColumnMap& columns)
        : m_page(page), m_utf8(utf8), m_column(firstLineColumn), m_columns(columns)
    {
        m_out.reserve(page.size() + page.size() / 16);
    }

    std::string Run()
    {
        while (m_at < m_page.size())
        {
            const size_t next = m_page.find_first_of("<&", m_at);
            CopyTo(next == std::string_view::npos ? m_page.size() : next);
            if (m_at >= m_page.size())
                break;
            if (m_page[m_at] == '&')
                Reference(ReferenceContext::Text);
            else
                Markup();
        }
        return std::move(m_out);
    }

private:
    // Copies the page up to `end`, counting lines and columns.
    void CopyTo(size_t end)
    {
        end = std::min(end, m_page.size());
        for (size_t i = m_at; i < end; ++i)
            Count(m_page[i], i + 1 < m_page.size() ? m_page[i + 1] : '\0');
        m_out.append(m_page.substr(m_at, end - m_at));
        m_at = end;
    }

    void Count(char c, char next)
    {
        if (c == '\n' || (c == '\r' && next != '\n'))
        {
            ++m_line;
            m_column = 0;
        }
        else if (c != '\r' && (!m_utf8 || (static_cast<unsigned char>(c) & 0xC0) != 0x80))
            ++m_column;
    }

    // Puts `with` (ASCII) in place of the next `length` characters (ASCII).
    void Replace(size_t length, std::string_view with)
    {
        m_columns.Add(m_line, m_column, static_cast<int>(with.size()), static_cast<int>(length));
        m_out.append(with);
        m_column += static_cast<int>(with.size());
        m_at += length;
    }

    void LiteralAmpersand() { Replace(1, "&#38;"); }

    // HTML Standard 13.2.5.72 "Character reference state" and 13.2.5.73
    // "Named character reference state"
    // (https://html.spec.whatwg.org/multipage/parsing.html#character-reference-state),
    // at an '&' of text or of an attribute value.
    void Reference(ReferenceContext context)
    {
        const size_t start = m_at + 1;
        if (start >= m_page.size())
        {
            CopyTo(start);
            return;
        }
        const char first = m_page[start];
        // 13.2.5.72 step "U+0023 NUMBER SIGN": a numeric reference, which
        // OpenSP reads alike; "&#" before anything else is text.
        if (first == '#')
        {
            const char after = start + 1 < m_page.size() ? m_page[start + 1] : '\0';
            const char afterX = start + 2 < m_page.size() ? m_page[start + 2] : '\0';
            if (IsAsciiDigit(static_cast<unsigned char>(after)) ||
                ((after == 'x' || after == 'X') && IsAsciiHexDigit(static_cast<unsigned char>(afterX))))
                CopyTo(start + 1);
            else
                LiteralAmpersand();
            return;
        }
        // "Anything else": the '&' is text; OpenSP reads it alike unless a
        // name starts after it.
        if (!IsAsciiAlnum(first))
        {
            CopyTo(start);
            return;
        }
        // 13.2.5.73: the longest name of the table the text starts with.
        size_t run = 0;
        while (start + run < m_page.size() && run < kLongestName && IsAsciiAlnum(m_page[start + run]))
            ++run;
        const CNamedReference* found = nullptr;
        size_t length = 0;
        if (start + run < m_page.size() && m_page[start + run] == ';' && run < kLongestName)
        {
            found = FindNamedReference(m_page.substr(start, run + 1));
            length = run + 1;
        }
        for (size_t l = run; !found && l > 0; --l)
        {
            found = FindNamedReference(m_page.substr(start, l));
            length = l;
        }
        if (!found)
        {
            // 13.2.5.74 "Ambiguous ampersand state": the text stays as it is.
            if (IsAsciiAlpha(static_cast<unsigned char>(first)))
                LiteralAmpersand();
            else
                CopyTo(start);
            return;
        }
        // "If the character reference was consumed as part of an
        // attribute, and the last character matched is not a ';', and the
        // next input character is either a '=' or an ASCII alphanumeric":
        // the characters are the attribute's own text.
        const char after = start + length < m_page.size() ? m_page[start + length] : '\0';
        if (context == ReferenceContext::AttributeValue && m_page[start + length - 1] != ';' &&
            (after == '=' || IsAsciiAlnum(after)))
        {
            LiteralAmpersand();
            return;
        }
        std::string numeric;
        AppendNumericReference(numeric, found->m_first);
        if (found->m_second != 0)
            AppendNumericReference(numeric, found->m_second);
        Replace(length + 1, numeric);
    }

    void Markup()
    {
        const size_t at = m_at;
        if (m_page.compare(at, 4, "<!--") == 0)
        {
            const size_t end = m_page.find("-->", at + 4);
            CopyTo(end == std::string_view::npos ? m_page.size() : end + 3);
        }
        else if (m_page.compare(at, 2, "<!") == 0 || m_page.compare(at, 2, "<?") == 0 ||
                 m_page.compare(at, 2, "</") == 0)
        {
            const size_t end = m_page.find('>', at + 2);
            CopyTo(end == std::string_view::npos ? m_page.size() : end + 1);
        }
        else if (at + 1 < m_page.size() && IsAsciiAlpha(static_cast<unsigned char>(m_page[at + 1])))
            StartTag();
        else
            CopyTo(at + 1);
    }

    void SkipSpaceAndSlashes()
    {
        size_t end = m_at;
        while (end < m_page.size() && (IsHtmlSpace(m_page[end]) || m_page[end] == '/'))
            ++end;
        CopyTo(end);
    }

    void SkipSpace()
    {
        size_t end = m_at;
        while (end < m_page.size() && IsHtmlSpace(m_page[end]))
            ++end;
        CopyTo(end);
    }

    void StartTag()
    {
        size_t end = m_at + 1;
        while (end < m_page.size() && !IsHtmlSpace(m_page[end]) && m_page[end] != '/' && m_page[end] != '>')
            ++end;
        std::string name;
        for (size_t i = m_at + 1; i < end && name.size() <= 8; ++i)
            name += LowerAscii(m_page[i]);
        CopyTo(end);
        while (m_at < m_page.size())
        {
            SkipSpaceAndSlashes();
            if (m_at >= m_page.size())
                return;
            if (m_page[m_at] == '>')
            {
                CopyTo(m_at + 1);
                if (std::find(std::begin(kRawTextElements), std::end(kRawTextElements), name) !=
                    std::end(kRawTextElements))
                    RawText(name);
                return;
            }
            Attribute();
        }
    }

    void Attribute()
    {
        // The name: at least one character, so that a stray '=' moves on.
        size_t end = m_at + 1;
        while (end < m_page.size() && !IsHtmlSpace(m_page[end]) && m_page[end] != '/' && m_page[end] != '>' &&
               m_page[end] != '=')
            ++end;
        CopyTo(end);
        SkipSpace();
        if (m_at >= m_page.size() || m_page[m_at] != '=')
            return;
        CopyTo(m_at + 1);
        SkipSpace();
        if (m_at >= m_page.size())
            return;
        const char quote = m_page[m_at];
        if (quote == '"' || quote == '\'')
        {
            CopyTo(m_at + 1);
            AttributeValue([quote](char c) { return c == quote; });
            CopyTo(m_at + 1);
        }
        else
            AttributeValue([](char c) { return IsHtmlSpace(c) || c == '>'; });
    }

    template <typename Ends> void AttributeValue(Ends ends)
    {
        while (m_at < m_page.size() && !ends(m_page[m_at]))
        {
            size_t end = m_at;
            while (end < m_page.size() && !ends(m_page[end]) && m_page[end] != '&')
                ++end;
            CopyTo(end);
            if (m_at < m_page.size() && m_page[m_at] == '&')
                Reference(ReferenceContext::AttributeValue);
        }
    }

    // The text of a script, style or other raw-text element, up to its end
    // tag: HTML reads every '&' there as itself.
    void RawText(const std::string& name)
    {
        const std::string endTag = "</" + name;
        while (m_at < m_page.size())
        {
            const size_t next = m_page.find_first_of("<&", m_at);
            CopyTo(next == std::string_view::npos ? m_page.size() : next);
            if (m_at >= m_page.size())
                return;
            if (m_page[m_at] == '<')
            {
                if (StartsWithNoCase(m_page, m_at, endTag))
                {
                    const size_t after = m_at + endTag.size();
                    if (after >= m_page.size() || IsHtmlSpace(m_page[after]) || m_page[after] == '/' ||
                        m_page[after] == '>')
                        return;
                }
                CopyTo(m_at + 1);
            }
            else if (m_at + 1 < m_page.size() &&
                     (IsAsciiAlpha(static_cast<unsigned char>(m_page[m_at + 1])) || m_page[m_at + 1] == '#'))
                LiteralAmpersand();
            else
                CopyTo(m_at + 1);
        }
    }

    std::string_view m_page;
    const bool m_utf8;
    size_t m_at = 0;
    int m_line = 1;
    int m_column;
    CColumnMap& m_columns;
    std::string m_out;
};

// White space and comments before the document type.
size_t SkipSpaceAndComments(std::string_view page, size_t at)
{
    for (;;)
    {
        while (at < page.size() && IsHtmlSpace(page[at]))
            ++at;
        if (page.compare(at, 4, "<!--") != 0)
            return at;
        const size_t end = page.find("-->", at + 4);
        if (end == std::string_view::npos)
            return page.size();
        at = end + 3;
    }
}

} // namespace

// HTML Standard 13.1.1 "The DOCTYPE"
// (https://html.spec.whatwg.org/multipage/syntax.html#the-doctype).
bool HasHtmlDocType(std::string_view page)
{
    size_t at = page.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    at = SkipSpaceAndComments(page, at);
    // 1. "A string that is an ASCII case-insensitive match for the string
    //    "<!DOCTYPE"." 2. One or more ASCII whitespace.
    if (!StartsWithNoCase(page, at, "<!doctype"))
        return false;
    at += 9;
    const size_t spaceStart = at;
    while (at < page.size() && IsHtmlSpace(page[at]))
        ++at;
    // 3. "A string that is an ASCII case-insensitive match for the string
    //    "html"."
    if (at == spaceStart || !StartsWithNoCase(page, at, "html"))
        return false;
    at += 4;
    const size_t afterName = at;
    while (at < page.size() && IsHtmlSpace(page[at]))
        ++at;
    // 4. Optionally, a DOCTYPE legacy string: "SYSTEM", white space, and
    //    "about:legacy-compat" in either kind of quotes.
    if (at > afterName && StartsWithNoCase(page, at, "system"))
    {
        at += 6;
        const size_t keywordEnd = at;
        while (at < page.size() && IsHtmlSpace(page[at]))
            ++at;
        if (at == keywordEnd || at >= page.size() || (page[at] != '"' && page[at] != '\''))
            return false;
        const char quote = page[at];
        if (!StartsWithNoCase(page, at + 1, "about:legacy-compat") || page.size() <= at + 20 ||
            page[at + 20] != quote)
            return false;
        at += 21;
        while (at < page.size() && IsHtmlSpace(page[at]))
            ++at;
    }
    // 5. Zero or more ASCII whitespace. 6. A ">".
    return at < page.size() && page[at] == '>';
}

std::string SpellOutCharacterReferences(std::string_view page, bool utf8, int firstLineColumn,
                                        CColumnMap& columns)
{
    return CReferenceSpeller(page, utf8, firstLineColumn, columns).Run();
}
