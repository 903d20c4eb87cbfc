// The archive's output stream.
#include "Foundation/Archive/ObjOStream.h"

#include "Foundation/LogContext.h"
#include "Foundation/Archive/PersistentObj.h"
#include "Platform/AppHost.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace
{
// Values are written little-endian whatever the machine.
template <class T> void PutLittleEndian(uint8_t* bytes, T value)
{
    // Byte i takes the bits from 8 * i upward, so the 32-bit value 0x01020304 is stored as 04 03
    // 02 01.
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

// Refuses a size or offset that the format's signed 32 bits cannot hold.
uint32_t Checked32(int64_t value)
{
    // The parameter is signed and 64 bits wide so that a bad value is caught before the cast:
    // 0x7FFFFFFF passes, 0x80000000 and -1 throw.
    if (value < 0 || value > kMaxArchiveOffset)
        ThrowArchiveError(EFBIG);
    return static_cast<uint32_t>(value);
}

constexpr size_t kWriteBufferSize = 1 << 16;
constexpr long kTocReserveExtra = 400;
} // namespace

void CObjOStream::SetCodes(uint64_t codes)
{
    // The cast drops the high half: 0x0000000200000001 gives creator 1 and type 2. The codes reach
    // the header only in WriteToc, so they must be set before WriteObjects.
    m_creator = static_cast<uint32_t>(codes);
    m_type = static_cast<uint32_t>(codes >> 32);
}

void CObjOStream::Open(const OsString& path, long sizeHint, ArchiveProgress progress)
{
    CloseQuietly();
    errno = 0;
    FILE* file = nullptr;
    const int error = OpenFile(&file, path.c_str(), L"wb");
    if (error != 0 || !file)
        ThrowArchiveError(error != 0 ? error : kArchiveErrNoErrno);
    Open(file, sizeHint, std::move(progress));
}

void CObjOStream::Open(FILE* file, long sizeHint, ArchiveProgress progress)
{
    CloseQuietly();
    if (!file)
        ThrowArchiveError(EBADF);
    m_progress = std::move(progress);
    m_file = file;
    // The buffer has to be set before any other operation on the stream; given a null pointer, the
    // C library allocates it.
    setvbuf(m_file, nullptr, _IOFBF, kWriteBufferSize);
    // Positions are counted here, not asked of the stream, so a stream passed in must stand at its
    // start for the recorded offsets to be true.
    m_position = 0;
    m_header = CArchiveHeader::Placeholder();
    // This takes up the header's room, so object data starts at kArchiveHeaderSize and WriteToc
    // can later overwrite the header in place.
    WriteHeader();
    // The hint only sets capacity, and the table still grows past it. It is capped before the
    // extra is added: 10 reserves 410 entries, a huge hint 16777616.
    if (sizeHint > 0)
        m_toc.Reserve(static_cast<size_t>(std::min<long>(sizeHint, kMaxTocEntries) + kTocReserveExtra));
}

void CObjOStream::WriteObject(CPersistentObj* object)
{
    // Add returns the existing number for an object seen before. Entry 0 is the null entry, so
    // real objects count from 1 and 0 can mean none.
    WriteInt(static_cast<int32_t>(m_toc.Add(object)));
}

void CObjOStream::WriteObjects()
{
    // Objects queue further objects while they write, so the table grows
    // during the pass.
    for (size_t i = 0; i < m_toc.GetCount(); ++i)
    {
        // Entry 0 has no object and is passed over.
        if (CPersistentObj* object = m_toc.Find(static_cast<uint32_t>(i))->m_object)
        {
            const uint32_t offset = Checked32(m_position);
            object->Write(*this);
            const uint32_t length = Checked32(m_position - offset);
            // The entry is looked up only now, because Write may have added entries and moved the
            // table's storage; a pointer taken before the call could dangle.
            CTocEntry* entry = m_toc.Find(static_cast<uint32_t>(i));
            entry->m_offset = offset;
            entry->m_length = length;
        }
        // The total is read afresh since it may have grown, so the share done can fall between two
        // reports.
        ReportProgress(static_cast<int64_t>(i), static_cast<int64_t>(m_toc.GetCount()));
    }
    // Taken before the table is written, so that it covers the object data alone.
    m_header.m_objectSize = Checked32(m_position - static_cast<int64_t>(kArchiveHeaderSize));
    WriteToc();

    // The data must be on the disk before anyone replaces a document by it.
    errno = 0;
    // The flush comes first because fsync covers only what the system already holds, not bytes
    // still in the stream's buffer.
    if (fflush(m_file) != 0 || fsync(fileno(m_file)) != 0)
    {
        // Saved now because CloseQuietly resets errno.
        const int error = errno;
        CloseQuietly();
        ThrowArchiveError(error != 0 ? error : kArchiveErrNoErrno);
    }
    if (const int error = CloseQuietly(); error != 0)
        ThrowArchiveError(error);
}

void CObjOStream::WriteToc()
{
    m_header.m_magic = kArchiveMagic;
    m_header.m_version = kArchiveVersion;
    m_header.m_marker = kArchiveMarker;
    m_header.m_byteOrder = kArchiveByteOrderMark;
    m_header.m_creator = m_creator;
    m_header.m_type = m_type;
    m_header.m_build = AppGetBuild();
    m_header.SetVersionText(AppGetVersion(), AppGetBundleVersion());
    m_header.m_objectOffset = kArchiveHeaderSize;
    m_header.m_tocOffset = Checked32(m_position);
    m_toc.Write(*this);
    // The table is a 4-byte count and 18 bytes per entry, so three entries, the null one included,
    // give 58.
    m_header.m_tocSize = Checked32(m_position - m_header.m_tocOffset);
    g_theLog.Log(kLogTrace, "CObjOStream::WriteToc size=%ld bytes\n", static_cast<long>(m_header.m_tocSize));

    errno = 0;
    // Seeking first writes out what is still buffered, so a failure here can also be a failed
    // write.
    if (fseeko(m_file, 0, SEEK_SET) != 0)
        ThrowArchiveErrno();
    // Without the reset the header's bytes would be counted a second time on top of the whole
    // file. Tell no longer gives the file's length after this, so sizes must be taken earlier.
    m_position = 0;
    WriteHeader();
}

void CObjOStream::CloseFile()
{
    CloseQuietly();
}

void CObjOStream::WriteHeader()
{
    uint8_t bytes[kArchiveHeaderSize];
    m_header.Encode(bytes);
    WriteBytes(bytes, sizeof bytes);
}

void CObjOStream::WriteBytes(const void* data, size_t size)
{
    if (!m_file)
        ThrowArchiveError(EBADF);
    // The size is tested alone first, which keeps the cast and the sum below from overflowing.
    if (size > static_cast<size_t>(kMaxArchiveOffset) ||
        m_position + static_cast<int64_t>(size) > kMaxArchiveOffset)
        ThrowArchiveError(EFBIG);
    // An empty text may come with a null pointer, which must not reach the write call.
    if (size == 0)
        return;
    errno = 0;
    // The unlocked call takes no stream lock, so one thread at a time may use the stream.
    if (fwrite_unlocked(data, 1, size, m_file) != size)
        ThrowArchiveErrno();
    m_position += static_cast<int64_t>(size);
}

void CObjOStream::WriteByte(uint8_t value)
{
    WriteBytes(&value, 1);
}

void CObjOStream::WriteShort(int16_t value)
{
    uint8_t bytes[2];
    PutLittleEndian(bytes, static_cast<uint16_t>(value));
    WriteBytes(bytes, sizeof bytes);
}

void CObjOStream::WriteInt(int32_t value)
{
    uint8_t bytes[4];
    PutLittleEndian(bytes, static_cast<uint32_t>(value));
    WriteBytes(bytes, sizeof bytes);
}

void CObjOStream::WriteLong(long value)
{
    WriteInt(static_cast<int32_t>(value));
}

void CObjOStream::WriteInt64(int64_t value)
{
    uint8_t bytes[8];
    PutLittleEndian(bytes, static_cast<uint64_t>(value));
    WriteBytes(bytes, sizeof bytes);
}

void CObjOStream::WriteDouble(double value)
{
    uint64_t bits;
    static_assert(sizeof bits == sizeof value);
    // The bit pattern is copied, not converted: 1.0 goes out as 0x3FF0000000000000, low byte
    // first.
    std::memcpy(&bits, &value, sizeof bits);
    WriteInt64(static_cast<int64_t>(bits));
}

void CObjOStream::WriteString(std::string_view text)
{
    WriteBlob(text.data(), text.size());
}

void CObjOStream::WriteStringUtf8(std::string_view text)
{
    WriteBlob(text.data(), text.size());
}

void CObjOStream::WritePooledString(PooledString text)
{
    // No string and an empty string both become four zero bytes, so a reader cannot tell them
    // apart.
    if (text)
        WriteBlob(text->data(), text->size());
    else
        WriteBlob(nullptr, 0);
}

void CObjOStream::WriteRect(const RECT& rect)
{
    for (const int64_t coordinate : {rect.left, rect.top, rect.right, rect.bottom})
        WriteInt(static_cast<int32_t>(coordinate));
}

void CObjOStream::WriteBlob(const void* data, size_t size)
{
    if (size > static_cast<size_t>(kMaxArchiveOffset))
        ThrowArchiveError(EFBIG);
    // The length goes first and no terminator follows: "abc" takes 7 bytes, 03 00 00 00 61 62 63.
    WriteInt(static_cast<int32_t>(size));
    WriteBytes(data, size);
}

void CObjOStream::WritePlaceholder()
{
    WriteInt(0);
}

void CObjOStream::WriteZero()
{
    WriteInt(0);
}
