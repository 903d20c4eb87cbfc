/*
 * Converts between XML property list text and PropertyListValue trees. Read loads a bounded part
 * of a file and hands it to Parse, which lets libxml2 build a document, checks its root and walks
 * it with ReadValue. Serialise goes the other way through WriteValue and WriteEscaped. Both
 * directions recurse through arrays and dictionaries, and a failure at any level is passed up
 * until the whole result is nothing, so a caller does not receive half a value.
 */
#include "Schedules/PropertyListFile.h"

#include <glib.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace
{
// The outermost value has depth 0, so depths 0 to 16 are read and 17 is refused. This bounds the
// recursion of ReadValue.
constexpr int kMaximumDepth = 16;

// Lets unique_ptr release the document on the early returns of Parse.
struct XmlDocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

bool IsNamed(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE &&
           xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// The element children of a node; false when anything else but white space sits between them.
bool ElementChildren(const xmlNode* node, std::vector<const xmlNode*>& children)
{
    for (const xmlNode* child = node->children; child; child = child->next)
    {
        if (child->type == XML_ELEMENT_NODE)
            children.push_back(child);
        else if (child->type == XML_TEXT_NODE)
        {
            // libxml2 may keep blank text nodes even when asked to drop them, so white space is
            // accepted here.
            for (const xmlChar* c = child->content; c && *c; ++c)
                if (!g_ascii_isspace(*c))
                    return false;
        }
        else if (child->type != XML_COMMENT_NODE)
            return false;
    }
    return true;
}

// The text of an element holding text only.
std::optional<std::string> TextOf(const xmlNode* node)
{
    std::string text;
    for (const xmlNode* child = node->children; child; child = child->next)
    {
        // Text can come in several pieces, for instance around a CDATA section, and they are
        // joined. A comment, a child element or an unexpanded entity reference inside spoils the
        // whole text; an element without children gives an empty string.
        if (child->type != XML_TEXT_NODE && child->type != XML_CDATA_SECTION_NODE)
            return std::nullopt;
        if (child->content)
            text += reinterpret_cast<const char*>(child->content);
    }
    return text;
}

std::optional<PropertyListValue> ReadValue(const xmlNode* node, int depth)
{
    if (depth > kMaximumDepth)
        return std::nullopt;
    if (IsNamed(node, "string"))
    {
        std::optional<std::string> text = TextOf(node);
        if (!text)
            return std::nullopt;
        return PropertyListValue(std::move(*text));
    }
    if (IsNamed(node, "integer"))
    {
        const std::optional<std::string> text = TextOf(node);
        if (!text || text->empty())
            return std::nullopt;
        // strtoll leaves errno alone on success, so an old error would look like an overflow
        // without this.
        errno = 0;
        char* end = nullptr;
        const long long number = std::strtoll(text->c_str(), &end, 10);
        // strtoll skips leading white space by itself, hence the separate look at the first
        // character. "42" gives 42, while " 42", "42x" and 9223372036854775808, one above the
        // largest value, give nothing.
        if (errno != 0 || *end != '\0' || g_ascii_isspace((*text)[0]))
            return std::nullopt;
        return PropertyListValue(static_cast<int64_t>(number));
    }
    // Strings and integers have returned by now; their text would be refused by ElementChildren.
    std::vector<const xmlNode*> children;
    if (!ElementChildren(node, children))
        return std::nullopt;
    if (IsNamed(node, "array"))
    {
        PropertyListValue::Array array;
        for (const xmlNode* child : children)
        {
            std::optional<PropertyListValue> value = ReadValue(child, depth + 1);
            if (!value)
                return std::nullopt;
            array.push_back(std::move(*value));
        }
        return PropertyListValue(std::move(array));
    }
    if (IsNamed(node, "dict"))
    {
        // Keys and values alternate; an even count also keeps the access to children[i + 1] within
        // the vector.
        if (children.size() % 2 != 0)
            return std::nullopt;
        PropertyListValue::Dictionary dictionary;
        for (size_t i = 0; i < children.size(); i += 2)
        {
            if (!IsNamed(children[i], "key"))
                return std::nullopt;
            std::optional<std::string> key = TextOf(children[i]);
            std::optional<PropertyListValue> value = ReadValue(children[i + 1], depth + 1);
            if (!key || !value)
                return std::nullopt;
            for (const auto& entry : dictionary)
                if (entry.first == *key)
                    return std::nullopt; // a key given twice
            dictionary.emplace_back(std::move(*key), std::move(*value));
        }
        return PropertyListValue(std::move(dictionary));
    }
    return std::nullopt;
}

// XML 1.0 holds tab, line feed, carriage return and no other control character.
bool WriteEscaped(std::string& out, const std::string& text)
{
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return false;
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7f)
            return false;
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        // An XML parser turns a bare carriage return into a line feed, so only a character
        // reference survives being read back.
        case '\r':
            out += "&#13;";
            break;
        default:
            out += c;
        }
    }
    return true;
}

// Appends while it walks, so after a false result the text is left incomplete, and Serialise drops
// it.
bool WriteValue(std::string& out, const PropertyListValue& value, const std::string& indent)
{
    if (const int64_t* const number = value.GetNumber())
    {
        out += indent + "<integer>" + std::to_string(*number) + "</integer>\n";
        return true;
    }
    if (const std::string* const text = value.GetString())
    {
        // No line break or indent goes inside the string tags, because TextOf would read it back
        // as part of the text.
        out += indent + "<string>";
        if (!WriteEscaped(out, *text))
            return false;
        out += "</string>\n";
        return true;
    }
    if (const PropertyListValue::Array* const array = value.GetArray())
    {
        out += indent + "<array>\n";
        for (const PropertyListValue& element : *array)
            if (!WriteValue(out, element, indent + "\t"))
                return false;
        out += indent + "</array>\n";
        return true;
    }
    out += indent + "<dict>\n";
    for (const auto& [key, element] : *value.GetDictionary())
    {
        out += indent + "\t<key>";
        if (!WriteEscaped(out, key))
            return false;
        out += "</key>\n";
        if (!WriteValue(out, element, indent + "\t"))
            return false;
    }
    out += indent + "</dict>\n";
    return true;
}
} // namespace

std::optional<PropertyListValue> PropertyListFile::Parse(const std::string& text)
{
    // The limit also keeps the size within the int that xmlReadMemory takes.
    if (text.size() > kMaximumBytes)
        return std::nullopt;
    // No network, no entity substitution, no DTD loading.
    const std::unique_ptr<xmlDoc, XmlDocFree> doc(
        xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS));
    if (!doc)
        return std::nullopt;
    const xmlNode* const root = xmlDocGetRootElement(doc.get());
    if (!root || !IsNamed(root, "plist"))
        return std::nullopt;
    std::vector<const xmlNode*> children;
    if (!ElementChildren(root, children) || children.size() != 1)
        return std::nullopt;
    return ReadValue(children[0], 0);
}

std::optional<PropertyListValue> PropertyListFile::Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text;
    // One byte more than the limit tells a full file from one too long: 1048576 bytes pass, while
    // a longer file fills the extra byte and Parse refuses it, without the rest being loaded.
    text.resize(kMaximumBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets the stream's eof and fail flags, which is normal here.
    // The length therefore comes from gcount, and only bad() counts as an error.
    text.resize(static_cast<size_t>(in.gcount()));
    if (in.bad())
        return std::nullopt;
    return Parse(text);
}

std::optional<std::string> PropertyListFile::Serialise(const PropertyListValue& value)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    if (!WriteValue(out, value, ""))
        return std::nullopt;
    out += "</plist>\n";
    return out;
}
