#pragma once
// The 128-byte header at the start of every archive, and the constants of
// the archive's file format. Files written here are little-endian; a file
// written in the other byte order is recognised by its byte-order mark and
// read with every multi-byte value swapped.
#include "Platform/StringTypes.h"

#include <cstddef>
#include <cstdint>

inline constexpr size_t kArchiveHeaderSize = 128;
inline constexpr uint32_t kArchiveMagic = 0x454F4246; // "FBOE"
inline constexpr uint32_t kArchiveVersion = 2;
inline constexpr uint32_t kArchiveMarker = 0x1B0D0A00;
inline constexpr uint32_t kArchiveByteOrderMark = 0xFEFF0000;
inline constexpr uint32_t kArchiveByteOrderSwapped = 0x0000FFFE;
inline constexpr uint32_t kArchiveNoValue = 0xFFFFFFFF;
// An expected creator code that accepts any creator ("****").
inline constexpr uint32_t kArchiveAnyCreator = 0x2A2A2A2A;
// Creator and type codes of the saved site-map document as one value: the
// type code ("Site") in the high half, the creator code ("QVRN") in the low.
inline constexpr uint64_t kSiteDocumentCodes = 0x536974655156524EULL;
inline constexpr size_t kArchiveVersionTextSize = 64;
inline constexpr size_t kTocEntrySize = 18;

inline uint16_t SwapBytes16(uint16_t value)
{
    return __builtin_bswap16(value);
}
inline uint32_t SwapBytes32(uint32_t value)
{
    return __builtin_bswap32(value);
}
inline uint64_t SwapBytes64(uint64_t value)
{
    return __builtin_bswap64(value);
}

struct CArchiveHeader
{
    uint32_t m_magic = 0;
    uint32_t m_version = 0;
    uint32_t m_marker = 0;
    uint32_t m_byteOrder = 0;
    uint32_t m_creator = 0;
    uint32_t m_type = 0;
    uint32_t m_build = 0;
    uint32_t m_objectOffset = 0;
    uint32_t m_objectSize = 0;
    uint32_t m_tocOffset = 0;
    uint32_t m_tocSize = 0;
    uint8_t m_reserved[20] = {};
    char m_versionText[kArchiveVersionTextSize] = {};
    // In memory only: the file has the other byte order.
    bool m_swapped = false;

    // The header written when a file is opened: zero except the offset and
    // size fields, which are kArchiveNoValue until the file is complete.
    static CArchiveHeader Placeholder();
    // Sets the version text: version, one space, bundle version, cut to 63
    // bytes and zero-filled.
    void SetVersionText(const utfstring& version, const utfstring& bundleVersion);

    // The header's bytes, little-endian.
    void Encode(uint8_t (&bytes)[kArchiveHeaderSize]) const;
    // Reads a header in either byte order; a swapped file's fields are
    // swapped into place and its byte-order field becomes the mark.
    static CArchiveHeader Decode(const uint8_t (&bytes)[kArchiveHeaderSize]);
};
