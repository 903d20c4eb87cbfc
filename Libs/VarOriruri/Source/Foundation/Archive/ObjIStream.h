#pragma once
// Reads a graph of persistent objects back from an archive file.
//
//     CObjIStream in;
//     in.SetExpectedCodes(kSiteDocumentCodes);
//     in.Open(path);                       // header, table of contents, objects
//     CPersistentObj* root = in.ReadObject();
//     in.Close();
//
// The file is untrusted: every count, length and offset taken from it is
// checked against the file's size and the format's limits before memory is
// reserved or a seek is made, so a damaged file gives a thrown number, never
// a crash, a hang or a huge allocation. The objects read belong to whoever receives
// them (the root owns the rest); the stream never deletes them, also not
// when reading fails.
#include "Foundation/Archive/ObjStream.h"
#include "Foundation/Text/StringPool.h"
#include "Platform/StringTypes.h"
#include "Platform/WinPort.h"

#include <cstdint>
#include <string>
#include <vector>

class CPersistentObj;

class CObjIStream : public CObjStream
{
public:
    CObjIStream() = default;

    // The creator code (low half) and file type code (high half) the file
    // must carry; a creator of 0x2A2A2A2A accepts any creator.
    void SetExpectedCodes(uint64_t codes);

    // Opens the file, checks its header, reads its table of contents and,
    // for format 2, creates and reads every object that may be created up
    // front. Leaves the file at the start of the object area.
    void Open(const OsString& path, ArchiveProgress progress = {});
    // Reads a reference and returns the object it names (none for the null
    // reference or an entry that does not exist). Given an object, reads the
    // referenced data into it instead and returns it; this is meant for a
    // class that is not created up front (an object the reader made for the
    // entry would be replaced in the table, not deleted).
    CPersistentObj* ReadObject(CPersistentObj* object = nullptr);
    // Reads a reference to an object of class T (none allowed); a reference
    // to an object of another class throws 0xE000D.
    template <class T> T* ReadObjectOf()
    {
        CPersistentObj* object = ReadObject();
        if (!object)
            return nullptr;
        T* typed = dynamic_cast<T*>(object);
        if (!typed)
            ThrowArchiveError(kErrNewerOrCorrupt);
        return typed;
    }
    // The schema stored for the object's entry; 0 when it has none.
    uint16_t GetStoredSchema(const CPersistentObj* object) const;
    // Positions the file; a position outside the file throws 0xE000D.
    void Seek(int64_t offset, int origin);
    // Closes the file; a failing close throws its error number.
    void Close();

    int64_t GetFileSize() const { return m_fileSize; }
    // Bytes between the current position and the end of the file.
    int64_t GetRemaining() const { return m_fileSize - m_position; }
    bool IsSwapped() const { return m_header.m_swapped; }

    // Typed values, swapped for a file of the other byte order.
    uint8_t ReadByte();
    int16_t ReadShort();
    int32_t ReadInt();
    // Sign-extended from 32 bits.
    long ReadLong();
    int64_t ReadInt64();
    double ReadDouble();
    // Narrow text; bytes at or above 0x80 are dropped.
    std::string ReadString();
    // UTF-8 text, repaired with SanitizeUtf8.
    utfstring ReadStringUtf8();
    // Text read as ReadStringUtf8 does, interned in the shared pool into the
    // handle (whose previous text loses one reference).
    void ReadPooledString(PooledString& text);
    RECT ReadRect();
    std::vector<uint8_t> ReadBlob();
    // Skips the block that old files kept where a bitmap was.
    void SkipPlaceholder();
    // Skips a reserved block: a 32-bit count and that many bytes.
    void SkipBlock();
    // Reads a 32-bit element count for elements of at least the given size;
    // 0 for a count that is 0 or negative. A count whose elements could not
    // fit in the rest of the file throws 108 before anything is reserved.
    uint32_t ReadCount(size_t minimumElementSize);

private:
    void ReadBytes(void* data, size_t size);
    std::string ReadCountedBytes();
    void ReadHeader();
    // Reads an object's data at its entry and checks it when it was created
    // on demand; returns to the position after the reference.
    void ReadEntryObject(CPersistentObj* object, const struct CTocEntry& entry, bool created, int64_t resume);

    uint32_t m_expectedCreator = 0;
    uint32_t m_expectedType = 0;
    int64_t m_fileSize = 0;
    int m_depth = 0;
    // What may be read in all: a few times the file. A sound file is read
    // about once; a file whose entries send the reader over the same bytes
    // again and again fails instead of taking quadratic time and memory.
    int64_t m_readBudget = 0;
};

// Reads a collection of object pointers written by WriteColl, appending each
// element (none included).
template <class T> void ReadColl(CObjIStream& in, std::vector<T*>& collection)
{
    const uint32_t count = in.ReadCount(4);
    collection.reserve(collection.size() + count);
    for (uint32_t i = 0; i < count; ++i)
        collection.push_back(in.ReadObjectOf<T>());
}
