// The stored form of a response-header record ('PHdr'). Older records lack
// the fields added since; the stored schema says which ones are there.
#include "Foundation/LogContext.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "WebAccess/Http/PageHeaders.h"

#include <algorithm>
#include <limits>

extern CLogContext g_theLog;

namespace
{
CPersistentClass<CPageHeaders> s_pageHeadersClass;

// Documents saved by this application build stored the cookies of a
// schema-1 record as well.
constexpr uint32_t kBuildWithSchema1Cookies = 175;

// Clamps instead of cutting off bits: 3,000,000,000 is stored as 2,147,483,647, where a plain cast
// would give a negative length.
int32_t Saturate32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void SetFlag(uint8_t& flags, uint8_t bit, bool on)
{
    flags = static_cast<uint8_t>(on ? (flags | bit) : (flags & ~bit));
}
} // namespace

// The order and width of these writes are the stored format, and Read must take the fields in the
// same order. A new field belongs at the end, with a higher kSchema and a matching schema test in
// Read.
void CPageHeaders::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "CPageHeaders::Write '%hs'\n", m_location.c_str());
    out.WriteShort(static_cast<int16_t>(m_status));
    out.WriteInt(Saturate32(m_contentLength));
    out.WriteInt64(static_cast<int64_t>(m_lastModified));
    out.WriteInt64(m_expires);
    out.WriteStringUtf8(m_location);
    out.WriteStringUtf8(m_mimeType);
    out.WriteStringUtf8(m_charset);
    out.WriteStringUtf8(m_statusText);
    out.WriteStringUtf8(m_etag);
    out.WriteByte((m_flags & kFlagCaseInsensitiveUrls) ? 1 : 0);
    // Holds the place of the byte that Read discards; without it every later field would shift.
    out.WriteByte(0);
    out.WriteInt(m_downloadMs);
    WriteStrColl(out, m_cookies);
    // Kept apart from the other flag because records before schema 3 end without it.
    out.WriteByte((m_flags & kFlagIbmHttpServer) ? 1 : 0);
    out.WriteShort(static_cast<int16_t>(m_status2));
    out.WriteInt(
        static_cast<int32_t>(std::min<size_t>(m_headers.size(), std::numeric_limits<int32_t>::max())));
    for (const auto& [name, value] : m_headers)
    {
        out.WriteStringUtf8(name);
        out.WriteStringUtf8(value);
    }
    out.WriteInt(Saturate32(m_bytesReceived));
}

// Meant for a fresh record: cookies are appended and headers merged into what is there, and a
// field that the stored schema lacks keeps its present value, such as 1000 for m_status2.
void CPageHeaders::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CPageHeaders::Read\n");
    const uint16_t schema = in.GetStoredSchema(this);
    // Statuses are stored in 16 bits and read sign-extended, so the negative
    // status of a failed name lookup comes back as it was saved.
    m_status = in.ReadShort();
    m_contentLength = in.ReadInt();
    m_lastModified = static_cast<TimeTicks>(in.ReadInt64());
    m_expires = in.ReadInt64();
    m_location = in.ReadStringUtf8();
    m_mimeType = in.ReadStringUtf8();
    m_charset = in.ReadStringUtf8();
    m_statusText = in.ReadStringUtf8();
    m_etag = in.ReadStringUtf8();
    const bool caseInsensitive = in.ReadByte() != 0;
    in.ReadByte(); // unused
    m_downloadMs = in.ReadInt();
    // Stays false for records before schema 3, so their flag is cleared below.
    bool ibmServer = false;
    // Stored cookies must be consumed here even if nobody wants them, or whatever is read next
    // would start in the middle of them.
    if (schema >= 2 || in.GetHeader().m_build == kBuildWithSchema1Cookies)
        ReadStrColl(in, m_cookies);
    if (schema >= 3)
        ibmServer = in.ReadByte() != 0;
    if (schema >= 4)
    {
        m_status2 = in.ReadShort();
        // Names are lowered on entry, also those of a damaged document.
        std::map<utfstring, utfstring> stored;
        ReadStringMap(in, stored);
        // Names that differ only in case fall together here. The map yields capitals first, so of
        // "ETag" and "etag" the value of "etag" remains.
        for (const auto& [name, value] : stored)
            AddHeader(name, value);
    }
    if (schema >= 5)
        m_bytesReceived = in.ReadInt();
    SetFlag(m_flags, kFlagCaseInsensitiveUrls, caseInsensitive);
    SetFlag(m_flags, kFlagIbmHttpServer, ibmServer);
}

void ReadStrColl(CObjIStream& in, std::vector<utfstring>& strings, const StrCollCallback& callback)
{
    const uint32_t count = in.ReadCount(4);
    strings.reserve(strings.size() + count);
    for (uint32_t i = 0; i < count; ++i)
    {
        strings.push_back(in.ReadStringUtf8());
        // The index starts at zero: three strings give (0, 3), (1, 3) and (2, 3).
        if (callback)
            callback(static_cast<long>(i), static_cast<long>(count));
    }
}

void WriteStrColl(CObjOStream& out, const std::vector<utfstring>& strings, const StrCollCallback& callback)
{
    const size_t size = strings.size();
    const size_t counted = static_cast<size_t>(std::distance(strings.begin(), strings.end()));
    if (counted != size)
        CObjStream::Warn("CountColl: corrupt collection coll.size=%ld, i=%ld\n", static_cast<long>(counted),
                         static_cast<long>(size));
    // The count goes out before the strings, so exactly that many must follow or a reader loses
    // its place. The loop therefore stops at the count, and the check after it fails if fewer were
    // written.
    out.WriteInt(Saturate32(static_cast<int64_t>(counted)));
    size_t i = 0;
    for (const utfstring& text : strings)
    {
        if (i == counted)
            break;
        out.WriteStringUtf8(text);
        ++i;
        // i has already moved on, so the index of the string just written is i - 1.
        if (callback)
            callback(static_cast<long>(i - 1), static_cast<long>(counted));
    }
    if (i != counted)
        CObjStream::Fail("WriteColl: corrupt collection coll.size=%ld, i=%ld\n", static_cast<long>(counted),
                         static_cast<long>(i));
}

void ReadStringMap(CObjIStream& in, std::map<utfstring, utfstring>& map)
{
    const uint32_t count = in.ReadCount(8);
    for (uint32_t i = 0; i < count; ++i)
    {
        // The name is read in a statement of its own because an assignment evaluates its right
        // side first; in a single expression the value would be taken from the stream before the
        // name.
        utfstring name = in.ReadStringUtf8();
        map[std::move(name)] = in.ReadStringUtf8();
    }
}
