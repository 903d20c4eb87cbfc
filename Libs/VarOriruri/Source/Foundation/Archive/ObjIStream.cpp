// The archive's input stream.
#include "Foundation/Archive/ObjIStream.h"

#include "Foundation/Archive/PersistentObj.h"
#include "Foundation/Text/TextConversion.h"

#include <cerrno>
#include <cstring>

namespace
{
constexpr size_t kReadBufferSize = 1 << 16;
// With the extra 1 MiB, a file of 10 MiB may have 41 MiB read from it in all, and a tiny file
// still has room for repeated reads.
constexpr int64_t kReadBudgetFactor = 4;
constexpr int64_t kReadBudgetExtra = 1 << 20;

template <class T> T GetValue(const uint8_t* bytes, bool swapped)
{
    // Little-endian, or big-endian for a file of the other byte order.
    T value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
    {
        // A swapped file has the highest byte first, so the bytes are taken from the far end: for
        // a 4-byte value, i = 0 reads bytes[3].
        const size_t from = swapped ? sizeof(T) - 1 - i : i;
        value |= static_cast<T>(static_cast<T>(bytes[from]) << (8 * i));
    }
    return value;
}

// Keeps the depth of objects created on demand for the life of a read.
class CDepthGuard
{
public:
    // An object's Read can follow references to further objects, so nesting in the file becomes
    // recursion on the call stack. The limit turns an overlong chain into a thrown number before
    // the stack runs out.
    explicit CDepthGuard(int& depth) : m_depth(depth)
    {
        if (++m_depth > kMaxReadDepth)
        {
            // A constructor that throws gets no destructor call, so the level taken above is given
            // back here.
            --m_depth;
            ThrowArchiveError(kErrNewerOrCorrupt);
        }
    }
    ~CDepthGuard() { --m_depth; }
    CDepthGuard(const CDepthGuard&) = delete;
    CDepthGuard& operator=(const CDepthGuard&) = delete;

private:
    int& m_depth;
};
} // namespace

namespace
{
// The newest stream alive on this thread; each names the one before it.
thread_local CObjIStream* t_innerStream = nullptr;
} // namespace

// Streams on one thread form a linked list with the newest at its head; NoteDeleted walks it from
// there.
CObjIStream::CObjIStream() : m_outer(t_innerStream)
{
    t_innerStream = this;
}

void CObjIStream::NoteDeleted(const CPersistentObj* object) noexcept
{
    for (CObjIStream* stream = t_innerStream; stream; stream = stream->m_outer)
        stream->Forget(object);
}

void CObjIStream::Forget(const CPersistentObj* object) noexcept
{
    if (!m_toc.ForgetObject(object))
        return;
    // Deleted by someone else while the stream held it: the slot lets go of
    // it rather than delete it twice.
    if (const auto found = m_madeIndex.find(object); found != m_madeIndex.end())
    {
        (void)m_made[found->second].release();
        m_madeIndex.erase(found);
    }
}

CObjIStream::~CObjIStream()
{
    // The objects deleted below are the stream's own: no stream needs to
    // hear of them.
    if (t_innerStream == this)
        t_innerStream = m_outer;
    else
        for (CObjIStream* stream = t_innerStream; stream; stream = stream->m_outer)
            if (stream->m_outer == this)
            {
                // A stream that ends before a newer one is taken out of the middle of the list, so
                // the newer one does not keep a pointer to it.
                stream->m_outer = m_outer;
                break;
            }
    if (m_keeper)
    {
        // Slots emptied by ClaimObject or Forget are skipped; the rest move over in the order they
        // were made.
        for (std::unique_ptr<CPersistentObj>& object : m_made)
            if (object)
                m_keeper->push_back(std::move(object));
        return;
    }
    // The newest first: an object is made before the objects it refers to
    // are read.
    while (!m_made.empty())
        m_made.pop_back();
}

CPersistentObj* CObjIStream::KeepMade(std::unique_ptr<CPersistentObj> object)
{
    CPersistentObj* kept = object.get();
    if (!kept)
        return nullptr;
    // The size before the push is the position the object is about to get.
    m_madeIndex[kept] = m_made.size();
    m_made.push_back(std::move(object));
    return kept;
}

std::unique_ptr<CPersistentObj> CObjIStream::ClaimObject(CPersistentObj* object)
{
    const auto found = m_madeIndex.find(object);
    if (found == m_madeIndex.end())
    {
        Warn("CObjIStream::ClaimObject: an object of class %08x has an owner already\n",
             object ? object->GetClassTag() : 0u);
        return nullptr;
    }
    // The emptied slot stays in the vector: m_madeIndex stores positions, and erasing a slot would
    // shift all the later ones.
    std::unique_ptr<CPersistentObj> claimed = std::move(m_made[found->second]);
    m_madeIndex.erase(found);
    return claimed;
}

bool CObjIStream::IsUnclaimed(const CPersistentObj* object) const
{
    return m_madeIndex.count(object) != 0;
}

void CObjIStream::SetExpectedCodes(uint64_t codes)
{
    // The cast keeps the low 32 bits: kSiteDocumentCodes gives the creator 0x5156524E here and the
    // type 0x53697465 below.
    m_expectedCreator = static_cast<uint32_t>(codes);
    m_expectedType = static_cast<uint32_t>(codes >> 32);
}

void CObjIStream::Open(const OsString& path, ArchiveProgress progress)
{
    // A stream can be opened again; the result of closing its former file is dropped here, whereas
    // Close throws it.
    CloseQuietly();
    m_progress = std::move(progress);
    errno = 0;
    FILE* file = nullptr;
    const int error = OpenFile(&file, path.c_str(), L"rb");
    if (error != 0 || !file)
        ThrowArchiveError(error != 0 ? error : kArchiveErrNoErrno);
    m_file = file;
    // The buffer has to be set before any other operation on the file, hence ahead of the seeks
    // that measure it.
    setvbuf(m_file, nullptr, _IOFBF, kReadBufferSize);

    errno = 0;
    if (fseeko(m_file, 0, SEEK_END) != 0)
        ThrowArchiveErrno();
    m_fileSize = ftello(m_file);
    if (m_fileSize < 0 || fseeko(m_file, 0, SEEK_SET) != 0)
        ThrowArchiveErrno();
    // Position, size and budget must be in place before ReadHeader, because ReadBytes charges the
    // budget and advances the position from its first call.
    m_position = 0;
    m_readBudget = kReadBudgetFactor * m_fileSize + kReadBudgetExtra;

    ReadHeader();
    if (m_header.m_magic != kArchiveMagic)
        ThrowArchiveError(kErrWrongApplication);
    if (m_header.m_marker != kArchiveMarker)
        ThrowArchiveError(kErrContentsCorrupt);
    if (m_header.m_version == 0 || m_header.m_version > kArchiveVersion)
        ThrowArchiveError(kErrNewerVersion);
    if (m_header.m_type != m_expectedType)
        ThrowArchiveError(kErrWrongApplication);
    // The wildcard covers the creator only; the type above must match exactly.
    if (m_header.m_creator != m_expectedCreator && m_expectedCreator != kArchiveAnyCreator)
        ThrowArchiveError(kErrWrongApplication);

    // The table is read before any object, since every reference is a number looked up in it.
    Seek(m_header.m_tocOffset, SEEK_SET);
    m_toc.Read(*this);
    m_toc.RetagLegacyMaps();

    Seek(m_header.m_objectOffset, SEEK_SET);
    // Format 2 objects are read up front, which moves the file position, so a second seek returns
    // to the object area for the caller's first read. In format 1, objects are read as their
    // references are met.
    if (m_header.m_version == 2)
    {
        m_toc.ReadObjects(*this);
        Seek(m_header.m_objectOffset, SEEK_SET);
    }
}

void CObjIStream::ReadHeader()
{
    uint8_t bytes[kArchiveHeaderSize];
    // A file shorter than 128 bytes fails in this read, before any field is looked at.
    ReadBytes(bytes, sizeof bytes);
    m_header = CArchiveHeader::Decode(bytes);
}

CPersistentObj* CObjIStream::ReadObject(CPersistentObj* object)
{
    const uint32_t number = static_cast<uint32_t>(ReadInt());
    // This is the position just behind the 4-byte reference, where reading goes on after a format
    // 2 object has been fetched from elsewhere.
    const int64_t resume = m_position;
    const bool inline1 = m_header.m_version == 1;
    const CTocEntry* found = m_toc.Find(number);

    if (object)
    {
        if (!found)
        {
            // In format 1 the object's data is expected right here, so a reference without an
            // entry is an error. In format 2 the given object is returned unread.
            if (inline1)
                ThrowArchiveError(kErrNewerOrCorrupt);
            return object;
        }
        // The data is read into the object given: a record of another class
        // would be taken for one of the object's own.
        if (number != 0 && found->m_tag != object->GetClassTag())
            ThrowArchiveError(kErrNewerOrCorrupt);
        // A copy, so that the offset does not depend on the table while SetObject and the
        // references inside the object's data change it.
        const CTocEntry entry = *found;
        m_toc.SetObject(number, object);
        if (inline1)
        {
            // Format 1 data starts at the current position, so it is read in place with no seek
            // before or after.
            CDepthGuard depth(m_depth);
            object->Read(*this);
            return object;
        }
        ReadEntryObject(object, entry, false, resume);
        return object;
    }

    return ReadReference(number, resume, nullptr);
}

CPersistentObj* CObjIStream::ReadReference(bool (*isClass)(const CPersistentObj*))
{
    const uint32_t number = static_cast<uint32_t>(ReadInt());
    return ReadReference(number, m_position, isClass);
}

CPersistentObj* CObjIStream::ReadReference(uint32_t number, int64_t resume,
                                           bool (*isClass)(const CPersistentObj*))
{
    const CTocEntry* found = m_toc.Find(number);
    // Number 0 is the null reference; m_gone marks an entry whose object was deleted after it was
    // made, which must not be made again.
    if (number == 0 || !found || found->m_gone)
        return nullptr;
    // A second reference shares the object already in the table and does not read its data again.
    if (found->m_object)
    {
        if (isClass && !isClass(found->m_object))
            ThrowArchiveError(kErrNewerOrCorrupt);
        return found->m_object;
    }

    const CTocEntry entry = *found;
    // The stream owns the new object before anything below can throw, so a refused or half-read
    // object is still deleted with the stream or passed to its keeper.
    CPersistentObj* created =
        KeepMade(std::unique_ptr<CPersistentObj>(CreatePersistentObject(entry.m_tag, entry.m_schema)));
    if (!created)
        return nullptr;
    // A record of another class is refused before its data is read.
    if (isClass && !isClass(created))
        ThrowArchiveError(kErrNewerOrCorrupt);
    // The object enters the table before its data is read. If object 5 refers to 7 and 7 back to
    // 5, the inner reference finds 5 in the table instead of making it again without end.
    m_toc.SetObject(number, created);
    // In format 1 a resume of -1 leaves the file behind the data just read; in format 2 reading
    // returns to just behind the reference.
    ReadEntryObject(created, entry, true, m_header.m_version == 1 ? -1 : resume);
    return created;
}

void CObjIStream::ReadEntryObject(CPersistentObj* object, const CTocEntry& entry, bool created,
                                  int64_t resume)
{
    CDepthGuard depth(m_depth);
    if (resume < 0)
    {
        // Format 1: the data follows the first reference to the object.
        const int64_t data = int64_t{entry.m_offset} + 4;
        if (m_position != data)
            Seek(data, SEEK_SET);
    }
    else
    {
        Seek(entry.m_offset, SEEK_SET);
    }
    object->Read(*this);
    // Only objects the stream made are tested; one supplied by the caller is left for the caller
    // to judge.
    if (created && !object->IsValid())
        ThrowArchiveError(kErrNewerOrCorrupt);
    if (resume >= 0)
        Seek(resume, SEEK_SET);
}

uint16_t CObjIStream::GetStoredSchema(const CPersistentObj* object) const
{
    if (!object)
        return 0;
    // An object without a table entry gives 0, the same answer as a null pointer.
    uint32_t number = 0;
    if (!m_toc.Lookup(object, &number))
        return 0;
    const CTocEntry* entry = m_toc.Find(number);
    return entry ? entry->m_schema : 0;
}

void CObjIStream::Seek(int64_t offset, int origin)
{
    int64_t target = offset;
    if (origin == SEEK_CUR)
        target = m_position + offset;
    else if (origin == SEEK_END)
        target = m_fileSize + offset;
    else if (origin != SEEK_SET)
        ThrowArchiveError(kErrNewerOrCorrupt);
    // The end of the file itself is an allowed target, as when a skipped block is the last thing
    // in it. The check comes before fseeko, so a refused seek leaves the position unchanged.
    if (!m_file || target < 0 || target > m_fileSize || target > kMaxArchiveOffset)
        ThrowArchiveError(kErrNewerOrCorrupt);
    // m_position follows each read and seek, so a move to the current place needs no library call.
    if (target == m_position)
        return;
    if (fseeko(m_file, target, SEEK_SET) != 0)
        ThrowArchiveError(kErrNewerOrCorrupt);
    m_position = target;
}

void CObjIStream::Close()
{
    if (const int error = CloseQuietly(); error != 0)
        ThrowArchiveError(error);
}

void CObjIStream::ReadBytes(void* data, size_t size)
{
    if (!m_file)
        ThrowArchiveError(EBADF);
    if (size == 0)
        return;
    // The charge is made before the read and counts bytes read again after a seek back, which is
    // what bounds a file whose entries overlap.
    m_readBudget -= static_cast<int64_t>(size);
    if (m_readBudget < 0)
        ThrowArchiveError(kErrNewerOrCorrupt);
    errno = 0;
    // The unlocked call skips the per-call lock, which relies on the stream staying on one thread.
    if (fread_unlocked(data, 1, size, m_file) != size)
    {
        // Running into the end of the file does not set the error flag, so it is reported as
        // kArchiveErrNoErrno; a true read error gives its errno, cleared above so that no old
        // value shows.
        const int error = ferror(m_file) ? errno : 0;
        ThrowArchiveError(error != 0 ? error : kArchiveErrNoErrno);
    }
    m_position += static_cast<int64_t>(size);
}

uint8_t CObjIStream::ReadByte()
{
    uint8_t value = 0;
    ReadBytes(&value, 1);
    return value;
}

int16_t CObjIStream::ReadShort()
{
    uint8_t bytes[2];
    ReadBytes(bytes, sizeof bytes);
    // The bytes are joined as an unsigned value and only then made signed: FF FF becomes 0xFFFF
    // and then -1.
    return static_cast<int16_t>(GetValue<uint16_t>(bytes, IsSwapped()));
}

int32_t CObjIStream::ReadInt()
{
    uint8_t bytes[4];
    ReadBytes(bytes, sizeof bytes);
    return static_cast<int32_t>(GetValue<uint32_t>(bytes, IsSwapped()));
}

long CObjIStream::ReadLong()
{
    // The file holds 4 bytes even where a long has 8, so this must not read sizeof(long) bytes.
    return static_cast<long>(ReadInt());
}

int64_t CObjIStream::ReadInt64()
{
    uint8_t bytes[8];
    ReadBytes(bytes, sizeof bytes);
    return static_cast<int64_t>(GetValue<uint64_t>(bytes, IsSwapped()));
}

double CObjIStream::ReadDouble()
{
    const uint64_t bits = static_cast<uint64_t>(ReadInt64());
    double value;
    // Copying the bits keeps the value exact and avoids reading an integer through a double
    // pointer.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint32_t CObjIStream::ReadCount(size_t minimumElementSize)
{
    const int32_t count = ReadInt();
    if (count <= 0)
        return 0;
    // The product is taken in 64 bits: 0x40000000 elements of 4 bytes make 0x100000000, which
    // would wrap to 0 in 32 bits and pass.
    if (static_cast<uint64_t>(count) * minimumElementSize > static_cast<uint64_t>(GetRemaining()))
        ThrowArchiveError(kArchiveErrNoErrno);
    return static_cast<uint32_t>(count);
}

std::string CObjIStream::ReadCountedBytes()
{
    const int32_t size = ReadInt();
    // Unlike ReadCount, a negative size is an error here and not an empty result. A size of 0
    // gives an empty string.
    if (size < 0 || size > GetRemaining())
        ThrowArchiveError(kArchiveErrNoErrno);
    std::string bytes(static_cast<size_t>(size), '\0');
    ReadBytes(bytes.data(), bytes.size());
    return bytes;
}

std::string CObjIStream::ReadString()
{
    std::string text = ReadCountedBytes();
    // The stored size counts the bytes before stripping, so the text returned can be shorter than
    // that size.
    StripNonAscii(text);
    return text;
}

utfstring CObjIStream::ReadStringUtf8()
{
    utfstring text = ReadCountedBytes();
    SanitizeUtf8(text);
    return text;
}

void CObjIStream::ReadPooledString(PooledString& text)
{
    const utfstring value = ReadStringUtf8();
    SharedStringPool().Assign(text, value.data(), static_cast<ptrdiff_t>(value.size()));
}

RECT CObjIStream::ReadRect()
{
    RECT rect;
    // Separate statements fix the order in which the four values are taken from the file: left,
    // top, right, bottom.
    rect.left = ReadInt();
    rect.top = ReadInt();
    rect.right = ReadInt();
    rect.bottom = ReadInt();
    return rect;
}

std::vector<uint8_t> CObjIStream::ReadBlob()
{
    // The bytes are kept exactly as stored, with none of the repair that the text readers apply.
    const std::string bytes = ReadCountedBytes();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void CObjIStream::SkipPlaceholder()
{
    const int32_t length = ReadInt();
    // An empty placeholder is its length alone; the four integers below follow only a positive
    // length.
    if (length <= 0)
        return;
    ReadInt();
    ReadInt();
    const uint32_t bits = static_cast<uint32_t>(ReadInt());
    ReadInt();
    // A depth of up to 8 bits is followed by 2^bits entries of 4 bytes: 1 skips 8 bytes and 8
    // skips 1024. As bits is unsigned, a negative stored value counts as more than 8 and is never
    // used as a shift.
    if (bits <= 8)
        Seek(int64_t{4} << bits, SEEK_CUR);
    Seek(length, SEEK_CUR);
}

void CObjIStream::SkipBlock()
{
    const int32_t size = ReadInt();
    // A negative size would move the file backwards to data already read, so it is refused; Seek
    // refuses one that runs past the end.
    if (size < 0)
        ThrowArchiveError(kErrNewerOrCorrupt);
    Seek(size, SEEK_CUR);
}
