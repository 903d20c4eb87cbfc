#pragma once
// A parsed MIME type and the parser that turns a header value such as a
// Content-Type into one. Everything works on bytes: type, subtype and
// parameter names are ASCII-lowered, parameter values keep their case.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

struct MimeType
{
    std::string type;
    std::string subtype;
    // Ordered by name, at most one value per name.
    std::map<std::string, std::string> parameters;

    // A record whose type or subtype is empty holds no MIME type.
    bool IsDefined() const { return !type.empty() && !subtype.empty(); }
    void Clear()
    {
        type.clear();
        subtype.clear();
        parameters.clear();
    }
    bool operator==(const MimeType&) const = default;
};

// The record of the text, or an undefined record when it does not parse.
// Never throws for bad input.
MimeType ParseMimeType(std::string_view text);

// type + "/" + subtype, or the empty text for an undefined record.
std::string SerializeMimeEssence(const MimeType& mime);

// The value of the parameter with the lower-case name, or the empty text.
std::string GetMimeParameter(const MimeType& mime, std::string_view name);

// ASCII letters and digits and !#$%&'*+-.^_`|~
bool IsHttpTokenCodePoint(unsigned char c);
// Tab, line feed, carriage return and space (form feed is not one).
bool IsHttpWhitespace(unsigned char c);
// Tab, 0x20-0x7E and 0x80-0xFF.
bool IsHttpQuotedStringTokenCodePoint(unsigned char c);
// The text without its trailing HTTP white space.
std::string_view TrimTrailingHttpWhitespace(std::string_view text);
