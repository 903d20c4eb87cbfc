// The class registry.
#include "Foundation/Archive/PersistentObj.h"

#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjStream.h"

namespace
{
// Constant-initialised, so registrations from any unit's static
// initialisation find it ready.
constinit PersistentClassEntry* s_classes = nullptr;
} // namespace

CPersistentObj::~CPersistentObj()
{
    // The derived parts are already destroyed at this point, so the object can serve only as an
    // address to look up.
    CObjIStream::NoteDeleted(this);
}

void CPersistentObj::RegisterClass(PersistentClassEntry& entry, const CPersistentObj& prototype,
                                   PersistentFactory factory)
{
    RegisterClass(entry, prototype.GetClassTag(), prototype.GetSchema(), factory);
}

void CPersistentObj::RegisterClass(PersistentClassEntry& entry, uint32_t tag, uint16_t schema,
                                   PersistentFactory factory)
{
    entry.m_factory = factory;
    entry.m_tag = tag;
    entry.m_schema = schema;
    // The entry itself is the list node, so it must live as long as the registry and be registered
    // only once; registering the head again would link it to itself.
    entry.m_next = s_classes;
    s_classes = &entry;
}

const PersistentClassEntry* LookupPersistentClass(uint32_t tag)
{
    // The search runs from the newest entry, so of two classes with one tag the later registered
    // is found.
    for (const PersistentClassEntry* entry = s_classes; entry; entry = entry->m_next)
        if (entry->m_tag == tag)
            return entry;
    return nullptr;
}

const PersistentClassEntry* FindPersistentClass(uint32_t tag)
{
    const PersistentClassEntry* entry = LookupPersistentClass(tag);
    if (!entry)
        ThrowArchiveError(kErrNewerOrCorrupt);
    return entry;
}

CPersistentObj* CreatePersistentObject(uint32_t tag, uint16_t schema)
{
    const PersistentClassEntry* entry = FindPersistentClass(tag);
    // A class now at schema 3 accepts stored schemas 1 to 3 and refuses 4.
    if (entry->m_schema < schema)
        ThrowArchiveError(kErrNewerVersion);
    return entry->m_factory();
}
