// The archive header's bytes.
#include "Foundation/Archive/ArchiveHeader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
// Shifts put the low byte first whatever the host's own byte order: the mark 0xFEFF0000 goes out
// as 00 00 FF FE.
void Put32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t Get32(const uint8_t* bytes)
{
    // Each byte is widened to 32 unsigned bits before its shift; as a plain int, a top byte of
    // 0x80 or more would be shifted into the sign bit.
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// The 32-bit fields in file order, from offset 0.
template <class Header> auto Fields(Header& header)
{
    // Encode and Decode both walk this array, so its order is the file layout: eleven fields of 4
    // bytes fill offsets 0 to 43.
    return std::array{&header.m_magic,      &header.m_version,   &header.m_marker, &header.m_byteOrder,
                      &header.m_creator,    &header.m_type,      &header.m_build,  &header.m_objectOffset,
                      &header.m_objectSize, &header.m_tocOffset, &header.m_tocSize};
}
} // namespace

CArchiveHeader CArchiveHeader::Placeholder()
{
    CArchiveHeader header;
    header.m_objectOffset = kArchiveNoValue;
    header.m_objectSize = kArchiveNoValue;
    header.m_tocOffset = kArchiveNoValue;
    header.m_tocSize = kArchiveNoValue;
    return header;
}

void CArchiveHeader::SetVersionText(const utfstring& version, const utfstring& bundleVersion)
{
    const utfstring text = version + " " + bundleVersion;
    // Clearing first leaves nothing of a longer earlier text, and the zero behind the copied bytes
    // ends the string.
    std::memset(m_versionText, 0, sizeof m_versionText);
    std::memcpy(m_versionText, text.data(), std::min(text.size(), sizeof m_versionText - 1));
}

void CArchiveHeader::Encode(uint8_t (&bytes)[kArchiveHeaderSize]) const
{
    std::memset(bytes, 0, sizeof bytes);
    size_t offset = 0;
    for (const uint32_t* field : Fields(*this))
    {
        Put32(bytes + offset, *field);
        offset += 4;
    }
    // The 20 reserved bytes run from 44 to 63 and the 64 text bytes from 64 to 127, which
    // completes the 128.
    std::memcpy(bytes + 44, m_reserved, sizeof m_reserved);
    std::memcpy(bytes + 64, m_versionText, sizeof m_versionText);
}

CArchiveHeader CArchiveHeader::Decode(const uint8_t (&bytes)[kArchiveHeaderSize])
{
    CArchiveHeader header;
    size_t offset = 0;
    for (uint32_t* field : Fields(header))
    {
        *field = Get32(bytes + offset);
        offset += 4;
    }
    std::memcpy(header.m_reserved, bytes + 44, sizeof header.m_reserved);
    std::memcpy(header.m_versionText, bytes + 64, sizeof header.m_versionText);
    // The text comes from the file and may fill its field, so the terminator is forced.
    header.m_versionText[sizeof header.m_versionText - 1] = 0;
    // A big-endian file stores the mark as FE FF 00 00, which Get32 reads as 0x0000FFFE. Any other
    // value leaves the fields as read.
    if (header.m_byteOrder == kArchiveByteOrderSwapped)
    {
        header.m_swapped = true;
        for (uint32_t* field : Fields(header))
            *field = SwapBytes32(*field);
        header.m_byteOrder = kArchiveByteOrderMark;
    }
    return header;
}
