/*
 * Loads and stores location records and the map that holds them by id. Writing uses one layout, a
 * count followed by id and record pairs, while reading also takes an earlier layout that held only
 * texts. The field order in each Write must match its Read.
 */
#include "Crawl/LocData.h"

#include "Crawl/PagePersistence.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"

#include <limits>

void CLocData::SetDefault()
{
    m_text.clear();
    m_mark1 = kDefaultMark1;
    m_mark2 = kDefaultMark2;
}

void CLocData::Read(CObjIStream& in)
{
    // Schema 0 consumes nothing and leaves the record's present values standing.
    if (in.GetStoredSchema(this) == 0)
        return;
    m_text = in.ReadStringUtf8();
    m_mark1 = in.ReadByte();
    m_mark2 = in.ReadByte();
}

void CLocData::Write(CObjOStream& out)
{
    out.WriteStringUtf8(m_text);
    out.WriteByte(m_mark1);
    out.WriteByte(m_mark2);
}

void CLocDataMap::Read(CObjIStream& in)
{
    const uint16_t schema = in.GetStoredSchema(this);
    if (schema == 2)
    {
        const uint32_t count = in.ReadCount(12);
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint64_t id = static_cast<uint64_t>(in.ReadInt64());
            CLocData stored;
            ReadObjectInPlace(in, &stored);
            // A repeated id overwrites the earlier record, so the last one read wins.
            m_entries[id] = stored;
        }
    }
    else if (schema == 1)
    {
        const uint32_t count = in.ReadCount(12);
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint64_t id = static_cast<uint64_t>(in.ReadInt64());
            CLocData& data = m_entries[id];
            // This layout stores no marks, so they get the defaults; the reset also clears what a
            // repeated id left behind.
            data.SetDefault();
            data.m_text = in.ReadStringUtf8();
        }
    }
}

void CLocDataMap::Write(CObjOStream& out)
{
    const size_t size = m_entries.size();
    // The count is stored as a signed 32-bit value, so a larger map cannot be represented.
    if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        CObjStream::Fail("WriteMap: corrupt collection coll.size=%ld, i=%ld\n", static_cast<long>(size), 0L);
    out.WriteInt(static_cast<int32_t>(size));
    size_t written = 0;
    for (auto& [id, data] : m_entries)
    {
        out.WriteInt64(static_cast<int64_t>(id));
        out.WriteObject(&data);
        ++written;
    }
    if (written != size)
        CObjStream::Fail("WriteMap: corrupt collection coll.size=%ld, i=%ld\n", static_cast<long>(size),
                         static_cast<long>(written));
}
