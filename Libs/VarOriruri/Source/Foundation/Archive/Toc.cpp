// The archive's table of contents.
#include "Foundation/Archive/Toc.h"

#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/Archive/PersistentObj.h"
#include "Foundation/LogContext.h"

#include <memory>

namespace
{
CTocEntry NullEntry()
{
    CTocEntry entry;
    entry.m_tag = kArchiveNoValue;
    entry.m_offset = kArchiveNoValue;
    entry.m_length = kArchiveNoValue;
    return entry;
}

// Whether an entry read from a file is well formed. Only the null entry may
// carry the "no value" fields, and it must carry all of them.
bool IsWellFormed(const CTocEntry& entry, size_t position, uint32_t version, int64_t fileSize)
{
    if (entry.m_number != position)
        return false;
    if (entry.m_number == 0)
        return entry.m_tag == kArchiveNoValue && entry.m_offset == kArchiveNoValue &&
               entry.m_length == kArchiveNoValue && entry.m_schema == 0;
    if (entry.m_tag == kArchiveNoValue || entry.m_offset == kArchiveNoValue ||
        entry.m_length == kArchiveNoValue || entry.m_schema == 0)
        return false;
    // The data must lie inside the file. Format 1 records the offset of the
    // reference that precedes the data.
    const int64_t end =
        version == 1 ? int64_t{entry.m_offset} + 4 : int64_t{entry.m_offset} + int64_t{entry.m_length};
    return entry.m_offset <= kMaxArchiveOffset && end <= fileSize;
}
} // namespace

CToc::CToc()
{
    m_entries.push_back(NullEntry());
}

CTocEntry* CToc::Find(uint32_t number)
{
    return number < m_entries.size() ? &m_entries[number] : nullptr;
}

const CTocEntry* CToc::Find(uint32_t number) const
{
    return number < m_entries.size() ? &m_entries[number] : nullptr;
}

bool CToc::Lookup(const CPersistentObj* object, uint32_t* number) const
{
    const auto found = m_index.find(object);
    if (found == m_index.end())
        return false;
    *number = found->second;
    return true;
}

uint32_t CToc::Add(CPersistentObj* object)
{
    if (!object)
        return 0;
    const auto [found, added] = m_index.emplace(object, static_cast<uint32_t>(m_entries.size()));
    if (!added)
        return found->second;
    CTocEntry entry;
    entry.m_number = found->second;
    entry.m_tag = object->GetClassTag();
    entry.m_schema = object->GetSchema();
    entry.m_offset = kArchiveNoValue;
    entry.m_length = kArchiveNoValue;
    entry.m_object = object;
    m_entries.push_back(entry);
    return entry.m_number;
}

void CToc::Reserve(size_t count)
{
    m_entries.reserve(count);
}

void CToc::Write(CObjOStream& out) const
{
    out.WriteInt(static_cast<int32_t>(m_entries.size()));
    for (const CTocEntry& entry : m_entries)
    {
        out.WriteInt(static_cast<int32_t>(entry.m_number));
        out.WriteInt(static_cast<int32_t>(entry.m_tag));
        out.WriteInt(static_cast<int32_t>(entry.m_offset));
        out.WriteInt(static_cast<int32_t>(entry.m_length));
        out.WriteShort(static_cast<int16_t>(entry.m_schema));
    }
    g_theLog.Log(kLogTrace, "CToc::Write %d toc entries, %d map entries\n",
                 static_cast<int>(m_entries.size()), static_cast<int>(m_index.size()));
}

void CToc::Read(CObjIStream& in)
{
    m_entries.clear();
    m_index.clear();
    const int32_t count = in.ReadInt();
    if (count < 0 || static_cast<uint32_t>(count) > kMaxTocEntries)
        ThrowArchiveError(kErrNewerOrCorrupt);
    // Entries that are not there are not reserved.
    if (int64_t{count} * int64_t{kTocEntrySize} > in.GetRemaining())
        ThrowArchiveError(kArchiveErrNoErrno);
    m_entries.reserve(static_cast<size_t>(count));
    const uint32_t version = in.GetHeader().m_version;
    for (int32_t i = 0; i < count; ++i)
    {
        CTocEntry entry;
        entry.m_number = static_cast<uint32_t>(in.ReadInt());
        entry.m_tag = static_cast<uint32_t>(in.ReadInt());
        entry.m_offset = static_cast<uint32_t>(in.ReadInt());
        entry.m_length = static_cast<uint32_t>(in.ReadInt());
        entry.m_schema = static_cast<uint16_t>(in.ReadShort());
        if (!IsWellFormed(entry, m_entries.size(), version, in.GetFileSize()))
            ThrowArchiveError(kErrNewerOrCorrupt);
        if (entry.m_number != 0)
            FindPersistentClass(entry.m_tag);
        m_entries.push_back(entry);
    }
}

void CToc::Append(const CTocEntry& entry)
{
    m_entries.push_back(entry);
    if (entry.m_object)
        m_index[entry.m_object] = static_cast<uint32_t>(m_entries.size() - 1);
}

void CToc::SetObject(uint32_t number, CPersistentObj* object)
{
    CTocEntry* entry = Find(number);
    if (!entry)
        return;
    entry->m_object = object;
    entry->m_gone = false;
    if (object)
        m_index[object] = number;
}

bool CToc::ForgetObject(const CPersistentObj* object)
{
    const auto found = m_index.find(object);
    if (found == m_index.end())
        return false;
    if (CTocEntry* entry = Find(found->second); entry && entry->m_object == object)
    {
        entry->m_object = nullptr;
        entry->m_gone = true;
    }
    m_index.erase(found);
    return true;
}

void CToc::RetagLegacyMaps()
{
    constexpr uint32_t netMap = MakeClassTag("NetM");
    constexpr uint32_t simStyle = MakeClassTag("SimS");
    constexpr uint32_t simMap = MakeClassTag("SimM");
    bool hasNetMap = false;
    bool hasSimStyle = false;
    for (const CTocEntry& entry : m_entries)
    {
        hasNetMap = hasNetMap || entry.m_tag == netMap;
        hasSimStyle = hasSimStyle || entry.m_tag == simStyle;
    }
    if (!hasNetMap || !hasSimStyle)
        return;
    for (CTocEntry& entry : m_entries)
        if (entry.m_tag == netMap)
            entry.m_tag = simMap;
}

void CToc::ReadObjects(CObjIStream& in)
{
    // Only the objects made here are read in the pass below. Objects that may
    // not be created up front are created (and read) when the first
    // reference to them is read, possibly during this pass; they must not be
    // read a second time.
    std::vector<uint32_t> made;
    for (CTocEntry& entry : m_entries)
    {
        if (entry.m_number == 0)
            continue;
        std::unique_ptr<CPersistentObj> object(CreatePersistentObject(entry.m_tag, entry.m_schema));
        if (!object || !object->CanPreCreate())
            continue;
        SetObject(entry.m_number, in.KeepMade(std::move(object)));
        made.push_back(entry.m_number);
    }

    const int64_t total = static_cast<int64_t>(m_entries.size());
    int64_t done = 0;
    auto next = made.rbegin();
    for (size_t i = m_entries.size(); i-- > 0;)
    {
        if (next != made.rend() && *next == i)
        {
            ++next;
            // Copied: reading may not add entries, but keep no reference
            // into the table across an object's own code.
            const CTocEntry entry = m_entries[i];
            // An object read before it may have claimed this one and let it
            // go (a damaged file that names it twice): nothing is left to
            // read into.
            if (entry.m_object)
            {
                in.Seek(entry.m_offset, SEEK_SET);
                entry.m_object->Read(in);
                const int64_t end = int64_t{entry.m_offset} + int64_t{entry.m_length};
                if (in.Tell() > end)
                    CObjStream::Fail("CToc::ReadObjects file pos %ld beyond object (pos=%ld, len=%ld)\n",
                                     static_cast<long>(in.Tell()), static_cast<long>(entry.m_offset),
                                     static_cast<long>(entry.m_length));
            }
        }
        in.ReportProgress(++done, total);
    }
}
