/*
 * Gathers the places where a rule fired and moves them to and from the document archive. Ids come
 * in singly through AddLocation or in bulk through MergeLocations, which hands over to
 * AddLocations when the other issue has a location map. The id list and the optional map stand
 * side by side: AddLocations puts an id in the list even when its record is left out of the map.
 * Read and Write must take the fields in the same order.
 */
#include "Crawl/Issue.h"

#include "Crawl/PagePersistence.h"
#include "Foundation/LogContext.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "WebAccess/Http/PageHeaders.h"

#include <limits>

extern CLogContext g_theLog;

namespace
{
// Registered in this order: issues, location maps, location records.
CPersistentClass<CIssue> s_issueClass;
CPersistentClass<CLocDataMap> s_locationMapClass;
CPersistentClass<CLocData> s_locationDataClass;
} // namespace

CIssue::~CIssue()
{
    m_locationMap.reset();
    FreeLists();
}

void CIssue::AddLocation(uint64_t id)
{
    // Only the last id is compared, so 7, 7, 9 is kept as 7, 9, while 7, 9, 7 stays as it is.
    if (m_locations.empty() || m_locations.back() != id)
        m_locations.push_back(id);
}

void CIssue::MergeLocations(const CIssue& other, uint64_t extraId)
{
    // With a map, the ids come from its keys and not from the other issue's id list.
    if (other.m_locationMap)
    {
        AddLocations(*other.m_locationMap);
    }
    else
    {
        for (const uint64_t id : other.m_locations)
        {
            if (m_locations.size() >= kMaxLocations)
                break;
            AddLocation(id);
            // The list already held the extra id; clearing it to 0 keeps it from being added again
            // after the loop.
            if (id == extraId)
                extraId = 0;
        }
    }
    if (m_locations.size() < kMaxLocations && extraId != 0)
        AddLocation(extraId);
}

void CIssue::AddLocations(const CLocDataMap& map)
{
    for (const auto& entry : map.m_entries)
    {
        if (m_locations.size() >= kMaxLocations)
            break;
        m_locations.push_back(entry.first);
    }
    if (!m_locationMap)
        m_locationMap = std::make_unique<CLocDataMap>();
    // Once the ids reach the cap, no record is copied. With 499 ids held and a map of 3, one id
    // goes in, the count is 500 and all three records stay out.
    if (m_locations.size() < kMaxLocations)
    {
        for (const auto& [id, data] : map.m_entries)
            if (!data.IsDefault())
                m_locationMap->m_entries[id] = data;
    }
    // A map left without records is dropped, so that GetLocation and Write meet a null pointer
    // instead.
    if (m_locationMap->m_entries.empty())
        m_locationMap.reset();
}

bool CIssue::GetLocation(uint64_t id, CLocData& out) const
{
    out.SetDefault();
    if (!m_locationMap)
        return false;
    const auto found = m_locationMap->m_entries.find(id);
    if (found == m_locationMap->m_entries.end())
        return false;
    out = found->second;
    return true;
}

// The other issue must not be this one: the reset below would drop the map before it could be
// copied. The assignment operator checks for that before it calls here.
void CIssue::CopyFrom(const CIssue& other)
{
    m_rule = other.m_rule;
    m_related = other.m_related;
    m_locations = other.m_locations;
    m_texts = other.m_texts;
    m_locationMap.reset();
    if (other.m_locationMap)
    {
        m_locationMap = std::make_unique<CLocDataMap>();
        m_locationMap->m_entries = other.m_locationMap->m_entries;
    }
}

void CIssue::FreeLists()
{
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint64_t>().swap(m_locations);
    std::vector<utfstring>().swap(m_texts);
}

void CIssue::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CIssue::Read\n");
    const uint16_t schema = in.GetStoredSchema(this);
    m_rule = in.ReadObject();
    m_related = in.ReadObject();
    const uint32_t count = in.ReadCount(8);
    m_locations.reserve(m_locations.size() + count);
    for (uint32_t i = 0; i < count; ++i)
        m_locations.push_back(static_cast<uint64_t>(in.ReadInt64()));
    ReadStrColl(in, m_texts);
    // Schema 1 ends after the texts and has no location map.
    if (schema < 2)
        return;
    auto map = std::make_unique<CLocDataMap>();
    if (ReadObjectInPlace(in, map.get()))
        m_locationMap = std::move(map);
}

void CIssue::Write(CObjOStream& out)
{
    out.WriteObject(m_rule);
    out.WriteObject(m_related);
    const size_t size = m_locations.size();
    const size_t counted = static_cast<size_t>(std::distance(m_locations.begin(), m_locations.end()));
    if (counted != size)
        CObjStream::Warn("CountColl: corrupt collection coll.size=%ld, i=%ld\n", static_cast<long>(counted),
                         static_cast<long>(size));
    // The count is stored as a signed 32-bit number, so a longer list could not be written
    // truthfully.
    if (counted > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        CObjStream::Fail("WriteColl: corrupt collection coll.size=%ld, i=%ld\n", static_cast<long>(counted),
                         0L);
    out.WriteInt(static_cast<int32_t>(counted));
    size_t written = 0;
    for (const uint64_t id : m_locations)
    {
        out.WriteInt64(static_cast<int64_t>(id));
        ++written;
    }
    if (written != counted)
        CObjStream::Fail("WriteColl: corrupt collection coll.size=%ld, i=%ld\n", static_cast<long>(counted),
                         static_cast<long>(written));
    WriteStrColl(out, m_texts);
    out.WriteObject(m_locationMap.get());
}
