#include "Foundation/Xml/XPathDescendantSteps.h"

#include "Foundation/Xml/XmlErrorCapture.h"

#include <array>
#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>

namespace
{

constexpr size_t npos = std::string::npos;

bool IsNameStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsNameChar(char c)
{
    return IsNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Past the end of the string literal that opens at `at`; npos when it never
// closes.
size_t LiteralEnd(std::string_view text, size_t at)
{
    const size_t close = text.find(text[at], at + 1);
    return close == npos ? npos : close + 1;
}

// Past the end of the group ("[...]" or "(...)") that opens at `at`, with
// the groups and literals inside it; npos when it never closes.
size_t GroupEnd(std::string_view text, size_t at)
{
    int depth = 0;
    for (size_t i = at; i < text.size();)
    {
        const char c = text[i];
        if (c == '\'' || c == '"')
        {
            i = LiteralEnd(text, i);
            if (i == npos)
                return npos;
            continue;
        }
        if (c == '[' || c == '(')
            ++depth;
        else if ((c == ']' || c == ')') && --depth == 0)
            return i + 1;
        ++i;
    }
    return npos;
}

// Past the end of the name test or node type test at `at` ("a", "h:a",
// "*", "h:*", "text()", "node()", "comment()"); npos for anything else (an
// axis, "@", ".", a function call).
size_t NameTestEnd(std::string_view text, size_t at)
{
    const size_t size = text.size();
    if (at >= size)
        return npos;
    if (text[at] == '*')
        return at + 1;
    if (!IsNameStart(text[at]))
        return npos;
    size_t end = at;
    while (end < size && IsNameChar(text[end]))
        ++end;
    if (end < size && text[end] == ':')
    {
        if (end + 1 < size && text[end + 1] == '*')
            return end + 2;
        if (end + 1 >= size || !IsNameStart(text[end + 1]))
            return npos; // "::" (an axis) or a stray colon
        ++end;
        while (end < size && IsNameChar(text[end]))
            ++end;
    }
    size_t next = end;
    while (next < size && IsSpace(text[next]))
        ++next;
    if (next < size && text[next] == '(')
    {
        const std::string_view name = text.substr(at, end - at);
        if (next != end || (name != "text" && name != "node" && name != "comment"))
            return npos;
        return end + 1 < size && text[end + 1] == ')' ? end + 2 : npos;
    }
    if (next < size && text[next] == ':')
        return npos; // "name ::"
    return end;
}

// The predicate's text with each string literal emptied; none when a
// literal never closes.
std::optional<std::string> WithoutLiterals(std::string_view predicate)
{
    std::string text;
    for (size_t i = 0; i < predicate.size();)
    {
        if (predicate[i] == '\'' || predicate[i] == '"')
        {
            const size_t end = LiteralEnd(predicate, i);
            if (end == npos)
                return std::nullopt;
            text += "''";
            i = end;
            continue;
        }
        text += predicate[i++];
    }
    return text;
}

// The name of each function the text calls.
template <class Each> void ForEachCall(std::string_view text, Each each)
{
    for (size_t i = 0; i < text.size();)
    {
        if (!IsNameStart(text[i]) || (i > 0 && IsNameChar(text[i - 1])))
        {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && (IsNameChar(text[end]) || text[end] == ':'))
            ++end;
        size_t next = end;
        while (next < text.size() && IsSpace(text[next]))
            ++next;
        if (next < text.size() && text[next] == '(')
            each(text.substr(i, end - i));
        i = end;
    }
}

// The predicate's top level: the groups in it left as "[]" and "()".
std::string TopLevel(std::string_view text)
{
    std::string top;
    int depth = 0;
    for (const char c : text)
    {
        if (c == '(' || c == '[')
        {
            if (depth++ == 0)
                top += c;
        }
        else if (c == ')' || c == ']')
        {
            if (--depth == 0)
                top += c;
        }
        else if (depth == 0)
            top += c;
    }
    return top;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Whether the top level has "or" or "and" in the place of an operator: a
// word after an operand (XPath 1.0, section 3.7).
bool HasLogicalOperator(std::string_view top)
{
    for (size_t i = 0; i < top.size(); ++i)
    {
        if (!IsNameStart(top[i]) || (i > 0 && (IsNameChar(top[i - 1]) || top[i - 1] == ':')))
            continue;
        size_t end = i;
        while (end < top.size() && IsNameChar(top[end]))
            ++end;
        const std::string_view word = top.substr(i, end - i);
        if ((word == "or" || word == "and") && (end == top.size() || !IsNameChar(top[end])))
        {
            size_t before = i;
            while (before > 0 && IsSpace(top[before - 1]))
                --before;
            if (before > 0 && before < i &&
                (IsNameChar(top[before - 1]) || std::strchr(")]'*", top[before - 1]) != nullptr))
                return true;
        }
        i = end;
    }
    return false;
}

// The functions (and node type tests) whose value is not a number.
constexpr std::array<std::string_view, 21> kNotNumbers = {"not",
                                                          "contains",
                                                          "starts-with",
                                                          "boolean",
                                                          "true",
                                                          "false",
                                                          "lang",
                                                          "string",
                                                          "concat",
                                                          "substring",
                                                          "substring-before",
                                                          "substring-after",
                                                          "translate",
                                                          "normalize-space",
                                                          "name",
                                                          "local-name",
                                                          "namespace-uri",
                                                          "id",
                                                          "text",
                                                          "node",
                                                          "comment"};

bool IsNotNumberCall(std::string_view name)
{
    for (const std::string_view notNumber : kNotNumbers)
        if (name == notNumber)
            return true;
    return false;
}

// Whether the top level is nothing but a location path, or a union of
// them: names, "@", "/", ".", ":", "*" as a name test, "|" with the spaces
// around it, predicates, and calls of functions that give no number (the
// whole predicate "not(@a)" among them).
bool IsPathOnly(std::string_view top)
{
    bool inName = false;
    char previous = 0; // the last character that is not a space
    for (size_t i = 0; i < top.size(); ++i)
    {
        const char c = top[i];
        if (IsSpace(c))
        {
            size_t next = i;
            while (next < top.size() && IsSpace(top[next]))
                ++next;
            if (previous != '|' && (next >= top.size() || top[next] != '|'))
                return false;
            inName = false;
            i = next - 1;
            continue;
        }
        if (IsNameStart(c) || (inName && IsNameChar(c)))
            inName = true;
        else
        {
            const bool afterName = inName;
            inName = false;
            if (c == '(')
            {
                // A parenthesised expression or a call of another function
                // (a prefixed one included) may be a number.
                size_t name = i;
                while (name > 0 && (IsNameChar(top[name - 1]) || top[name - 1] == ':'))
                    --name;
                if (!afterName || !IsNotNumberCall(top.substr(name, i - name)))
                    return false;
            }
            else if (c == '.')
            {
                if (i + 1 < top.size() && std::isdigit(static_cast<unsigned char>(top[i + 1])))
                    return false; // a number
            }
            else if (c == '*')
            {
                if (previous != 0 && std::strchr("/@:|", previous) == nullptr)
                    return false; // a product
            }
            else if (std::strchr("@/:|()[]", c) == nullptr)
                return false;
        }
        previous = c;
    }
    return true;
}

// Whether a predicate selects the same nodes whatever the position and size
// of its context (XPath 1.0, section 2.4): it calls neither position() nor
// last(), uses no variable, and its value is a boolean, a string or a
// node-set, never a number.
bool IsNonPositional(std::string_view predicate)
{
    const std::optional<std::string> text = WithoutLiterals(predicate);
    if (!text || text->find('$') != npos)
        return false;
    bool asksPosition = false;
    ForEachCall(*text, [&asksPosition](std::string_view name)
                { asksPosition |= name == "position" || name == "last"; });
    if (asksPosition)
        return false;
    const std::string top = TopLevel(*text);
    // A comparison or a logical operator at the top makes a boolean.
    if (top.find_first_of("=<>") != npos || HasLogicalOperator(top))
        return true;
    return IsPathOnly(Trimmed(top));
}

} // namespace

std::string RewriteDescendantSteps(const std::string& xpath)
{
    std::string out;
    out.reserve(xpath.size() + 32);
    for (size_t i = 0; i < xpath.size();)
    {
        const char c = xpath[i];
        if (c == '\'' || c == '"')
        {
            const size_t end = LiteralEnd(xpath, i);
            if (end == npos)
                return xpath;
            out.append(xpath, i, end - i);
            i = end;
            continue;
        }
        if (c == '/' && i + 1 < xpath.size() && xpath[i + 1] == '/')
        {
            // "//" then a name test with at least one predicate, all of them
            // free of position tests. Spaces may stand before each predicate
            // (XPath 1.0, section 3.7: whitespace between tokens).
            const size_t step = i + 2;
            const size_t testEnd = NameTestEnd(xpath, step);
            bool rewrite = false;
            if (testEnd != npos)
            {
                size_t at = testEnd;
                while (true)
                {
                    while (at < xpath.size() && IsSpace(xpath[at]))
                        ++at;
                    if (at >= xpath.size() || xpath[at] != '[')
                        break;
                    const size_t end = GroupEnd(xpath, at);
                    if (end == npos || !IsNonPositional(std::string_view(xpath).substr(at + 1, end - at - 2)))
                    {
                        rewrite = false;
                        break;
                    }
                    rewrite = true;
                    at = end;
                }
            }
            // The step itself, predicates included, is copied on as it is:
            // the predicates may hold steps of their own to rewrite.
            out += rewrite ? "/descendant::" : "//";
            i = step;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

namespace
{

// The rewritten text compiled, errors kept quiet; null when the text has
// nothing to rewrite or the rewritten text does not compile.
xmlXPathCompExprPtr CompileRewritten(const std::string& xpath, xmlXPathContextPtr context)
{
    const std::string rewritten = RewriteDescendantSteps(xpath);
    if (rewritten == xpath)
        return nullptr;
    const CXmlErrorCapture quiet;
    return xmlXPathCtxtCompile(context, reinterpret_cast<const xmlChar*>(rewritten.c_str()));
}

} // namespace

xmlXPathCompExprPtr CompileWithDescendantSteps(const std::string& xpath, xmlXPathContextPtr context)
{
    if (xmlXPathCompExprPtr compiled = CompileRewritten(xpath, context))
        return compiled;
    return xmlXPathCtxtCompile(context, reinterpret_cast<const xmlChar*>(xpath.c_str()));
}

xmlXPathObjectPtr EvalWithDescendantSteps(const std::string& xpath, xmlXPathContextPtr context)
{
    if (xmlXPathCompExprPtr compiled = context ? CompileRewritten(xpath, context) : nullptr)
    {
        // As an evaluation from the text does, it starts at depth nought.
        context->depth = 0;
        xmlXPathObjectPtr result = xmlXPathCompiledEval(compiled, context);
        xmlXPathFreeCompExpr(compiled);
        return result;
    }
    return xmlXPathEval(reinterpret_cast<const xmlChar*>(xpath.c_str()), context);
}
