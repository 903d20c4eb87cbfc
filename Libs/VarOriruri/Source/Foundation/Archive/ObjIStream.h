#pragma once
// Reads a graph of persistent objects back from an archive file.
//
//     CObjIStream in;
//     in.SetExpectedCodes(kSiteDocumentCodes);
//     in.Open(path);                       // header, table of contents, objects
//     std::unique_ptr<CSite> root = in.ReadOwnedObjectOf<CSite>();
//     in.Close();
//
// The file is untrusted: every count, length and offset taken from it is
// checked against the file's size and the format's limits before memory is
// reserved or a seek is made, so a damaged file gives a thrown number, never
// a crash, a hang or a huge allocation.
//
// Ownership: the stream holds every object it makes until an owner claims it
// with ReadOwnedObjectOf (or ClaimObject). A plain ReadObject hands out a
// reference and keeps the object with the stream, so a damaged file that
// names one object from two owners gives it to the first only. What nobody
// claimed is deleted with the stream, or given to the keeper a document's
// root names (KeepUnclaimedIn). So that a graph read in part can be deleted in any order,
// no destructor follows a pointer to an object it does not own unless that
// pointer was checked after reading (the page tree's links are).
//
// An owner may let an object go while the file is still read (a reader that
// only copies values, a damaged file that names one object from two
// owners). Every persistent object tells the streams reading on its thread
// when it is deleted, so the table forgets it: a later reference to it reads
// as none, never as the freed object. A stream is made, read and deleted on
// one thread.
#include "Foundation/Archive/ObjStream.h"
#include "Foundation/OwningVector.h"
#include "Foundation/Text/StringPool.h"
#include "Platform/StringTypes.h"
#include "Platform/WinPort.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CPersistentObj;

class CObjIStream : public CObjStream
{
public:
    CObjIStream();
    // Deletes the objects nobody claimed, or gives them to the keeper.
    ~CObjIStream() override;

    // Told by a persistent object as it is deleted: each stream alive on this
    // thread forgets it (see above).
    static void NoteDeleted(const CPersistentObj* object) noexcept;

    // The creator code (low half) and file type code (high half) the file
    // must carry; a creator of 0x2A2A2A2A accepts any creator.
    void SetExpectedCodes(uint64_t codes);

    // Opens the file, checks its header, reads its table of contents and,
    // for format 2, creates and reads every object that may be created up
    // front. Leaves the file at the start of the object area.
    void Open(const OsString& path, ArchiveProgress progress = {});
    // Reads a reference and returns the object it names (none for the null
    // reference, an entry that does not exist or an object deleted since it
    // was read). Given an object, reads the referenced data into it instead
    // and returns it; this is meant for a class that is not created up front
    // (an object the reader made for the entry would be replaced in the
    // table, not deleted).
    CPersistentObj* ReadObject(CPersistentObj* object = nullptr);
    // Reads a reference to an object of class T (none allowed); a reference
    // to an object of another class throws 0xE000D.
    template <class T> T* ReadObjectOf()
    {
        const auto isClass = [](const CPersistentObj* object)
        { return dynamic_cast<const T*>(object) != nullptr; };
        return static_cast<T*>(ReadReference(isClass));
    }
    // Reads a reference to an object of class T that the caller will own.
    // None for the null reference, and none (logged) when the object is not
    // the stream's to give: an object given to ReadObject, or one another
    // owner claimed already.
    template <class T> std::unique_ptr<T> ReadOwnedObjectOf()
    {
        T* object = ReadObjectOf<T>();
        if (!object)
            return nullptr;
        std::unique_ptr<CPersistentObj> claimed = ClaimObject(object);
        return std::unique_ptr<T>(claimed ? static_cast<T*>(claimed.release()) : nullptr);
    }
    // Takes an object the stream made for an owner that decided after
    // reading the reference; none (logged) when it is not the stream's to
    // give.
    std::unique_ptr<CPersistentObj> ClaimObject(CPersistentObj* object);
    // Whether the stream still holds the object (made by it, not claimed).
    bool IsUnclaimed(const CPersistentObj* object) const;
    // When the stream ends, every object no owner claimed goes to the keeper
    // instead of being deleted: a root that points at objects it does not
    // own keeps them alive while it lives (a document's issues name rules
    // nobody owns; a damaged file's objects may be named only from objects
    // nobody owns). The keeper must outlive the stream.
    void KeepUnclaimedIn(std::vector<std::unique_ptr<CPersistentObj>>& keeper) { m_keeper = &keeper; }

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
    // Reads a reference as ReadObject does; an object the test refuses
    // throws 0xE000D, one made for the reference before it is read.
    CPersistentObj* ReadReference(bool (*isClass)(const CPersistentObj*));
    CPersistentObj* ReadReference(uint32_t number, int64_t resume, bool (*isClass)(const CPersistentObj*));
    void ReadBytes(void* data, size_t size);
    std::string ReadCountedBytes();
    void ReadHeader();
    // Reads an object's data at its entry and checks it when it was created
    // on demand; returns to the position after the reference.
    void ReadEntryObject(CPersistentObj* object, const struct CTocEntry& entry, bool created, int64_t resume);
    // Keeps an object the stream made; returns it.
    CPersistentObj* KeepMade(std::unique_ptr<CPersistentObj> object);
    // Forgets an object that is being deleted.
    void Forget(const CPersistentObj* object) noexcept;
    friend class CToc;

    uint32_t m_expectedCreator = 0;
    uint32_t m_expectedType = 0;
    int64_t m_fileSize = 0;
    int m_depth = 0;
    // What may be read in all: a few times the file. A sound file is read
    // about once; a file whose entries send the reader over the same bytes
    // again and again fails instead of taking quadratic time and memory.
    int64_t m_readBudget = 0;
    // The objects the stream made, in the order it made them; a claimed
    // object leaves an empty slot.
    std::vector<std::unique_ptr<CPersistentObj>> m_made;
    std::unordered_map<const CPersistentObj*, size_t> m_madeIndex;
    std::vector<std::unique_ptr<CPersistentObj>>* m_keeper = nullptr;
    // The stream made before this one on the same thread, still alive.
    CObjIStream* m_outer = nullptr;
};

// Reads a collection of object pointers written by WriteColl, appending each
// element (none included). The elements stay with their owners.
template <class T> void ReadColl(CObjIStream& in, std::vector<T*>& collection)
{
    const uint32_t count = in.ReadCount(4);
    collection.reserve(collection.size() + count);
    for (uint32_t i = 0; i < count; ++i)
        collection.push_back(in.ReadObjectOf<T>());
}

// Reads a collection written by WriteColl whose elements the collection owns,
// appending each element; an element that is none, or not the stream's to
// give, is appended as none.
template <class T> void ReadOwnedColl(CObjIStream& in, std::vector<std::unique_ptr<T>>& collection)
{
    const uint32_t count = in.ReadCount(4);
    collection.reserve(collection.size() + count);
    for (uint32_t i = 0; i < count; ++i)
        collection.push_back(in.ReadOwnedObjectOf<T>());
}

// Reads a collection written by WriteColl into an owning vector, appending
// each element; an element that is none, or not the stream's to give, is
// left out.
template <class T> void ReadOwnedColl(CObjIStream& in, COwningVector<T>& collection)
{
    const uint32_t count = in.ReadCount(4);
    collection.reserve(collection.size() + count);
    for (uint32_t i = 0; i < count; ++i)
        if (std::unique_ptr<T> element = in.ReadOwnedObjectOf<T>())
            collection.push_back(std::move(element));
}
