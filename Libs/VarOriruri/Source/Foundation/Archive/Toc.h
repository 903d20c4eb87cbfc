#pragma once
// The archive's table of contents: one entry per stored object, in file
// order, and an index from object to entry number. Entry 0 is the null
// entry, which stands for the null reference. The table never deletes the
// objects it names.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class CObjIStream;
class CObjOStream;
class CPersistentObj;

struct CTocEntry
{
    uint32_t m_number = 0;
    uint32_t m_tag = 0;
    uint32_t m_offset = 0;
    uint32_t m_length = 0;
    uint16_t m_schema = 0;
    // In memory only.
    CPersistentObj* m_object = nullptr;
    // The entry's object was deleted while the file was read: a reference to
    // it reads as none and makes no new object.
    bool m_gone = false;
};

class CToc
{
public:
    // Holds only the null entry.
    CToc();

    CToc(const CToc&) = delete;
    CToc& operator=(const CToc&) = delete;

    size_t GetCount() const { return m_entries.size(); }
    // The entry with the number, or none.
    CTocEntry* Find(uint32_t number);
    const CTocEntry* Find(uint32_t number) const;
    // The number of the object's entry; false when it has none.
    bool Lookup(const CPersistentObj* object, uint32_t* number) const;
    size_t GetIndexSize() const { return m_index.size(); }

    // Writing: the entry number of the object, appending a new entry (tag and
    // schema from the object, offset and length not yet known) when the
    // object has none. The null object is entry 0.
    uint32_t Add(CPersistentObj* object);
    void Reserve(size_t count);
    // The 32-bit entry count followed by every entry.
    void Write(CObjOStream& out) const;

    // Reading: replaces the table with the entries read at the stream's
    // position, each checked as it is read (0xE000D for a malformed entry or
    // an unknown class tag).
    void Read(CObjIStream& in);
    // Appends an entry as read (tests and the reader).
    void Append(const CTocEntry& entry);
    // Records the object for the entry and in the index.
    void SetObject(uint32_t number, CPersistentObj* object);
    // Forgets an object that is being deleted: its entry is gone and the
    // index no longer names it. False when the table does not hold it.
    bool ForgetObject(const CPersistentObj* object);
    // Old documents stored their network maps under the tag of another map
    // class: when the table holds a NetM and a SimS entry, NetM becomes SimM.
    void RetagLegacyMaps();
    // Format 2: creates every object that may be created up front and reads
    // them all, from the last entry to the first.
    void ReadObjects(CObjIStream& in);

private:
    std::vector<CTocEntry> m_entries;
    std::map<const CPersistentObj*, uint32_t> m_index;
};
