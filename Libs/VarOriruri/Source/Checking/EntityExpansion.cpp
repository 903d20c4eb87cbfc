/*
 * Estimates how much text a page's own entities could produce, without parsing the page. The
 * content is first searched for a short-reference map, which settles the answer at once, then
 * scanned for entity declarations, and then scanned again for references, each counted at its
 * entity's full size. Sizes are worked out on demand by two methods that call each other, one
 * summing the references in a text and one sizing a single entity. Sums saturate at the largest
 * 64-bit value, which stands for "no bound".
 */
#include "Checking/EntityExpansion.h"

#include <limits>
#include <map>
#include <set>
#include <string>

namespace
{

constexpr uint64_t kUnbounded = std::numeric_limits<uint64_t>::max();

uint64_t Add(uint64_t a, uint64_t b)
{
    // Compares before adding, because the plain sum would wrap round to a small number and make a
    // huge expansion look harmless.
    return a > kUnbounded - b ? kUnbounded : a + b;
}

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Whether the text at the position starts with the word, ignoring ASCII case.
bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word)
{
    // The position must not lie past the end of the text, or this unsigned subtraction wraps. The
    // word has to be given in upper case, since only the text's letters are raised.
    if (text.size() - at < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
    {
        char c = text[at + i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != word[i])
            return false;
    }
    return true;
}

size_t SkipSpace(std::string_view text, size_t at)
{
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    return at;
}

size_t NameEnd(std::string_view text, size_t at)
{
    while (at < text.size() && IsNameChar(text[at]))
        ++at;
    return at;
}

// Entity name (parameter entities with a leading "%") to its literal value.
using Declarations = std::map<std::string, std::string, std::less<>>;

Declarations ReadDeclarations(std::string_view content)
{
    Declarations out;
    for (size_t at = 0; (at = content.find("<!", at)) != std::string_view::npos;)
    {
        // The search resumes right after this "<!" whatever follows, so a malformed declaration
        // costs only itself, and one written inside a comment or a literal is read too.
        at += 2;
        if (!StartsWithNoCase(content, at, "ENTITY"))
            continue;
        size_t pos = SkipSpace(content, at + 6);
        std::string prefix;
        if (pos < content.size() && content[pos] == '%')
        {
            prefix = "%";
            pos = SkipSpace(content, pos + 1);
        }
        // The SGML default entity is named "#DEFAULT".
        const size_t nameStart = pos;
        if (pos < content.size() && content[pos] == '#')
            ++pos;
        const size_t nameEnd = NameEnd(content, pos);
        if (nameEnd == nameStart)
            continue;
        std::string name = prefix + std::string(content.substr(nameStart, nameEnd - nameStart));
        pos = SkipSpace(content, nameEnd);
        // A declared data type comes before the literal.
        for (const char* keyword : {"CDATA", "SDATA", "PI", "STARTTAG", "ENDTAG", "MS", "MD"})
            if (StartsWithNoCase(content, pos, keyword))
            {
                pos = SkipSpace(content, pos + std::string_view(keyword).size());
                break;
            }
        // An external entity has SYSTEM or PUBLIC here instead of a quote, so it is left out and
        // its text is not counted.
        if (pos >= content.size() || (content[pos] != '"' && content[pos] != '\''))
            continue;
        const size_t close = content.find(content[pos], pos + 1);
        if (close == std::string_view::npos)
            continue;
        // emplace keeps the first declaration of a name, which is the binding one in SGML and XML.
        out.emplace(std::move(name), std::string(content.substr(pos + 1, close - pos - 1)));
    }
    return out;
}

// Sizes entities by recursion. With a declared as "xx" and b as "&a;&a;", a has size 2 and b has 6
// + 2 + 2 = 10, because the literal's own length counts with the reference text still in it.
class CExpansion
{
public:
    explicit CExpansion(const Declarations& declarations) : m_declarations(declarations) {}

    // The references in the text, each counted at its entity's size.
    uint64_t OfReferences(std::string_view text)
    {
        uint64_t total = 0;
        for (size_t at = 0; at < text.size(); ++at)
        {
            const char c = text[at];
            // Character references such as "&#38;" name no entity and are passed over.
            if ((c != '&' && c != '%') || at + 1 >= text.size() || text[at + 1] == '#')
                continue;
            const size_t end = NameEnd(text, at + 1);
            if (end == at + 1)
                continue;
            const std::string name = (c == '%' ? "%" : "") + std::string(text.substr(at + 1, end - at - 1));
            total = Add(total, Size(name, c == '&'));
            if (total == kUnbounded)
                return total;
        }
        return total;
    }

private:
    // The characters of the entity's value with its own references expanded.
    uint64_t Size(const std::string& name, bool general)
    {
        auto found = m_declarations.find(name);
        // An undeclared general entity falls back on the default entity if the page declares one;
        // a parameter entity never does.
        if (found == m_declarations.end() && general)
            found = m_declarations.find("#DEFAULT");
        if (found == m_declarations.end())
            return 0;
        if (const auto known = m_sizes.find(found->first); known != m_sizes.end())
            return known->second;
        // Meeting an entity again while it is still being sized means that it refers to itself,
        // directly or through others.
        if (!m_open.insert(found->first).second)
            return kUnbounded;
        const uint64_t size = Add(found->second.size(), OfReferences(found->second));
        m_open.erase(found->first);
        m_sizes.emplace(found->first, size);
        return size;
    }

    const Declarations& m_declarations;
    // Finished sizes by name. Without them, entities that nest would be walked once per reference,
    // and the estimate would take as long as the expansion it guards against.
    std::map<std::string, uint64_t> m_sizes;
    std::set<std::string> m_open;
};

bool HasShortReferenceMap(std::string_view content)
{
    for (size_t at = 0; (at = content.find("<!", at)) != std::string_view::npos;)
    {
        at += 2;
        if (StartsWithNoCase(content, at, "SHORTREF"))
            return true;
    }
    return false;
}

} // namespace

uint64_t EstimateEntityExpansion(std::string_view content)
{
    // Has to come before the empty-declarations exit, which would otherwise answer 0 for a page
    // with a map but no readable entity.
    if (HasShortReferenceMap(content))
        return kUnbounded;
    const Declarations declarations = ReadDeclarations(content);
    if (declarations.empty())
        return 0;
    CExpansion expansion(declarations);
    return expansion.OfReferences(content);
}
