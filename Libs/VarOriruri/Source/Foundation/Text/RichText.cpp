/*
 * Converts the small markup to HTML in one pass over text that has already been XML-escaped. A
 * stack of open spans decides whether a marker opens, closes or is plain text, and only the
 * innermost span is consulted. The stack also shows at the end whether every span was closed,
 * which decides between the converted and the merely escaped text.
 */
#include "Foundation/Text/RichText.h"

#include "Foundation/Text/Escaping.h"

#include <cstring>
#include <vector>

namespace
{

enum class Span
{
    Plain,
    Code,
    Emphasis,
    Strong,
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The colour text that begins at text[at] with "rgb(": up to and including
// the first ")" that does not directly follow "(", within the code span.
// Empty when the value is not closed before the span ends.
std::string ColourAt(const utfstring& text, size_t at)
{
    // The search starts after the four characters of "rgb(". For "rgb(1,2,3)" at 0 the bracket is
    // found at 9 and ten characters are returned.
    for (size_t i = at + 4; i < text.size() && text[i] != '`'; ++i)
        if (text[i] == ')' && text[i - 1] != '(')
            return text.substr(at, i + 1 - at);
    return {};
}

} // namespace

utfstring RichTextToHtml(const char* text, int flags)
{
    // Escaping comes first so that the tags added below stay intact. It also turns quotes into
    // references, so a colour cannot end the quoted fill attribute.
    const utfstring escaped = EscapeXml(text, 1);
    utfstring result;
    result.reserve(escaped.size() + escaped.size() / 4);
    // Plain stays at the bottom: only a matching inner span is popped, so back() always has an
    // element.
    std::vector<Span> spans{Span::Plain};
    const auto inside = [&spans](Span span) { return spans.back() == span; };
    const auto at = [&escaped](size_t i) { return i < escaped.size() ? escaped[i] : '\0'; };

    for (size_t i = 0; i < escaped.size();)
    {
        const char c = escaped[i];
        if (c == '\n')
        {
            // Looks at pairs, so three line feeds in a row give the breaks twice.
            if (at(i + 1) == '\n' && (flags & kRichTextParagraphs))
                result += "<br/><br/>";
            result += '\n';
            ++i;
        }
        else if (c == '*' && inside(Span::Code))
        {
            result += '*';
            ++i;
        }
        else if (c == '*' && at(i + 1) == '*')
        {
            // In "**a *b**" the innermost span at the last marker is the emphasis, so the marker
            // opens another strong span instead of closing the first.
            if (inside(Span::Strong))
            {
                result += "</strong>";
                spans.pop_back();
                i += 2;
            }
            else if (IsBlank(at(i + 2)))
            {
                // Only one star is consumed; the second is judged on the next turn as a single
                // star.
                result += '*';
                ++i;
            }
            else
            {
                result += "<strong>";
                spans.push_back(Span::Strong);
                i += 2;
            }
        }
        else if (c == '*')
        {
            if (inside(Span::Emphasis))
            {
                result += "</em>";
                spans.pop_back();
            }
            else if (IsBlank(at(i + 1)))
                result += '*';
            else
            {
                result += "<em>";
                spans.push_back(Span::Emphasis);
            }
            ++i;
        }
        else if (c == '\\')
        {
            if (inside(Span::Code))
            {
                result += '\\';
                ++i;
                continue;
            }
            // The next byte is taken as it is; a trailing backslash vanishes.
            if (i + 1 < escaped.size())
                result += escaped[i + 1];
            // For an escaped "<" the text reads "\&#60;": the "&" is copied here and the rest
            // follows as ordinary characters, so the reference survives.
            i += 2;
        }
        else if (c == '`')
        {
            if (inside(Span::Code))
            {
                result += "</code>";
                spans.pop_back();
            }
            else
            {
                result += "<code>";
                spans.push_back(Span::Code);
            }
            ++i;
        }
        else
        {
            if (c == 'r' && inside(Span::Code) && escaped.compare(i, 4, "rgb(") == 0)
            {
                if (const std::string colour = ColourAt(escaped, i); !colour.empty())
                    result += " <svg width='0.8em' height='0.8em' viewBox='0 0 10 10'><rect x='0.5' y='0.5' "
                              "width='9' height='9' stroke='#000' stroke-width='0.5' fill='" +
                              colour + "'/></svg> ";
            }
            // The swatch only precedes the value, whose own text is still copied character by
            // character.
            result += c;
            ++i;
        }
    }
    if (spans.size() > 1 && !(flags & kRichTextKeepUnbalanced))
        return escaped;
    return result;
}
