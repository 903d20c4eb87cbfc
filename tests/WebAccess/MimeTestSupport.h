#pragma once
// Helpers shared by the MIME tests: byte forms of JSON test strings, a full
// serialiser (the engine only serialises the essence), and the tally printed
// after a run over a test-data file.
#include "WebAccess/Mime/MimeType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace mimetest
{

// JSON strings hold code points; the parser takes bytes. Code points up to
// U+00FF become one byte each (the isomorphic encoding); larger ones keep
// their UTF-8 bytes, none of which is an HTTP token code point.
inline std::string IsomorphicBytes(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();)
    {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c == 0xC2 || c == 0xC3)
        {
            out.push_back(
                static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F)));
            i += 2;
            continue;
        }
        out.push_back(static_cast<char>(c));
        ++i;
    }
    return out;
}

// The MIME type serialiser of the standard, parameters in the record's order.
inline std::string Serialize(const MimeType& mime)
{
    if (!mime.IsDefined())
        return "<failure>";
    std::string out = mime.type + "/" + mime.subtype;
    for (const auto& [name, value] : mime.parameters)
    {
        out += ";" + name + "=";
        bool token = !value.empty();
        for (const char c : value)
            token = token && IsHttpTokenCodePoint(static_cast<unsigned char>(c));
        if (token)
        {
            out += value;
            continue;
        }
        out += '"';
        for (const char c : value)
        {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
    }
    return out;
}

// Reads the standard's serialised form back (type/subtype, then ";name="
// and a token or a quoted string with backslash escapes) and sorts its
// parameters by name as the engine's record holds them. Only meant for the
// canonical outputs of the test data.
inline std::string SortSerializedParameters(const std::string& serialized)
{
    const size_t semicolon = serialized.find(';');
    if (semicolon == std::string::npos)
        return serialized;
    std::vector<std::string> parameters;
    size_t i = semicolon;
    while (i < serialized.size() && serialized[i] == ';')
    {
        const size_t start = i;
        i = serialized.find('=', i);
        if (i == std::string::npos)
            return serialized;
        ++i;
        if (i < serialized.size() && serialized[i] == '"')
        {
            for (++i; i < serialized.size() && serialized[i] != '"'; ++i)
                if (serialized[i] == '\\')
                    ++i;
            ++i;
        }
        else
            i = std::min(serialized.find(';', i), serialized.size());
        parameters.push_back(serialized.substr(start, i - start));
    }
    std::sort(parameters.begin(), parameters.end(),
              [](const std::string& a, const std::string& b)
              { return a.substr(0, a.find('=')) < b.substr(0, b.find('=')); });
    std::string out = serialized.substr(0, semicolon);
    for (const std::string& p : parameters)
        out += p;
    return out;
}

inline std::vector<unsigned char> HexBytes(const std::string& hex)
{
    std::vector<unsigned char> out;
    std::istringstream in(hex);
    std::string pair;
    while (in >> pair)
        out.push_back(static_cast<unsigned char>(std::stoul(pair, nullptr, 16)));
    return out;
}

// Counts the cases of one data file. A case that disagrees with the data is
// a test failure unless it is a deliberate difference of this engine, which
// is listed with its reason.
class Tally
{
public:
    explicit Tally(std::string file) : m_file(std::move(file)) {}

    void Pass() { ++m_passed; }
    // A disagreement: the reason says why it is deliberate, or is empty.
    void Fail(const std::string& what, const std::string& reason)
    {
        ++m_failed;
        if (reason.empty())
            ADD_FAILURE() << m_file << ": " << what;
        else
            m_deliberate[reason].push_back(what);
    }

    ~Tally()
    {
        std::printf("%s: %d passed, %d failed\n", m_file.c_str(), m_passed, m_failed);
        for (const auto& [reason, cases] : m_deliberate)
        {
            std::printf("  deliberate (%zu): %s\n", cases.size(), reason.c_str());
            for (const std::string& c : cases)
                std::printf("    %s\n", c.c_str());
        }
    }

private:
    std::string m_file;
    int m_passed = 0;
    int m_failed = 0;
    std::map<std::string, std::vector<std::string>> m_deliberate;
};

} // namespace mimetest
