// The settings file: reading and writing the typed document over libxml2.
#include "Settings/Linux/PrefsDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr const char* kRootName = "settings";
constexpr const char* kFormatVersion = "1";
// A settings file is a few kilobytes; anything past this is not one of ours.
constexpr size_t kMaxFileSize = 64u << 20;

struct XmlDocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct XmlCharFree
{
    void operator()(xmlChar* text) const { xmlFree(text); }
};
struct XmlParserFree
{
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFree>;
using XmlTextPtr = std::unique_ptr<xmlChar, XmlCharFree>;
using XmlParserPtr = std::unique_ptr<xmlParserCtxt, XmlParserFree>;

// Only the pointer type changes, not the bytes, so the text must already be UTF-8 and end in a
// null.
const xmlChar* X(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

bool NameIs(const xmlNode* node, const char* name)
{
    return node->name && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// True when XML 1.0 carries the text unchanged: valid UTF-8 made only of
// characters that XML allows.
bool IsXmlText(const utfstring& text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    for (size_t i = 0; i < size;)
    {
        // The lead byte gives the sequence length and the top bits of the code. For E2 82 AC the
        // code starts as 2, becomes 0x82 and ends as 0x20AC. C0 and C1 could only begin overlong
        // forms, and F5 and above would pass the end of Unicode, so neither is accepted.
        const unsigned char lead = bytes[i];
        char32_t code;
        size_t length;
        if (lead < 0x80)
        {
            code = lead;
            length = 1;
        }
        else if (lead >= 0xC2 && lead <= 0xDF)
        {
            code = lead & 0x1F;
            length = 2;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            code = lead & 0x0F;
            length = 3;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            code = lead & 0x07;
            length = 4;
        }
        else
            return false;
        // Checked before the continuation bytes are read, so a sequence cut off at the end of the
        // text is refused and not read past.
        if (i + length > size)
            return false;
        for (size_t k = 1; k < length; ++k)
        {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points past Unicode.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        // The gap between 0xD7FF and 0xE000 shuts out surrogates: ED A0 80 decodes to 0xD800 and
        // fails here. A zero byte fails too, which lets AppendValue pass accepted text on through
        // c_str() without losing its tail.
        const bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                             (code >= 0xE000 && code <= 0xFFFD) || code >= 0x10000;
        if (!allowed)
            return false;
        i += length;
    }
    return true;
}

// Writes two lowercase digits per byte, high half first, so 0x1F becomes "1f". The loop variable
// is unsigned so that bytes from 0x80 up give a valid index.
std::string ToHex(const utfstring& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const unsigned char byte : bytes)
    {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Each pair of digits makes one byte: "c3" gives 12 * 16 + 3 = 195. An empty text is valid and
// gives no bytes. After a bad digit the output holds the bytes converted so far, so callers must
// not use it when the result is false.
bool FromHex(const std::string& hex, utfstring& bytes)
{
    if (hex.size() % 2)
        return false;
    bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

// Writing.

void AppendValue(xmlDoc* doc, xmlNode* parent, const CStoredValue& value, const utfstring* name)
{
    // Indexed by the numeric value of the type, so the order here must follow the enumerators of
    // CStoredValue::Type. ReadValue compares against the same four names.
    static const char* const kElementNames[] = {"integer", "string", "array", "dict"};
    xmlNode* node = xmlNewDocNode(doc, nullptr, X(kElementNames[static_cast<int>(value.GetType())]), nullptr);
    // Attached before it is filled, so the document owns the node from here on and frees it with
    // the rest of the tree.
    xmlAddChild(parent, node);
    // Array items come with a null name and get no key attribute; dictionary entries and the
    // top-level settings have one.
    if (name)
    {
        // The two attribute names tell ReadName which form it has, so a plain key that happens to
        // look like hex is not decoded.
        if (IsXmlText(*name))
            xmlNewProp(node, X("key"), X(name->c_str()));
        else
            xmlNewProp(node, X("key-hex"), X(ToHex(*name).c_str()));
    }
    switch (value.GetType())
    {
    case CStoredValue::Type::kInteger:
        xmlAddChild(node, xmlNewDocText(doc, X(std::to_string(value.GetInteger()).c_str())));
        break;
    case CStoredValue::Type::kString:
    {
        const utfstring& text = value.GetString();
        // The text goes in as a node of its own, so characters such as & and < are stored as they
        // are and escaped when the document is dumped.
        if (IsXmlText(text))
            xmlAddChild(node, xmlNewDocTextLen(doc, X(text.c_str()), static_cast<int>(text.size())));
        else
        {
            xmlNewProp(node, X("encoding"), X("hex"));
            xmlAddChild(node, xmlNewDocText(doc, X(ToHex(text).c_str())));
        }
        break;
    }
    case CStoredValue::Type::kArray:
        for (const auto& item : value.GetItems())
            AppendValue(doc, node, item, nullptr);
        break;
    case CStoredValue::Type::kDict:
        for (const auto& [entryName, entry] : value.GetEntries())
            AppendValue(doc, node, entry, &entryName);
        break;
    }
}

// Reading.

std::string GetProp(const xmlNode* node, const char* name, bool* present = nullptr)
{
    // libxml2 returns a copy that the caller has to free, hence the owning pointer.
    XmlTextPtr value(xmlGetNoNsProp(node, X(name)));
    // An absent attribute and an empty one both return an empty string; only this flag tells them
    // apart.
    if (present)
        *present = value != nullptr;
    return value ? std::string(reinterpret_cast<const char*>(value.get())) : std::string();
}

// The text of an element that must hold nothing but text.
bool GetElementText(const xmlNode* node, std::string& text, std::string& problem)
{
    text.clear();
    // Comments and processing instructions are passed over and the text around them is joined, so
    // "ab", a comment and "cd" read as "abcd". A nested element or an unresolved entity reference
    // is an error.
    for (const xmlNode* child = node->children; child; child = child->next)
    {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
            text += reinterpret_cast<const char*>(child->content ? child->content : X(""));
        else if (child->type == XML_ELEMENT_NODE || child->type == XML_ENTITY_REF_NODE)
        {
            problem =
                "unexpected content in <" + std::string(reinterpret_cast<const char*>(node->name)) + ">";
            return false;
        }
    }
    return true;
}

// Children of a container may only be elements, blanks, comments and
// processing instructions.
bool IsIgnorable(const xmlNode* child, std::string& problem)
{
    if (child->type == XML_COMMENT_NODE || child->type == XML_PI_NODE)
        return true;
    if (child->type == XML_TEXT_NODE && child->content)
    {
        for (const xmlChar* c = child->content; *c; ++c)
            if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r')
            {
                problem = "stray text between entries";
                return false;
            }
        return true;
    }
    // False has two meanings: an element to be read, with the problem left empty, or a node that
    // does not belong, with the problem set. Callers tell them apart by testing the problem, so it
    // must be empty when reading starts.
    if (child->type == XML_ELEMENT_NODE)
        return false;
    problem = "unexpected node in the document";
    return false;
}

// Declared ahead because ReadEntries and ReadValue call each other for nested dictionaries.
bool ReadValue(const xmlNode* node, CStoredValue& value, std::string& problem);

bool ReadName(const xmlNode* node, utfstring& name, std::string& problem)
{
    bool plain = false;
    bool hex = false;
    name = GetProp(node, "key", &plain);
    const std::string hexName = GetProp(node, "key-hex", &hex);
    // Exactly one of the two attributes must be present; an entry with both or neither is refused.
    // An empty plain key is accepted, since presence is what counts.
    if (hex && !plain && FromHex(hexName, name))
        return true;
    if (plain && !hex)
        return true;
    problem = "an entry without a valid key";
    return false;
}

// Serves both the root element and nested dictionaries. It stops at the first bad entry, leaving
// the earlier ones in the dictionary, so a caller must drop the result on failure.
bool ReadEntries(const xmlNode* container, CStoredValue& dict, std::string& problem)
{
    for (const xmlNode* child = container->children; child; child = child->next)
    {
        if (IsIgnorable(child, problem))
            continue;
        if (!problem.empty())
            return false;
        utfstring name;
        CStoredValue entry;
        if (!ReadName(child, name, problem) || !ReadValue(child, entry, problem))
            return false;
        // A repeated name does not fail: Set keeps the place of the first entry and the value of
        // the last.
        dict.Set(name, std::move(entry));
    }
    return true;
}

bool ReadValue(const xmlNode* node, CStoredValue& value, std::string& problem)
{
    std::string text;
    if (NameIs(node, "integer"))
    {
        if (!GetElementText(node, text, problem))
            return false;
        int64_t number = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, number);
        // The whole text must be the number. For "12 " the conversion stops before the blank,
        // short of the end, and the value is refused, as are a leading blank, a plus sign and a
        // number outside 64 bits.
        if (text.empty() || error != std::errc() || stop != end)
        {
            problem = "an integer that is not one: \"" + text + "\"";
            return false;
        }
        value = CStoredValue::Integer(number);
        return true;
    }
    if (NameIs(node, "string"))
    {
        if (!GetElementText(node, text, problem))
            return false;
        bool encoded = false;
        const std::string encoding = GetProp(node, "encoding", &encoded);
        // Tests for the attribute itself, so an empty encoding is refused below and not taken as
        // plain text.
        if (!encoded)
        {
            value = CStoredValue::String(std::move(text));
            return true;
        }
        utfstring bytes;
        if (encoding != "hex" || !FromHex(text, bytes))
        {
            problem = "a string in an unknown encoding";
            return false;
        }
        value = CStoredValue::String(std::move(bytes));
        return true;
    }
    if (NameIs(node, "array"))
    {
        value = CStoredValue::Array();
        for (const xmlNode* child = node->children; child; child = child->next)
        {
            if (IsIgnorable(child, problem))
                continue;
            if (!problem.empty())
                return false;
            CStoredValue item;
            if (!ReadValue(child, item, problem))
                return false;
            value.Append(std::move(item));
        }
        return true;
    }
    if (NameIs(node, "dict"))
    {
        value = CStoredValue::Dict();
        return ReadEntries(node, value, problem);
    }
    problem = "an unknown element <" + std::string(reinterpret_cast<const char*>(node->name)) + ">";
    return false;
}

// The error number is passed in by value, so building the text cannot disturb it.
std::string ErrnoText(const char* what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}

} // namespace

CStoredValue CStoredValue::Integer(int64_t value)
{
    CStoredValue result;
    result.m_type = Type::kInteger;
    result.m_integer = value;
    return result;
}

CStoredValue CStoredValue::String(utfstring value)
{
    CStoredValue result;
    result.m_type = Type::kString;
    result.m_string = std::move(value);
    return result;
}

CStoredValue CStoredValue::Array(std::vector<CStoredValue> items)
{
    CStoredValue result;
    result.m_type = Type::kArray;
    result.m_items = std::move(items);
    return result;
}

CStoredValue CStoredValue::Dict(std::vector<std::pair<utfstring, CStoredValue>> entries)
{
    CStoredValue result;
    result.m_type = Type::kDict;
    // Going through Set merges repeated names, so the entries stay unique whatever the caller
    // passes.
    for (auto& [name, value] : entries)
        result.Set(name, std::move(value));
    return result;
}

// Names are unique and keep the order in which they were first added. The search is linear, which
// suits small dictionaries.
void CStoredValue::Set(const utfstring& name, CStoredValue value)
{
    for (auto& entry : m_entries)
        if (entry.first == name)
        {
            entry.second = std::move(value);
            return;
        }
    m_entries.emplace_back(name, std::move(value));
}

// Returns null for an unknown name. The pointer leads into this object's own entries, so do not
// hold it across a call to Set.
const CStoredValue* CStoredValue::Find(const utfstring& name) const
{
    for (const auto& entry : m_entries)
        if (entry.first == name)
            return &entry.second;
    return nullptr;
}

std::string FormatPrefsDocument(const CStoredEntries& entries)
{
    xmlInitParser();
    XmlDocPtr doc(xmlNewDoc(X("1.0")));
    xmlNode* root = xmlNewDocNode(doc.get(), nullptr, X(kRootName), nullptr);
    xmlDocSetRootElement(doc.get(), root);
    xmlNewProp(root, X("version"), X(kFormatVersion));
    for (const auto& [key, value] : entries)
        AppendValue(doc.get(), root, value, &key);

    xmlChar* buffer = nullptr;
    int size = 0;
    // The last argument asks for indentation. The blanks it adds stand between elements, where
    // IsIgnorable skips them on reading.
    xmlDocDumpFormatMemoryEnc(doc.get(), &buffer, &size, "UTF-8", 1);
    XmlTextPtr owned(buffer);
    // The buffer stays null when the dump fails; the empty string returned then is what
    // WritePrefsFile takes as failure.
    return buffer ? std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size))
                  : std::string();
}

bool ParsePrefsDocument(const std::string& text, CStoredEntries& entries, std::string& problem)
{
    entries.clear();
    problem.clear();
    xmlInitParser();
    XmlParserPtr parser(xmlNewParserCtxt());
    if (!parser)
    {
        problem = "out of memory";
        return false;
    }
    // Network access is off, and libxml2 prints nothing itself; the message is fetched from the
    // parser context below.
    XmlDocPtr doc(xmlCtxtReadMemory(parser.get(), text.data(), static_cast<int>(text.size()), "settings.xml",
                                    nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc)
    {
        const xmlError* error = xmlCtxtGetLastError(parser.get());
        problem = error && error->message ? error->message : "not an XML document";
        // libxml2 ends its messages with a newline, which would break the one-line problem text.
        while (!problem.empty() && problem.back() == '\n')
            problem.pop_back();
        if (error)
            problem = "line " + std::to_string(error->line) + ": " + problem;
        return false;
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    // A document with a DOCTYPE is refused outright, so a settings file cannot bring entity
    // definitions of its own.
    if (doc->intSubset || !root || !NameIs(root, kRootName))
    {
        problem = "not a settings document";
        return false;
    }
    // Everything is read into a local dictionary first, so an error halfway leaves the caller's
    // entries empty and not partly filled.
    CStoredValue all = CStoredValue::Dict();
    if (!ReadEntries(root, all, problem))
        return false;
    for (const auto& [key, value] : all.GetEntries())
        entries[key] = value;
    return true;
}

PrefsFileStatus ReadPrefsFile(const std::string& path, CStoredEntries& entries, std::string& problem)
{
    entries.clear();
    problem.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        // A missing file has a status of its own and no problem text, so callers can tell it from
        // a file that exists but cannot be opened.
        if (errno == ENOENT)
            return PrefsFileStatus::kMissing;
        problem = ErrnoText("cannot open", errno);
        return PrefsFileStatus::kUnreadable;
    }
    std::string text;
    struct stat info;
    PrefsFileStatus status = PrefsFileStatus::kRead;
    // Asks about the open descriptor, not the path, so the check applies to the very file that is
    // read. A folder can be opened for reading and is turned away here.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        problem = "not a regular file";
        status = PrefsFileStatus::kUnreadable;
    }
    else
    {
        char buffer[16384];
        for (;;)
        {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
            {
                problem = ErrnoText("cannot read", errno);
                status = PrefsFileStatus::kUnreadable;
                break;
            }
            if (got == 0)
                break;
            text.append(buffer, static_cast<size_t>(got));
            // Checked after each block, so the text never grows more than one buffer past the
            // limit. The limit also keeps the size within the int that ParsePrefsDocument hands to
            // libxml2.
            if (text.size() > kMaxFileSize)
            {
                problem = "larger than any settings file";
                status = PrefsFileStatus::kMalformed;
                break;
            }
        }
    }
    close(fd);
    if (status != PrefsFileStatus::kRead)
        return status;
    if (!ParsePrefsDocument(text, entries, problem))
        return PrefsFileStatus::kMalformed;
    return PrefsFileStatus::kRead;
}

bool WritePrefsFile(const std::string& path, const CStoredEntries& entries, std::string& problem)
{
    problem.clear();
    const std::string text = FormatPrefsDocument(entries);
    if (text.empty())
    {
        problem = "the document could not be built";
        return false;
    }
    // The new text goes to a temporary file in the same folder, because rename can only replace a
    // file within one file system. mkostemp overwrites the X's in place, so the string then holds
    // the real name for rename and unlink.
    std::string temp = path + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
    {
        problem = ErrnoText("cannot create a file beside it", errno);
        return false;
    }
    // The mode is set explicitly, so the file that replaces the old one is readable and writable
    // by its owner only.
    bool ok = fchmod(fd, 0600) == 0;
    // One write may take only part of the text: if 4096 of 10000 bytes go out, the next round
    // starts at 4096 with 5904 left. An interrupted call is simply repeated.
    for (size_t done = 0; ok && done < text.size();)
    {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            ok = false;
        else
            done += static_cast<size_t>(wrote);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the real name
    // on an empty or partial file.
    if (ok && fsync(fd) != 0)
        ok = false;
    // Saved now because close may change errno. The descriptor is closed either way, but an error
    // from close counts only when nothing failed earlier.
    int error = ok ? 0 : errno;
    if (close(fd) != 0 && ok)
    {
        ok = false;
        error = errno;
    }
    // Rename swaps the new file in as one step, so a reader finds either the old content or the
    // new, never a mixture.
    if (ok && rename(temp.c_str(), path.c_str()) != 0)
    {
        ok = false;
        error = errno;
    }
    if (!ok)
    {
        // On failure only the temporary file is removed; the previous settings file is untouched.
        // EIO stands in when the failed call left no error number.
        unlink(temp.c_str());
        problem = ErrnoText("cannot write", error ? error : EIO);
    }
    return ok;
}
