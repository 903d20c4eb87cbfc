// The page's stored form ('Page'). Reading accepts every schema a document
// may hold; fields an older schema lacks keep the values of a new page.
#include "Crawl/PagePersistence.h"

#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/PageTree.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/LogContext.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"

#include <limits>
#include <memory>
#include <type_traits>

extern CLogContext g_theLog;

namespace
{
// Documents of these application builds may hold link collections whose
// count is larger than the references that follow.
constexpr uint32_t kFirstBuildWithShortCollections = 588;
// Both limits belong to the range: a document of build 588 or 604 is read with the
// short-collection check, one of 587 or 605 without it.
constexpr uint32_t kLastBuildWithShortCollections = 604;
// Documents of this build and older did not store the expanded flag.
constexpr uint32_t kLastBuildWithoutExpanded = 414;

// The status codes of the status indexes of the oldest records.
int32_t StatusOfIndex(int16_t index)
{
    // An index outside 0 to 4 does not fail; it answers 404, the same as index 1.
    switch (index)
    {
    case 0:
        return 1000;
    case 1:
        return 404;
    case 2:
        return 900;
    case 3:
        return 1002;
    case 4:
        return 200;
    default:
        return 404;
    }
}

// A collection of link references. Empty entries, and entries that are not
// links, are left out; so is a link for a collection that owns its links
// that another owner took.
template <class Links> void ReadLinkColl(CObjIStream& in, Links& links)
{
    // The build in the document's header, not the page's schema, decides how the count is read and
    // how a wrong entry is treated.
    const uint32_t build = in.GetHeader().m_build;
    const bool checked = build >= kFirstBuildWithShortCollections && build <= kLastBuildWithShortCollections;
    uint32_t count = 0;
    if (checked)
    {
        // A zero or negative count means an empty collection.
        const long stored = in.ReadLong();
        count = stored > 0 ? static_cast<uint32_t>(stored) : 0;
    }
    else
    {
        count = in.ReadCount(4);
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        // Kept for each entry, so that an entry which turns out to belong to the next field can be
        // given back to the stream.
        const int64_t position = in.Tell();
        CPersistentObj* object = in.ReadObject();
        // A null or foreign object here means that the references ran out before the count did.
        // With a count of 5 and three links, the read at i=3 takes the field that follows, so the
        // stream goes back and the caller reads that field itself. The three links are kept.
        if (checked && (!object || object->GetClassTag() != CLink::kClassTag))
        {
            CObjStream::Warn("ReadColl: invalid collection size i=%ld, count=%ld\n", static_cast<long>(i),
                             static_cast<long>(count));
            in.Seek(position, SEEK_SET);
            return;
        }
        if (!object)
            continue;
        // In the other builds a null entry is merely skipped, while an object of another class
        // ends the read with an error.
        auto* link = dynamic_cast<CLink*>(object);
        if (!link)
            ThrowArchiveError(kErrNewerOrCorrupt);
        // Only an owning collection takes the link out of the archive's hands; the other kind
        // keeps a bare pointer to a link that is owned elsewhere.
        if constexpr (std::is_same_v<Links, COwningVector<CLink>>)
        {
            std::unique_ptr<CPersistentObj> claimed = in.ClaimObject(link);
            if (claimed)
                links.push_back(std::unique_ptr<CLink>(static_cast<CLink*>(claimed.release())));
        }
        else
            links.push_back(link);
    }
}

// A collection of records held by value, each read in place.
template <class Record> void ReadValueColl(CObjIStream& in, std::vector<Record>& records)
{
    const uint32_t count = in.ReadCount(4);
    for (uint32_t i = 0; i < count; ++i)
    {
        // A new record for each entry, so no field carries over from the one before. It can be
        // moved into the vector because ReadObjectInPlace has already cleared the archive's
        // pointer to it.
        Record fresh;
        if (ReadObjectInPlace(in, &fresh))
            records.push_back(std::move(fresh));
    }
}

template <class Record> void WriteValueColl(CObjOStream& out, std::vector<Record>& records)
{
    // WriteColl takes pointers, so the records are listed by address. The vector must not grow or
    // shrink until the call returns.
    std::vector<CPersistentObj*> objects;
    objects.reserve(records.size());
    for (Record& record : records)
        objects.push_back(&record);
    WriteColl(out, objects);
}

} // namespace

bool ReadObjectInPlace(CObjIStream& in, CPersistentObj* object)
{
    // The reference number is only looked at here; ReadObject needs to read it again, hence the
    // kept position.
    const int64_t position = in.Tell();
    const uint32_t number = static_cast<uint32_t>(in.ReadInt());
    if (number == 0)
        return false;
    const CTocEntry* entry = in.GetToc().Find(number);
    // Checked before any field is read, as the record's layout must match the object's class. An
    // entry that already has an object was read elsewhere and cannot be read into a second one.
    if (!entry || entry->m_tag != object->GetClassTag() || entry->m_object)
        ThrowArchiveError(kErrNewerOrCorrupt);
    in.Seek(position, SEEK_SET);
    in.ReadObject(object);
    // Without this the table would keep the address of an object that may soon move or go out of
    // scope. The pointer is cleared only if it is this object's.
    if (CTocEntry* read = in.GetToc().Find(number); read && read->m_object == object)
        read->m_object = nullptr;
    return true;
}

void ReadStringMap(CObjIStream& in, std::map<PooledString, PooledString, PooledStringLess>& map)
{
    SharedPool& pool = SharedStringPool();
    const uint32_t count = in.ReadCount(8);
    for (uint32_t i = 0; i < count; ++i)
    {
        PooledString name = pool.Empty();
        PooledString value = pool.Empty();
        in.ReadPooledString(name);
        in.ReadPooledString(value);
        // The map keeps its first key on a duplicate, so the reference taken for the second name
        // is given back, as is that of the value being replaced. The pairs a=1, a=2 end as a=2.
        const auto [entry, added] = map.emplace(name, value);
        if (!added)
        {
            pool.Release(name);
            pool.Release(entry->second);
            entry->second = value;
        }
    }
}

void WriteStringMap(CObjOStream& out, const std::map<PooledString, PooledString, PooledStringLess>& map)
{
    // The count is stored as a signed 32-bit number; a larger map fails before anything of it is
    // written.
    if (map.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        ThrowArchiveError(EFBIG);
    out.WriteInt(static_cast<int32_t>(map.size()));
    for (const auto& [name, value] : map)
    {
        out.WritePooledString(name);
        out.WritePooledString(value);
    }
}

void CPage::Write(CObjOStream& out)
{
    // The order of these calls is the format. Fields stand in the order in which the schemas added
    // them and Read takes them in the same order, so a new field goes after the last one, together
    // with a higher schema that Read tests for.
    g_theLog.Log(kLogTrace, "CPage::Write '%hs'\n", Title().c_str());
    WriteColl(out, m_linksIn);
    WriteColl(out, m_linksOut);
    out.WriteObject(m_pageStruct.get());
    out.WriteObject(m_site);
    out.WriteObject(m_link.get());
    out.WriteObject(m_baseLink.get());
    // These flags are stored as single bytes and again within m_flags further down; on reading,
    // the bytes win.
    out.WriteByte(TestFlag(PageFlag::Visited) ? 1 : 0);
    out.WriteByte(TestFlag(PageFlag::FollowLinks) ? 1 : 0);
    out.WriteByte(TestFlag(PageFlag::Visible) ? 1 : 0);
    out.WriteInt(m_depth);
    // Stored in 16 bits. A status of -1 is written as 0xFFFF and comes back as -1, because Read
    // widens it with its sign.
    out.WriteShort(static_cast<int16_t>(m_headers.GetStatus()));
    out.WritePlaceholder();
    out.WritePooledString(m_title);
    out.WritePooledString(m_shortTitle);
    out.WriteStringUtf8(m_headers.m_statusText);
    out.WriteInt64(static_cast<int64_t>(m_headers.m_lastModified));
    out.WriteInt64(m_headers.m_expires);
    out.WriteByte(TestFlag(PageFlag::RecheckRequested) ? 1 : 0);
    out.WriteInt(m_resourceImage);
    out.WriteInt(m_id);
    out.WriteByte(TestFlag(PageFlag::TreeLinks) ? 1 : 0);
    out.WritePooledString(m_docType);
    out.WriteObject(&m_headers);
    WriteValueColl(out, m_issues);
    out.WritePooledString(m_expectedMimeType);
    WriteStringMap(out, m_meta);
    out.WriteStringUtf8(m_dataXml);
    out.WriteStringUtf8(m_notes);
    out.WriteInt(static_cast<int32_t>(m_flags));
    out.WriteBlob(m_contentHash.data(), m_contentHash.size());
    WriteValueColl(out, m_changes);
    out.WriteBlob(m_textHash.data(), m_textHash.size());
}

void CPage::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CPage::Read\n");
    const uint16_t schema = in.GetStoredSchema(this);
    // The flags wait in locals until the end of the method, since the flag word of schema 14
    // replaces all of the page's flags on the way.
    int32_t status = 200;
    bool visited = false;
    bool followLinks = true;
    bool visible = true;
    bool treeLinks = true;
    bool recheckRequested = false;

    ReadLinkColl(in, m_linksIn);
    ReadLinkColl(in, m_linksOut);
    // A node that stands for another page belongs to that page.
    CPageStruct* node = in.ReadObjectOf<CPageStruct>();
    // A tree node that names no page yet is accepted as well as one that names this page, since
    // nodes and pages refer to each other and either may be read first.
    if (const auto* tree = dynamic_cast<const CTreePageStruct*>(node);
        node && (!tree || !tree->GetPage() || tree->GetPage() == this))
        m_pageStruct.reset(static_cast<CPageStruct*>(in.ClaimObject(node).release()));
    m_site = in.ReadObjectOf<CSite>();
    m_link = in.ReadOwnedObjectOf<CLink>();
    m_baseLink = in.ReadOwnedObjectOf<CLink>();

    visited = in.ReadByte() != 0;
    followLinks = in.ReadByte() != 0;
    visible = in.ReadByte() != 0;
    m_depth = in.ReadInt();
    const int16_t storedStatus = in.ReadShort();
    // Sign-extended, so that the negative status of a failed name lookup
    // comes back as it was saved.
    status = schema <= 1 ? StatusOfIndex(storedStatus) : storedStatus;
    in.SkipPlaceholder();
    m_thumbnail = 0;
    in.ReadPooledString(m_title);
    in.ReadPooledString(m_shortTitle);

    m_headers.SetStatus(status);
    // Schemas up to 2 stored no status text, so a failed page uses its short title instead. Both
    // the status and the short title must have been read by now.
    if (schema <= 2 && status != 200)
        m_headers.m_statusText = ShortTitle();
    if (schema >= 3)
        m_headers.m_statusText = in.ReadStringUtf8(); // kept whole, whatever its characters

    // Only schema 4 has these two 32-bit values; they are read to move past them and then dropped.
    if (schema == 4)
    {
        in.ReadInt();
        in.ReadInt();
    }
    if (schema >= 5)
    {
        m_headers.m_lastModified = static_cast<TimeTicks>(in.ReadInt64());
        m_headers.m_expires = in.ReadInt64();
        recheckRequested = in.ReadByte() != 0;
    }
    if (schema >= 6)
        m_resourceImage = in.ReadInt();
    // Older pages have no stored number and draw the next one from the start site's counter: at 41
    // the page becomes 42 and the counter stays at 42. With no start site the page keeps the
    // number of a new page.
    if (schema >= 7)
        m_id = in.ReadInt();
    else if (CSite* start = g_theWeb.GetStartSite())
        m_id = static_cast<int32_t>(++start->m_pageCounter);

    // The thumbnail of a stored page lies in the map's own folder.
    SetFlags(PageFlag::ThumbnailInWorkFolder, false);

    // The byte read above has the opposite sense in these schemas: a stored 1 gave followLinks =
    // true and is turned to false here. They had no separate tree flag, so it takes the same
    // value.
    if (schema <= 7)
    {
        // These records stored "links are not followed".
        followLinks = !followLinks;
        treeLinks = followLinks;
    }
    else
    {
        treeLinks = in.ReadByte() != 0;
        in.ReadPooledString(m_docType);
        // Schema 8 holds the header fields directly in the page's record; later schemas hold a
        // reference to a record of their own.
        if (schema == 8)
            m_headers.Read(in);
        else
            ReadObjectInPlace(in, &m_headers);
        ReadValueColl(in, m_issues);
    }
    if (schema >= 10)
        in.ReadPooledString(m_expectedMimeType);
    if (schema >= 11)
        ReadStringMap(in, m_meta);
    if (schema >= 12)
        m_dataXml = in.ReadStringUtf8();
    if (schema >= 13)
        m_notes = in.ReadStringUtf8();
    if (schema >= 14)
    {
        // Only the low 16 bits are used. All flags are cleared first, as setting the stored ones
        // alone would leave a new page's defaults standing.
        const uint16_t flags = static_cast<uint16_t>(in.ReadInt());
        SetFlags(0xFFFF, false);
        SetFlags(flags, true);
        if (in.GetHeader().m_build <= kLastBuildWithoutExpanded)
            SetFlags(PageFlag::Expanded, true);
    }
    if (schema >= 15)
    {
        m_contentHash = in.ReadBlob();
        ReadValueColl(in, m_changes);
        // Positions are numbered from the list itself. Null references were left out by
        // ReadValueColl, so the numbers run from 0 without gaps.
        for (size_t i = 0; i < m_changes.size(); ++i)
            m_changes[i].m_position = static_cast<int32_t>(i);
    }
    if (schema >= 16)
        m_textHash = in.ReadBlob();

    // The page's own link gets this page as target only if it has none, whereas incoming links are
    // always pointed here.
    if (m_link && !m_link->m_target)
        m_link->m_target = this;
    for (CLink* link : m_linksIn)
        if (link->m_target != this)
            link->m_target = this;

    // Set last, so that the separately stored values override those of the flag word.
    SetFlags(PageFlag::Visited, visited);
    SetFlags(PageFlag::FollowLinks, followLinks);
    SetFlags(PageFlag::Visible, visible);
    SetFlags(PageFlag::TreeLinks, treeLinks);
    SetFlags(PageFlag::RecheckRequested, recheckRequested);
}
