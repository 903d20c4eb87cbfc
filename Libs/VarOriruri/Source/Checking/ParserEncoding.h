#pragma once
// The encoding OpenSP reads a page in, chosen from the page's charset.
#include <string>

struct CParserEncoding
{
    // The OSFILE encoding given to OpenSP; empty when OpenSP chooses.
    std::string m_encoding;
    // When not empty, the page is first converted from this charset to
    // UTF-8 (m_encoding is then "UTF-8"): OpenSP does not know the charset
    // and no charset it knows reads the same bytes alike.
    std::string m_convertFrom;

    bool operator==(const CParserEncoding&) const = default;
};

// Whether ASCII markup is not the bytes of its characters in the encoding
// (UTF-16, UTF-32, UCS-2, UCS-4).
bool IsWideParserEncoding(const std::string& encoding);

// Whether OpenSP knows the name as an encoding.
bool IsKnownParserEncoding(const std::string& name);

// The charset upper-cased (ASCII letters only) when OpenSP knows it;
// Windows-1252, ISO-8859-15 and ASCII read as ISO-8859-1 (the validator reads
// code points 128 to 159 as Windows-1252 itself); any other charset that
// iconv knows is converted to UTF-8; else none. Each thread keeps its last
// answer (the question makes an OpenSP coding-system kit).
CParserEncoding GetParserEncoding(const std::string& charset);
