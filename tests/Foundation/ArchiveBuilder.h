#pragma once
// Builds archive files byte by byte, in either byte order and with any
// header or table entry, so that tests can feed the reader files the writer
// would never make: other byte orders, old formats, damaged tables.
#include "Foundation/Archive/ArchiveHeader.h"
#include "Foundation/Archive/Toc.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

class ArchiveBuilder
{
public:
    explicit ArchiveBuilder(bool bigEndian = false) : m_bigEndian(bigEndian)
    {
        m_entries.push_back(NullEntry());
    }

    // Header fields.
    uint32_t m_magic = kArchiveMagic;
    uint32_t m_version = 2;
    uint32_t m_marker = kArchiveMarker;
    uint64_t m_codes = kSiteDocumentCodes;
    uint32_t m_objectOffset = kArchiveHeaderSize;
    // When not 0, written as the table's offset in place of the real one.
    uint32_t m_tocOffset = 0;
    // When not -1, written as the table's entry count.
    int64_t m_tocCount = -1;

    void Byte(uint8_t value) { m_body.push_back(static_cast<char>(value)); }
    void Short(uint16_t value) { Put(value, 2); }
    void Int(uint32_t value) { Put(value, 4); }
    void Int64(uint64_t value) { Put(value, 8); }
    void Double(double value)
    {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Int64(bits);
    }
    void Text(const std::string& text)
    {
        Int(static_cast<uint32_t>(text.size()));
        m_body += text;
    }
    void Raw(const std::string& bytes) { m_body += bytes; }

    // Starts the data of a new object and returns its entry number.
    uint32_t Begin(uint32_t tag, uint16_t schema)
    {
        CTocEntry entry;
        entry.m_number = static_cast<uint32_t>(m_entries.size());
        entry.m_tag = tag;
        entry.m_schema = schema;
        entry.m_offset = Position();
        m_entries.push_back(entry);
        return entry.m_number;
    }
    // Format 1: the reference that precedes the object's data, then the data.
    uint32_t BeginInline(uint32_t tag, uint16_t schema)
    {
        Int(static_cast<uint32_t>(m_entries.size()));
        const uint32_t number = Begin(tag, schema);
        m_entries.back().m_offset -= 4;
        return number;
    }
    void End(uint32_t number)
    {
        CTocEntry& entry = m_entries[number];
        entry.m_length = Position() - entry.m_offset - (m_version == 1 ? 4 : 0);
    }
    std::vector<CTocEntry>& Entries() { return m_entries; }
    uint32_t Position() const { return static_cast<uint32_t>(kArchiveHeaderSize + m_body.size()); }

    std::string Finish() const
    {
        ArchiveBuilder out(m_bigEndian);
        const uint32_t tocOffset = Position();
        for (const uint32_t field : std::initializer_list<uint32_t>{
                 m_magic, m_version, m_marker, kArchiveByteOrderMark, static_cast<uint32_t>(m_codes),
                 static_cast<uint32_t>(m_codes >> 32), uint32_t{1980}, m_objectOffset,
                 static_cast<uint32_t>(tocOffset - kArchiveHeaderSize), m_tocOffset ? m_tocOffset : tocOffset,
                 static_cast<uint32_t>(4 + kTocEntrySize * m_entries.size())})
            out.Int(field);
        out.m_body.resize(kArchiveHeaderSize, '\0');
        out.m_body += m_body;
        out.Int(m_tocCount >= 0 ? static_cast<uint32_t>(m_tocCount)
                                : static_cast<uint32_t>(m_entries.size()));
        for (const CTocEntry& entry : m_entries)
        {
            out.Int(entry.m_number);
            out.Int(entry.m_tag);
            out.Int(entry.m_offset);
            out.Int(entry.m_length);
            out.Short(entry.m_schema);
        }
        return out.m_body;
    }

    static CTocEntry NullEntry()
    {
        CTocEntry entry;
        entry.m_tag = entry.m_offset = entry.m_length = kArchiveNoValue;
        return entry;
    }

private:
    void Put(uint64_t value, int size)
    {
        for (int i = 0; i < size; ++i)
        {
            const int shift = 8 * (m_bigEndian ? size - 1 - i : i);
            m_body.push_back(static_cast<char>((value >> shift) & 0xFF));
        }
    }

    bool m_bigEndian;
    std::string m_body;
    std::vector<CTocEntry> m_entries;
};

inline void WriteBytesToFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
