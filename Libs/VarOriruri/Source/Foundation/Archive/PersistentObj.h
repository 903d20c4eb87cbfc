#pragma once
// The base of every object the saved document holds, and the class registry
// that recreates objects from their stored class tags.
//
// A persistent class derives from CPersistentObj, overrides Read and Write
// (Read accepts every older schema of the class, Write writes the newest),
// and registers itself once at the end of its unit:
//
//     static CPersistentClass<CPage> s_pageClass;
#include <cstdint>

class CObjIStream;
class CObjOStream;
class CPersistentObj;

// A class tag: four characters, the first in the most significant byte.
constexpr uint32_t MakeClassTag(const char (&text)[5])
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(text[3]));
}

using PersistentFactory = CPersistentObj* (*)();

// One registered class. Entries are static objects linked into one list,
// newest first; the list is built during static initialisation and never
// changes afterwards.
struct PersistentClassEntry
{
    PersistentFactory m_factory = nullptr;
    uint32_t m_tag = 0;
    uint16_t m_schema = 0;
    PersistentClassEntry* m_next = nullptr;
};

class CPersistentObj
{
public:
    CPersistentObj() = default;
    // Tells the streams reading on this thread that the object is gone.
    virtual ~CPersistentObj();

    // Reads the fields in the order Write wrote them, accepting the older
    // layouts of the class (CObjIStream::GetStoredSchema tells which).
    virtual void Read(CObjIStream& in) = 0;
    // Writes the fields in the newest layout.
    virtual void Write(CObjOStream& out) = 0;
    // Whether an object created on demand is usable after reading.
    virtual bool IsValid() const { return true; }
    // How many persistent objects this one stands for (itself and what it
    // owns); the writer's size hint.
    virtual long CountObjects() const { return 1; }
    virtual uint32_t GetClassTag() const = 0;
    // The schema version the class writes now (never 0).
    virtual uint16_t GetSchema() const = 0;
    // Whether the reader may create and read the object up front, before
    // anything refers to it.
    virtual bool CanPreCreate() const { return true; }

    // Fills the entry with the factory and the prototype's tag and schema and
    // puts it at the head of the registry.
    static void RegisterClass(PersistentClassEntry& entry, const CPersistentObj& prototype,
                              PersistentFactory factory);
    // The same with the tag and schema given.
    static void RegisterClass(PersistentClassEntry& entry, uint32_t tag, uint16_t schema,
                              PersistentFactory factory);
};

// The first registered class with the tag; throws 0xE000D when there is none.
const PersistentClassEntry* FindPersistentClass(uint32_t tag);
// The first registered class with the tag, or none.
const PersistentClassEntry* LookupPersistentClass(uint32_t tag);
// A new, empty object of the class with the tag. Throws 0xE000D when no class
// has the tag and 0xE000F when the registered schema is older than the one
// given. Returns what the factory returns (possibly none).
CPersistentObj* CreatePersistentObject(uint32_t tag, uint16_t schema);

// Registers T at construction; one static instance per persistent class.
template <class T> class CPersistentClass
{
public:
    CPersistentClass()
    {
        // A class that names its tag and schema is registered without a
        // prototype: registration runs in static initialisation, before the
        // globals of other files (the settings a map style reads its defaults
        // from) are constructed.
        if constexpr (requires {
                          T::kClassTag;
                          T::kSchema;
                      })
            CPersistentObj::RegisterClass(m_entry, T::kClassTag, T::kSchema, &Create);
        else
        {
            const T prototype;
            CPersistentObj::RegisterClass(m_entry, prototype, &Create);
        }
    }
    CPersistentClass(const CPersistentClass&) = delete;
    CPersistentClass& operator=(const CPersistentClass&) = delete;

private:
    static CPersistentObj* Create() { return new T; }

    PersistentClassEntry m_entry;
};
