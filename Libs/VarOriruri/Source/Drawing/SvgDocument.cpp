#include "Drawing/SvgDocument.h"

#include "Foundation/Error.h"
#include "Foundation/Files/ReplacingFile.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace
{
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// libxml2 indents two spaces a level, at most 60.
constexpr size_t kMostIndentLevels = 30;

constexpr std::string_view kIndentSpaces = "                                                            ";
static_assert(kIndentSpaces.size() == 2 * kMostIndentLevels);

std::string_view Indent(size_t level)
{
    return kIndentSpaces.substr(0, 2 * std::min(level, kMostIndentLevels));
}

void AppendHexCharRef(std::string& out, uint32_t value)
{
    constexpr char kDigits[] = "0123456789ABCDEF";
    char digits[8];
    size_t count = 0;
    do
    {
        digits[count++] = kDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    out += "&#x";
    while (count > 0)
        out += digits[--count];
    out += ';';
}

// The bytes an attribute value keeps as they stand in both texts: ASCII
// but for the markup characters and the white space libxml2 refers to.
constexpr std::array<bool, 256> kPlainInAttribute = []
{
    std::array<bool, 256> plain{};
    for (size_t c = 0; c < 0x80; ++c)
        plain[c] = c != '<' && c != '>' && c != '&' && c != '"' && c != '\n' && c != '\r' && c != '\t';
    return plain;
}();

bool IsSpecialInText(char c)
{
    return c == '<' || c == '>' || c == '&' || c == '\r';
}

// An attribute value as libxml2 writes it. In the indented text (a document
// without a declared encoding) every character past ASCII becomes a
// character reference, as there; the file, written as UTF-8, keeps them.
// Returns whether the value holds any character past ASCII, that is whether
// the two texts write it differently.
bool AppendAttributeValue(std::string& out, std::string_view value, bool charRefs)
{
    bool pastAscii = false;
    for (size_t i = 0; i < value.size();)
    {
        // Most of a value is copied as it stands.
        size_t plain = i;
        while (plain < value.size() && kPlainInAttribute[static_cast<unsigned char>(value[plain])])
            ++plain;
        out.append(value, i, plain - i);
        if ((i = plain) == value.size())
            break;
        const auto c = static_cast<unsigned char>(value[i]);
        switch (c)
        {
        case '<':
            out += "&lt;";
            ++i;
            continue;
        case '>':
            out += "&gt;";
            ++i;
            continue;
        case '&':
            out += "&amp;";
            ++i;
            continue;
        case '"':
            out += "&quot;";
            ++i;
            continue;
        case '\n':
            out += "&#10;";
            ++i;
            continue;
        case '\r':
            out += "&#13;";
            ++i;
            continue;
        case '\t':
            out += "&#9;";
            ++i;
            continue;
        default:
            break;
        }
        // Past ASCII from here.
        pastAscii = true;
        if (!charRefs)
        {
            // The file's text keeps the bytes as they stand.
            size_t run = i;
            while (run < value.size() && static_cast<unsigned char>(value[run]) >= 0x80)
                ++run;
            out.append(value, i, run - i);
            i = run;
            continue;
        }
        // A lead byte at the very end is copied.
        if (i + 1 >= value.size())
        {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The sequence's value from its lead byte's length, as libxml2
        // reads it; a byte that starts none is referred to by itself.
        const size_t length = c < 0xC0 ? 0 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF8 ? 4 : 0;
        if (length == 0 || i + length > value.size())
        {
            AppendHexCharRef(out, c);
            ++i;
            continue;
        }
        uint32_t code = c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(value[i + k]) & 0x3F);
        AppendHexCharRef(out, code);
        i += length;
    }
    return pastAscii;
}

// Element content as libxml2 writes it, either way.
void AppendText(std::string& out, std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        size_t plain = i;
        while (plain < text.size() && !IsSpecialInText(text[plain]))
            ++plain;
        out.append(text, i, plain - i);
        if ((i = plain) == text.size())
            break;
        const char c = text[i];
        switch (c)
        {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        default: // '\r'
            out += "&#13;";
            break;
        }
    }
}

// "<name" with the namespace declarations and attributes, without the end
// of the tag. Returns whether a value holds a character past ASCII.
bool AppendStartTag(std::string& out, const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& namespaces,
                    const std::vector<std::pair<std::string, std::string>>& attributes, bool charRefs)
{
    bool pastAscii = false;
    out += '<';
    out += name;
    for (const auto& [prefix, address] : namespaces)
    {
        out += prefix.empty() ? " xmlns" : " xmlns:";
        out += prefix;
        out += "=\"";
        pastAscii |= AppendAttributeValue(out, address, charRefs);
        out += '"';
    }
    for (const auto& [attribute, value] : attributes)
    {
        out += ' ';
        out += attribute;
        out += "=\"";
        pastAscii |= AppendAttributeValue(out, value, charRefs);
        out += '"';
    }
    return pastAscii;
}
} // namespace

void CSvgDocument::NewDoc()
{
    Close();
    m_open = true;
}

void CSvgDocument::Close()
{
    m_open = false;
    m_hasRoot = false;
    m_stack.clear();
    m_indented.Clear();
    m_plain.Clear();
    std::string().swap(m_scratch);
}

void CSvgDocument::AppendToBoth(std::string_view text)
{
    m_indented.Append(text);
    m_plain.Append(text);
}

void CSvgDocument::AppendStartTags(const Element& element)
{
    // Both texts write a tag alike unless a value goes past ASCII; most
    // of a map's values (addresses, numbers, images as data) do not.
    m_scratch.clear();
    if (!AppendStartTag(m_scratch, element.name, element.namespaces, element.attributes, false))
    {
        AppendToBoth(m_scratch);
        return;
    }
    m_plain.Append(m_scratch);
    m_scratch.clear();
    AppendStartTag(m_scratch, element.name, element.namespaces, element.attributes, true);
    m_indented.Append(m_scratch);
}

void CSvgDocument::StartPending(bool forText)
{
    if (m_stack.empty())
        return;
    Element& element = m_stack.back();
    if (element.started)
        return;
    element.started = true;
    // libxml2 indents an element's content only when none of it is text.
    element.indented = !forText;
    AppendStartTags(element);
    m_indented.Append(element.indented ? ">\n" : ">");
    m_plain.Append('>');
    element.namespaces.clear();
    element.attributes.clear();
}

void CSvgDocument::OpenElement(std::string_view name,
                               const std::vector<std::pair<std::string, std::string>>& namespaces)
{
    if (!m_open || (m_hasRoot && m_stack.empty()))
        return;
    if (!m_stack.empty())
    {
        StartPending(false);
        if (m_stack.back().indented)
            m_indented.Append(Indent(m_stack.size()));
    }
    Element element;
    element.name = std::string(name);
    element.namespaces = namespaces;
    m_stack.push_back(std::move(element));
    m_hasRoot = true;
}

void CSvgDocument::SetAttribute(std::string_view name, std::string_view value)
{
    if (m_stack.empty() || m_stack.back().started)
        return;
    auto& attributes = m_stack.back().attributes;
    const auto same = std::find_if(attributes.begin(), attributes.end(),
                                   [&](const auto& attribute) { return attribute.first == name; });
    if (same != attributes.end())
        same->second = std::string(value);
    else
        attributes.emplace_back(std::string(name), std::string(value));
}

void CSvgDocument::AddText(std::string_view text)
{
    if (m_stack.empty() || text.empty())
        return;
    StartPending(true);
    // Text is written alike in both.
    m_scratch.clear();
    AppendText(m_scratch, text);
    AppendToBoth(m_scratch);
}

void CSvgDocument::AppendEnd(std::string& out, const Element& element, size_t level, bool indentedText)
{
    if (!element.started)
    {
        AppendStartTag(out, element.name, element.namespaces, element.attributes, indentedText);
        out += "/>";
        return;
    }
    if (indentedText && element.indented)
        out += Indent(level);
    out += "</";
    out += element.name;
    out += '>';
}

void CSvgDocument::CloseElement()
{
    // The root stays open: a later drawing goes inside it.
    if (m_stack.size() < 2)
        return;
    const size_t level = m_stack.size() - 1;
    const Element& element = m_stack[level];
    if (element.started)
    {
        m_scratch.clear();
        AppendEnd(m_scratch, element, level, true);
        m_indented.Append(m_scratch);
        m_scratch.clear();
        AppendEnd(m_scratch, element, level, false);
        m_plain.Append(m_scratch);
    }
    else
    {
        // An element without content: its whole tag, closed as "/>".
        AppendStartTags(element);
        AppendToBoth("/>");
    }
    m_stack.pop_back();
    if (m_stack.back().indented)
        m_indented.Append('\n');
}

std::string CSvgDocument::Closing(bool indented) const
{
    std::string out;
    for (size_t level = m_stack.size(); level-- > 0;)
    {
        AppendEnd(out, m_stack[level], level, indented);
        if (indented && level > 0 && m_stack[level - 1].indented)
            out += '\n';
    }
    return out;
}

void CSvgDocument::GetXml(utfstring& xml) const
{
    if (!m_open || !m_hasRoot)
        return;
    const std::string closing = Closing(true);
    xml.clear();
    xml.reserve(m_indented.Size() + closing.size());
    m_indented.AppendTo(xml);
    xml += closing;
}

void CSvgDocument::SaveDoc(const OsString& path) const
{
    int error = m_open ? 0 : EINVAL;
    CReplacingFile file;
    if (error == 0)
        error = file.Create(path);
    if (error == 0)
        error = file.Write(kDeclaration.data(), kDeclaration.size());
    if (error == 0 && m_hasRoot)
    {
        const std::string closing = Closing(false) + "\n";
        for (const std::string& block : m_plain.Blocks())
            if (error == 0)
                error = file.Write(block.data(), block.size());
        if (error == 0)
            error = file.Write(closing.data(), closing.size());
    }
    if (error == 0)
        error = file.Commit();
    if (error != 0)
        throw new CWriteError(path, error, __FILE__, __LINE__);
}
