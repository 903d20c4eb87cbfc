#pragma once
// Writes a graph of persistent objects to an archive file. Objects are
// referred to by their entry numbers in the table of contents; an object is
// queued when the first reference to it is written and its data is written
// once, however many references point to it.
//
//     CObjOStream out;
//     out.SetCodes(kSiteDocumentCodes);
//     out.Open(path, root->CountObjects());
//     out.WriteObject(root);
//     out.WriteObjects();   // data, table of contents, final header; closes
//
// On failure (a thrown number) the file is incomplete: close it with
// CloseFile and discard it. SaveArchive does all of this through a
// temporary file.
#include "Foundation/Archive/ObjStream.h"
#include "Foundation/Text/StringPool.h"
#include "Platform/StringTypes.h"
#include "Platform/WinPort.h"

#include <cerrno>
#include <string_view>

class CPersistentObj;

class CObjOStream : public CObjStream
{
public:
    CObjOStream() = default;

    // The creator code (low half) and the file type code (high half).
    void SetCodes(uint64_t codes);

    // Opens the file for writing and writes the placeholder header. A hint
    // above 0 reserves room for that many objects plus 400.
    void Open(const OsString& path, long sizeHint, ArchiveProgress progress = {});
    // The same on a stream already open for writing, which this object
    // then owns and closes.
    void Open(FILE* file, long sizeHint, ArchiveProgress progress = {});
    // Writes the object's reference (0 for none) and queues the object.
    void WriteObject(CPersistentObj* object);
    // Writes the data of every queued object (objects queued meanwhile
    // included), then the table of contents and the final header, and
    // closes the file.
    void WriteObjects();
    // Completes the header, writes the table of contents and rewrites the
    // header at offset 0.
    void WriteToc();
    // Closes the file without writing anything more.
    void CloseFile();

    // Typed values. Sizes and offsets that would not fit the format's
    // 32 bits (the file stays below 2 GiB) throw EFBIG.
    void WriteByte(uint8_t value);
    void WriteShort(int16_t value);
    void WriteInt(int32_t value);
    // Stored in 32 bits.
    void WriteLong(long value);
    void WriteInt64(int64_t value);
    void WriteDouble(double value);
    void WriteString(std::string_view text);
    void WriteStringUtf8(std::string_view text);
    // The pooled string's text, in the same form (none: the empty text).
    void WritePooledString(PooledString text);
    // Each coordinate in 32 bits.
    void WriteRect(const RECT& rect);
    void WriteBlob(const void* data, size_t size);
    // A 32-bit zero where old files kept a bitmap.
    void WritePlaceholder();
    // A 32-bit zero for a reserved block.
    void WriteZero();

private:
    void WriteBytes(const void* data, size_t size);
    void WriteHeader();

    uint32_t m_creator = 0;
    uint32_t m_type = 0;
};

// Writes a collection of object pointers: a 32-bit count, then one reference
// per element, reporting (index, count) after each when asked to.
template <class Collection>
void WriteColl(CObjOStream& out, const Collection& collection, const ArchiveProgress& progress = {})
{
    const size_t count = collection.size();
    if (count > static_cast<size_t>(kMaxArchiveOffset))
        ThrowArchiveError(EFBIG);
    out.WriteInt(static_cast<int32_t>(count));
    size_t i = 0;
    for (const auto& element : collection)
    {
        if (i == count)
            break;
        out.WriteObject(element);
        if (progress)
            progress(static_cast<int64_t>(i), static_cast<int64_t>(count));
        ++i;
    }
    if (i != count)
        CObjStream::Fail("WriteColl: corrupt collection coll.size=%ld, i=%ld\n", static_cast<long>(count),
                         static_cast<long>(i));
}
