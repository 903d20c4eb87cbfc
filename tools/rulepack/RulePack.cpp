// quorv-rulepack: the main rule file's packer.
//
//   quorv-rulepack pack <source.xml> <current.ruleset>
//   quorv-rulepack unpack <current.ruleset> <source.xml>
//
// A main rule file is the text "QRUL ROT13" and a zero byte, then one zlib
// stream holding the UTF-8 XML of the rule set. Packing checks that the
// source is well-formed XML whose root element is "ruleset" with a version,
// so that a broken source fails the build instead of the program's start.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

namespace
{

constexpr char kHeader[] = "QRUL ROT13";
// Ten characters plus the zero that ends the literal. Pack writes all eleven bytes and Unpack
// compares them, so this must change along with kHeader.
constexpr size_t kHeaderSize = 11;

// Replaces whatever data held. An empty file counts as read and gives an empty string, so callers
// must check the content themselves.
bool ReadFile(const char* path, std::string& data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    data.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

// The data goes to a temporary file beside the target and is renamed over it only once complete,
// so a failed write leaves the old target as it was.
bool WriteFile(const char* path, const std::string& data)
{
    const std::string temporary = std::string(path) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // The flush is tested here because the destructor that closes the stream cannot report an
        // error.
        if (!out.write(data.data(), static_cast<std::streamsize>(data.size())) || !out.flush())
            return false;
    }
    return std::rename(temporary.c_str(), path) == 0;
}

bool CheckSource(const std::string& xml, const char* path)
{
    // The explicit encoding overrides one declared in the document, and XML_PARSE_NONET keeps the
    // parser from fetching anything over the network.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), path, "UTF-8", XML_PARSE_NONET), &xmlFreeDoc);
    if (!doc)
    {
        std::cerr << path << ": not well-formed XML\n";
        return false;
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || std::strcmp(reinterpret_cast<const char*>(root->name), "ruleset") != 0)
    {
        std::cerr << path << ": the root element is not ruleset\n";
        return false;
    }
    // xmlGetProp returns a copy the caller must free. A missing attribute gives null and
    // version="" gives an empty string; both are refused below, while other text passes.
    std::unique_ptr<xmlChar, decltype(xmlFree)> version(xmlGetProp(root, BAD_CAST "version"), xmlFree);
    if (!version || !*version)
    {
        std::cerr << path << ": the ruleset has no version\n";
        return false;
    }
    return true;
}

int Pack(const char* source, const char* target)
{
    std::string xml;
    if (!ReadFile(source, xml))
    {
        std::cerr << source << ": cannot read\n";
        return 1;
    }
    if (!CheckSource(xml, source))
        return 1;
    // compressBound gives the worst case, and compress2 then overwrites size with the length used.
    // With a bound of 1013 and 300 bytes produced, packed shrinks from 1024 to 311 bytes.
    uLongf size = compressBound(static_cast<uLong>(xml.size()));
    std::string packed(kHeader, kHeaderSize);
    packed.resize(kHeaderSize + size);
    if (compress2(reinterpret_cast<Bytef*>(packed.data() + kHeaderSize), &size,
                  reinterpret_cast<const Bytef*>(xml.data()), static_cast<uLong>(xml.size()), 9) != Z_OK)
    {
        std::cerr << source << ": cannot compress\n";
        return 1;
    }
    packed.resize(kHeaderSize + size);
    if (!WriteFile(target, packed))
    {
        std::cerr << target << ": cannot write\n";
        return 1;
    }
    return 0;
}

int Unpack(const char* source, const char* target)
{
    std::string packed;
    if (!ReadFile(source, packed))
    {
        std::cerr << source << ": cannot read\n";
        return 1;
    }
    // The length test comes first so that memcmp stays inside the data.
    if (packed.size() < kHeaderSize || std::memcmp(packed.data(), kHeader, kHeaderSize) != 0)
    {
        std::cerr << source << ": not a rule file\n";
        return 1;
    }
    // Zeroed fields make zlib use its default allocator and start with no input.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return 1;
    stream.next_in = reinterpret_cast<Bytef*>(packed.data() + kHeaderSize);
    stream.avail_in = static_cast<uInt>(packed.size() - kHeaderSize);
    std::string xml;
    int result = Z_OK;
    // Each pass yields up to 16384 bytes, so 40000 bytes arrive as 16384, 16384 and 7232. Input
    // that is cut short ends the loop too, as inflate returns Z_BUF_ERROR when it can make no
    // progress.
    while (result == Z_OK)
    {
        char buffer[16384];
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        xml.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    // Z_STREAM_END also means that zlib's checksum matched; with any other result the target is
    // not touched.
    if (result != Z_STREAM_END)
    {
        std::cerr << source << ": the compressed data is damaged or cut short\n";
        return 1;
    }
    if (!WriteFile(target, xml))
    {
        std::cerr << target << ": cannot write\n";
        return 1;
    }
    return 0;
}

} // namespace

// Exits with 0 on success, 1 when the work fails and 2 on wrong usage.
int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "pack") == 0)
        return Pack(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "unpack") == 0)
        return Unpack(argv[2], argv[3]);
    std::cerr << "usage: quorv-rulepack pack <source.xml> <current.ruleset>\n"
                 "       quorv-rulepack unpack <current.ruleset> <source.xml>\n";
    return 2;
}
