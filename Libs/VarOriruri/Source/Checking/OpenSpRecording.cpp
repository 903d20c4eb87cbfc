/*
 * Records the events of an OpenSP run in flat lists and plays them back later to another
 * SGMLApplication, if need be after a trip through bytes. In the recorder, Add begins an event,
 * Keep stores its texts as ranges of one byte list and Place notes its position. Positions that
 * grow are only queued and asked together, so the queue has to be settled while the entity they
 * belong to is still held. Replay walks the events in order, decodes their texts into one buffer
 * and answers position questions from the runs CloseEntity made of the places.
 */
#include "Checking/OpenSpRecording.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

namespace
{

// A line or column of a run as OpenSP gives it: all bits set when it did
// not know.
unsigned long Unpacked(uint32_t value)
{
    // Where unsigned long has 64 bits, the plain value 4294967295 would no longer equal ULONG_MAX
    // and would look like a real line.
    return value == UINT32_MAX ? ULONG_MAX : value;
}

// An entity of a replay: the places the recorded run noted for it. The
// validator asks for positions in the order of the events, mostly in the
// run it asked in last or the next: those are looked at before a search.
class CReplayEntity final : public SGMLApplication::OpenEntity
{
public:
    using Runs = std::vector<COpenSpRecording::CPlaceRun>;

    // The runs are shared with the recording, so an entity pointer the application holds on to can
    // still answer when the recording is gone.
    explicit CReplayEntity(std::shared_ptr<const Runs> runs) : m_runs(std::move(runs)) {}

    SGMLApplication::Location location(SGMLApplication::Position pos) const override
    {
        SGMLApplication::Location out;
        const Runs& runs = *m_runs;
        size_t index = m_last;
        if (!Covers(index, pos))
        {
            if (Covers(index + 1, pos))
                ++index;
            else
                index = static_cast<size_t>(std::upper_bound(runs.begin(), runs.end(), pos,
                                                             [](SGMLApplication::Position value,
                                                                const COpenSpRecording::CPlaceRun& run)
                                                             { return value < run.m_pos; }) -
                                            runs.begin()) -
                        1;
        }
        // A position between two runs, or any position of an entity without runs, leaves the
        // Location as it was constructed.
        if (Covers(index, pos))
        {
            const COpenSpRecording::CPlaceRun& run = runs[index];
            out.lineNumber = Unpacked(run.m_line);
            // A run noted at position 100 with column 5 and span 20 gives column 12 for position
            // 107.
            out.columnNumber = run.m_column == UINT32_MAX ? ULONG_MAX : run.m_column + (pos - run.m_pos);
            m_last = index;
        }
        return out;
    }

private:
    bool Covers(size_t index, SGMLApplication::Position pos) const
    {
        if (index >= m_runs->size())
            return false;
        const COpenSpRecording::CPlaceRun& run = (*m_runs)[index];
        // The comparison comes first, as the unsigned difference would wrap for a position before
        // the run. The span counts its last position in: a span of 0 covers one position.
        return pos >= run.m_pos && pos - run.m_pos <= run.m_span;
    }

    std::shared_ptr<const Runs> m_runs;
    // The run the last position asked for was in.
    mutable size_t m_last = 0;
};

// The shift of the flag bits of an external id.
constexpr uint8_t kHavePublicId = 1;
constexpr uint8_t kHaveSystemId = 2;
constexpr uint8_t kHaveGeneratedSystemId = 4;
constexpr uint8_t kHaveExternalId = 8;
// Shares the value 1 with kHavePublicId; both live in m_flags, but of different kinds of event.
constexpr uint8_t kIncluded = 1;
// This flag and the next are stored four bits up in CAttribute::m_defaulted, above the default
// flag.
constexpr uint8_t kIsId = 1;
constexpr uint8_t kIsGroup = 2;
// Texts up to this length are kept once.
constexpr size_t kShortText = 32;

// The short texts of a recording, each kept once: an open-addressing table
// of where each one's bytes are in the recording.
class CShortTexts
{
public:
    // The text kept before with the bytes the recording's last text has
    // (from text.m_start to the end), or none after noting that one.
    const COpenSpRecording::CText* FindOrAdd(const std::vector<uint8_t>& bytes, COpenSpRecording::CText text)
    {
        const uint8_t* const start = bytes.data() + text.m_start;
        const uint32_t length = static_cast<uint32_t>(bytes.size() - text.m_start);
        const uint32_t hash = static_cast<uint32_t>(
            std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(start), length)));
        // Keeps the table at most half full, the text about to be added included, so the search
        // below meets a free slot and ends. With 256 slots, the first lookup after 128 texts are
        // kept doubles it.
        if ((m_count + 1) * 2 > m_slots.size())
            Grow();
        // The size starts at 256 and only doubles, so it is a power of two and the mask stands in
        // for a division.
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask)
        {
            CSlot& slot = m_slots[i];
            if (slot.m_byteLength == 0)
            {
                // The slot holds a place in the recording's bytes and not the characters, so the
                // caller has to leave the bytes of a newly noted text where they are.
                slot = CSlot{text, length, hash};
                ++m_count;
                return nullptr;
            }
            // Hash and length are compared first, to reach memcmp only for likely matches. The
            // pointer returned leads into the table and lasts until the next Grow; Keep copies the
            // text at once.
            if (slot.m_hash == hash && slot.m_byteLength == length &&
                std::memcmp(bytes.data() + slot.m_text.m_start, start, length) == 0)
                return &slot.m_text;
        }
    }

private:
    struct CSlot
    {
        COpenSpRecording::CText m_text;
        // None in a free slot: empty texts are not looked up.
        uint32_t m_byteLength = 0;
        uint32_t m_hash = 0;
    };

    void Grow()
    {
        // After the swap "old" holds the former table, and m_slots the bigger, empty one. The
        // slots move by their stored hashes, with no look at the bytes, and need no comparison as
        // their texts all differ.
        std::vector<CSlot> old(std::max<size_t>(256, m_slots.size() * 2));
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const CSlot& slot : old)
        {
            if (slot.m_byteLength == 0)
                continue;
            size_t i = slot.m_hash & mask;
            while (m_slots[i].m_byteLength != 0)
                i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }

    std::vector<CSlot> m_slots;
    size_t m_count = 0;
};

// The attribute names of a start tag as its characters, when they are all
// short texts: a tag with the same names has the list they had before.
struct CNameList
{
    // The names one after the other without separators; m_lengths tells them apart. "ab", "c" and
    // "a", "bc" have the same characters here but the lengths 2, 1 and 1, 2.
    std::vector<SGMLApplication::Char> m_chars;
    std::vector<uint32_t> m_lengths;
    // Where the list starts in the recording's m_texts.
    uint32_t m_first = 0;

    bool Matches(const SGMLApplication::StartElementEvent& event) const
    {
        if (m_lengths.size() != event.nAttributes)
            return false;
        // Moves on by one name at a time. It cannot pass the end of m_chars, since each name's
        // length is compared with the kept one before its characters are read.
        const SGMLApplication::Char* chars = m_chars.data();
        for (size_t i = 0; i < event.nAttributes; ++i)
        {
            const SGMLApplication::CharString& name = event.attributes[i].name;
            if (name.len != m_lengths[i] || !std::equal(name.ptr, name.ptr + name.len, chars))
                return false;
            chars += name.len;
        }
        return true;
    }
};

// A hash of the names of a start tag's attributes and their characters
// (none when one of them is not a short text).
std::optional<uint64_t> HashShortNames(const SGMLApplication::StartElementEvent& event, size_t& chars)
{
    uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](uint64_t value) { hash = (hash ^ value) * 1099511628211ull; };
    chars = 0;
    // The number of names and the length of each go into the hash with the characters, so that
    // lists which differ only in where a name ends do not feed it the same values.
    mix(event.nAttributes);
    for (size_t i = 0; i < event.nAttributes; ++i)
    {
        const SGMLApplication::CharString& name = event.attributes[i].name;
        // One empty or long name rules out the short way for the whole list. The count in chars is
        // then incomplete, and the caller uses it only when there is a hash.
        if (name.len == 0 || name.len > kShortText)
            return std::nullopt;
        mix(name.len);
        for (size_t j = 0; j < name.len; ++j)
            mix(name.ptr[j]);
        chars += name.len;
    }
    return hash;
}

// A line or column OpenSP gave, in 32 bits.
uint32_t Packed(unsigned long value)
{
    // Tested before the range, because the unknown mark is greater than any 32-bit value where
    // unsigned long is wider. A known value that would read as the mark in 32 bits is refused
    // below.
    if (value == ULONG_MAX)
        return UINT32_MAX;
    if (value >= UINT32_MAX)
        throw std::length_error("OpenSP recording too long");
    return static_cast<uint32_t>(value);
}

// The places (in the order of their positions) as runs on their lines.
std::vector<COpenSpRecording::CPlaceRun> MakeRuns(const std::vector<COpenSpRecording::CPlace>& places)
{
    std::vector<COpenSpRecording::CPlaceRun> runs;
    for (const COpenSpRecording::CPlace& place : places)
    {
        if (place.m_pos > UINT32_MAX)
            throw std::length_error("OpenSP recording too long");
        const uint32_t pos = static_cast<uint32_t>(place.m_pos);
        const uint32_t line = Packed(place.m_line);
        const uint32_t column = Packed(place.m_column);
        if (!runs.empty())
        {
            COpenSpRecording::CPlaceRun& run = runs.back();
            // Relies on the sorted order: a position before the run's start would wrap to a huge
            // offset.
            const uint32_t offset = pos - run.m_pos;
            // A place joins the last run when its column has moved on exactly as far as its
            // position. Places 10, 11 and 15 with columns 3, 4 and 8 on one line make one run from
            // 10 with span 5; had the last one column 9, it would start a run of its own. Places
            // with an unknown line or column are not joined.
            if (line != UINT32_MAX && column != UINT32_MAX && line == run.m_line && column >= run.m_column &&
                column - run.m_column == offset)
            {
                run.m_span = offset;
                continue;
            }
        }
        runs.push_back({pos, 0, line, column});
    }
    runs.shrink_to_fit();
    return runs;
}

// A recording as bytes: how a run made in a helper process of the program
// comes back to the worker that asked for it. Both ends are this build, so
// the lists go as they lie in memory; the bytes end in a hash of all before
// it, and any list that points outside another is refused.
constexpr char kRecordingMagic[8] = {'Q', 'V', 'S', 'P', 'R', 'E', 'C', '1'};

// Gathers the bytes in m_out, each list after its length. Finish hands them over, so a writer
// serves for one recording.
class CWriter
{
public:
    template <typename T> void Put(const T& value)
    {
        // The value is copied as raw memory, which would be meaningless for a type that owns
        // memory elsewhere, such as a vector.
        static_assert(std::is_trivially_copyable_v<T>);
        m_out.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    template <typename T> void PutList(const std::vector<T>& list)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        Put(static_cast<uint64_t>(list.size()));
        if (!list.empty())
            m_out.append(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(T));
    }
    std::string Finish()
    {
        // The hash is taken of what was written so far, magic included, before Put appends it;
        // FromBytes hashes the same stretch.
        Put(static_cast<uint64_t>(std::hash<std::string_view>()(m_out)));
        return std::move(m_out);
    }

    std::string m_out;
};

// Reads what CWriter wrote, in the same order. It holds only a view, so the bytes must outlive it;
// a failed read returns false and the caller gives up.
class CReader
{
public:
    explicit CReader(std::string_view bytes) : m_bytes(bytes) {}

    template <typename T> bool Get(T& value)
    {
        // m_at stays within the size, as it moves on only after this test, so the difference
        // cannot wrap.
        if (m_bytes.size() - m_at < sizeof value)
            return false;
        std::memcpy(&value, m_bytes.data() + m_at, sizeof value);
        m_at += sizeof value;
        return true;
    }
    template <typename T> bool GetList(std::vector<T>& list)
    {
        uint64_t count = 0;
        // Dividing the bytes left avoids count * sizeof(T), which could overflow for a damaged
        // count, and refuses such a count before resize asks for the memory.
        if (!Get(count) || count > (m_bytes.size() - m_at) / sizeof(T))
            return false;
        list.resize(count);
        // The data pointer of an empty vector may be null, which memcpy does not allow even for no
        // bytes.
        if (count != 0)
            std::memcpy(list.data(), m_bytes.data() + m_at, count * sizeof(T));
        m_at += count * sizeof(T);
        return true;
    }
    bool AtEnd() const { return m_at == m_bytes.size(); }

private:
    std::string_view m_bytes;
    size_t m_at = 0;
};

} // namespace

// What a recording run keeps besides the recording itself.
struct COpenSpRecorder::CState
{
    std::unique_ptr<COpenSpRecording> m_recording = std::make_unique<COpenSpRecording>();
    OpenEntityPtr m_entity;
    // The places of the current entity: in the order of their positions,
    // as the events mostly come; those of earlier positions not noted yet
    // apart (sorted in when the entity closes).
    std::vector<COpenSpRecording::CPlace> m_places;
    // Kept out of m_places, because the binary search in IsPlaced needs that list sorted at all
    // times.
    std::vector<COpenSpRecording::CPlace> m_earlierPlaces;
    // The positions of m_earlierPlaces again, for a quick lookup in IsPlaced.
    std::unordered_set<Position> m_earlierPositions;
    // Positions past all those placed, not asked yet: asked together
    // (PlacePending) before the entity or the run goes.
    std::vector<Position> m_pending;
    // The storage object each place of PlacePending lies in.
    std::vector<const void*> m_objects;
    // False before the first entity change and after CloseEntity; Place then notes nothing.
    bool m_haveEntity = false;
    // The position of the last start tag of an element declared EMPTY.
    Position m_pendingEmpty = 0;
    // Atomic, so that another thread can call Cancel while the run goes on.
    std::atomic<bool> m_cancelled{false};
    // Short texts kept once: element and attribute names come again and
    // again, with every attribute the document type declares.
    CShortTexts m_shortTexts;
    // The lists of attribute names kept, by their texts: where they start.
    std::map<std::vector<uint64_t>, uint32_t> m_nameLists;
    // The same lists by the names' characters, when all are short texts.
    std::unordered_map<uint64_t, CNameList> m_shortNameLists;

    // The characters the texts of the event being recorded have.
    size_t m_eventChars = 0;

    void EndEvent()
    {
        // Replay allocates its character buffer once, with this maximum. It therefore has to take
        // in every event: Add closes the count of the event before, Take that of the last one.
        m_recording->m_mostEventChars = std::max(m_recording->m_mostEventChars, m_eventChars);
        m_eventChars = 0;
    }

    bool IsPlaced(Position pos) const
    {
        // Both m_places and m_pending are in ascending order without repeats, since Place queues a
        // position only when it is past the last one, so each can be searched by halves.
        const auto less = [](const COpenSpRecording::CPlace& place, Position value)
        { return place.m_pos < value; };
        const auto found = std::lower_bound(m_places.begin(), m_places.end(), pos, less);
        if (found != m_places.end() && found->m_pos == pos)
            return true;
        if (std::binary_search(m_pending.begin(), m_pending.end(), pos))
            return true;
        return m_earlierPositions.count(pos) != 0;
    }

    // The greatest position placed or pending, if any.
    bool LastPosition(Position& last) const
    {
        // A pending position is greater than all those placed, so the last of them wins. Earlier
        // places need no look: they were put apart for being smaller.
        if (!m_pending.empty())
            last = m_pending.back();
        else if (!m_places.empty())
            last = m_places.back().m_pos;
        else
            return false;
        return true;
    }

    // The line and column of the pending positions, in the order of their
    // positions after the places. OpenSP gives an entity's position a
    // character offset in its storage objects that grows at least one a
    // position (a character reference spans more), and a line that grows
    // with the offset in one storage object, the column counting offsets
    // from the line's start: so when two positions lie on one line of one
    // storage object with their columns as far apart as the positions,
    // every position between them lies on that line, a column a position
    // apart. Others between them are asked, halving the span each time.
    void PlacePending()
    {
        const size_t count = m_pending.size();
        if (count == 0)
            return;
        const size_t first = m_places.size();
        m_places.resize(first + count);
        m_objects.assign(count, nullptr);
        // Taken after the resize, which may move the list. The new entries can now be filled by
        // index in whatever order they are asked.
        COpenSpRecording::CPlace* const places = m_places.data() + first;
        // One question to OpenSP: it gives line, column and the storage object, which the span
        // test below needs for both ends. The aim of the whole method is to call this as seldom as
        // possible.
        const auto ask = [&](size_t i)
        {
            const Location location(m_entity, m_pending[i]);
            places[i] = {m_pending[i], location.lineNumber, location.columnNumber};
            m_objects[i] = location.other;
        };
        ask(0);
        if (count > 1)
            ask(count - 1);
        std::vector<std::pair<size_t, size_t>> spans;
        if (count > 2)
            spans.emplace_back(0, count - 1);
        // Each span on the stack has both ends asked and at least one position between them that
        // is not.
        while (!spans.empty())
        {
            // Copies the pair, so that it outlives the pop_back.
            const auto [low, high] = spans.back();
            spans.pop_back();
            const COpenSpRecording::CPlace& from = places[low];
            const COpenSpRecording::CPlace& to = places[high];
            // With positions 10 to 18 pending and columns 1 and 9 on one line, 9 - 1 equals 18 -
            // 10, and the seven positions between are filled in without asking. A null storage
            // object proves nothing, so such a span is halved.
            if (m_objects[low] && m_objects[low] == m_objects[high] && from.m_line == to.m_line &&
                to.m_column >= from.m_column && to.m_column - from.m_column == to.m_pos - from.m_pos)
            {
                for (size_t i = low + 1; i < high; ++i)
                    places[i] = {m_pending[i], from.m_line, from.m_column + (m_pending[i] - from.m_pos)};
                continue;
            }
            // Index span 0 to 4 asks 2 and leaves 0 to 2 and 2 to 4. A half without a position
            // inside is not pushed, so the spans shrink until the stack is empty.
            const size_t middle = low + (high - low) / 2;
            ask(middle);
            if (middle - low > 1)
                spans.emplace_back(low, middle);
            if (high - middle > 1)
                spans.emplace_back(middle, high);
        }
        m_pending.clear();
    }

    // The places of the current entity go into the recording.
    void CloseEntity()
    {
        if (!m_haveEntity)
            return;
        // Needs m_entity to be the entity the positions came from, so CloseEntity has to run
        // before that pointer is replaced or dropped.
        PlacePending();
        if (!m_earlierPlaces.empty())
        {
            // Merged only here, once for the entity. No position can occur twice, as Place turns
            // away those IsPlaced knows, and MakeRuns gets the ascending order it needs.
            m_places.insert(m_places.end(), m_earlierPlaces.begin(), m_earlierPlaces.end());
            std::sort(m_places.begin(), m_places.end(),
                      [](const COpenSpRecording::CPlace& a, const COpenSpRecording::CPlace& b)
                      { return a.m_pos < b.m_pos; });
            m_earlierPlaces.clear();
            m_earlierPositions.clear();
        }
        // An entity without places adds an empty list too: Replay pairs the lists with the
        // OpenEntity events by counting, and a list left out would shift all those after it.
        m_recording->m_entities.push_back(
            std::make_shared<const std::vector<COpenSpRecording::CPlaceRun>>(MakeRuns(m_places)));
        m_places.clear();
        m_haveEntity = false;
    }
};

COpenSpRecorder::COpenSpRecorder() : m_state(std::make_unique<CState>()) {}

COpenSpRecorder::~COpenSpRecorder()
{
    m_state->m_entity = OpenEntityPtr();
}

void COpenSpRecorder::Cancel()
{
    m_state->m_cancelled.store(true);
}

// The flag belongs to m_state, so the reference is good for as long as the recorder lives; Take
// does not replace it.
const std::atomic<bool>& COpenSpRecorder::GetStopFlag() const
{
    return m_state->m_cancelled;
}

bool COpenSpRecorder::IsCancelled() const
{
    return m_state->m_cancelled.load();
}

std::unique_ptr<COpenSpRecording> COpenSpRecorder::Take(OpenSpRunEnd end, const std::string& error,
                                                        const CColumnMap& columns)
{
    // Asks the entity for the positions still queued, so it comes before the entity pointer is
    // dropped.
    m_state->CloseEntity();
    // No further Add will close the count of the last event, and without this a longest event at
    // the very end would be missing from the maximum.
    m_state->EndEvent();
    m_state->m_entity = OpenEntityPtr();
    std::unique_ptr<COpenSpRecording> out = std::move(m_state->m_recording);
    m_state->m_recording = std::make_unique<COpenSpRecording>();
    out->m_end = end;
    out->m_error = error;
    out->m_columns = columns;
    return out;
}

// Starts an event of the given kind. The reference returned lasts until the next Add, which may
// move the list; Keep and Place do not touch m_events, so callers can go on filling the event
// between them.
COpenSpRecording::CEvent& COpenSpRecorder::Add(COpenSpRecording::Kind kind, Position pos)
{
    if (pos > UINT32_MAX)
        throw std::length_error("OpenSP recording too long");
    // Closes the count of the event before, so that the characters kept from here on count for the
    // new one.
    m_state->EndEvent();
    COpenSpRecording::CEvent& event = m_state->m_recording->m_events.emplace_back();
    event.m_kind = kind;
    event.m_pos = static_cast<uint32_t>(pos);
    return event;
}

COpenSpRecording::CText COpenSpRecorder::Keep(const CharString& text)
{
    std::vector<uint8_t>& bytes = m_state->m_recording->m_bytes;
    // Up to five bytes a character.
    if (text.len > (UINT32_MAX - bytes.size()) / 5)
        throw std::length_error("OpenSP recording too long");
    // Counted before the search for a kept copy, because Replay decodes the text anew for this
    // event even when its bytes are shared.
    m_state->m_eventChars += text.len;
    COpenSpRecording::CText out;
    out.m_start = static_cast<uint32_t>(bytes.size());
    // The length counts characters, not bytes. An empty text returns with it before the table is
    // reached, where a byte length of 0 marks a free slot.
    out.m_length = static_cast<uint32_t>(text.len);
    if (text.len == 0)
        return out;
    // Seven bits a byte, the low ones first; a set top bit says more follow.
    for (size_t i = 0; i < text.len; ++i)
    {
        // 300 becomes two bytes: its low seven bits are 44, stored with the top bit as 172, and
        // the rest is 2. Replay adds them up again as 44 + 2 * 128. Characters below 128 take one
        // byte.
        uint32_t c = text.ptr[i];
        while (c >= 0x80)
        {
            bytes.push_back(static_cast<uint8_t>(c | 0x80));
            c >>= 7;
        }
        bytes.push_back(static_cast<uint8_t>(c));
    }
    // A short text kept before is not kept again (the same characters are
    // the same bytes).
    if (text.len <= kShortText)
        if (const COpenSpRecording::CText* kept = m_state->m_shortTexts.FindOrAdd(bytes, out))
        {
            // The text was written out first so that it could be compared as bytes; this takes it
            // off again, and the event points to the older copy.
            bytes.resize(out.m_start);
            return *kept;
        }
    return out;
}

// Notes the position of an event once for the current entity. For 5, 9, 9 and 7, the positions 5
// and 9 are queued, the second 9 is found by IsPlaced, and 7 is asked at once and put apart.
void COpenSpRecorder::Place(Position pos)
{
    CState& state = *m_state;
    // Without an entity there is nothing that could be asked for a line.
    if (!state.m_haveEntity)
        return;
    Position last = 0;
    if (!state.LastPosition(last) || pos > last)
    {
        state.m_pending.push_back(pos);
        return;
    }
    if (state.IsPlaced(pos))
        return;
    const Location location(state.m_entity, pos);
    state.m_earlierPlaces.push_back({pos, location.lineNumber, location.columnNumber});
    state.m_earlierPositions.insert(pos);
}

// Asks for the queued positions but leaves the entity open, so that CloseEntity in Take has
// nothing left to ask unless more events arrive in between.
void COpenSpRecorder::ParseEnded()
{
    m_state->PlacePending();
}

void COpenSpRecorder::openEntityChange(const OpenEntityPtr& entity)
{
    Add(COpenSpRecording::Kind::OpenEntity, 0);
    // Must come before the new pointer is stored: the queued positions belong to the old entity
    // and would get wrong lines from the new one.
    m_state->CloseEntity();
    m_state->m_entity = entity;
    m_state->m_haveEntity = true;
}

void COpenSpRecorder::startDtd(const StartDtdEvent& event)
{
    COpenSpRecording::CEvent& out = Add(COpenSpRecording::Kind::StartDtd, event.pos);
    out.m_text = Keep(event.name);
    const ExternalId& id = event.externalId;
    if (event.haveExternalId)
    {
        out.m_flags = kHaveExternalId | (id.havePublicId ? kHavePublicId : 0) |
                      (id.haveSystemId ? kHaveSystemId : 0) |
                      (id.haveGeneratedSystemId ? kHaveGeneratedSystemId : 0);
        std::vector<COpenSpRecording::CText>& texts = m_state->m_recording->m_texts;
        // Where the three texts will start. Keep adds to m_bytes and not to m_texts, so they end
        // up next to each other.
        out.m_first = static_cast<uint32_t>(texts.size());
        out.m_count = 3;
        // Public, system and generated id have a fixed place each, and a missing one leaves an
        // empty text there, so Replay can read them at m_first, + 1 and + 2.
        texts.push_back(id.havePublicId ? Keep(id.publicId) : COpenSpRecording::CText{});
        texts.push_back(id.haveSystemId ? Keep(id.systemId) : COpenSpRecording::CText{});
        texts.push_back(id.haveGeneratedSystemId ? Keep(id.generatedSystemId) : COpenSpRecording::CText{});
    }
    Place(event.pos);
}

void COpenSpRecorder::startElement(const StartElementEvent& event)
{
    COpenSpRecording::CEvent& out = Add(COpenSpRecording::Kind::StartElement, event.pos);
    out.m_text = Keep(event.gi);
    out.m_subtype = static_cast<uint8_t>(event.contentType);
    out.m_flags = event.included ? kIncluded : 0;
    COpenSpRecording& recording = *m_state->m_recording;
    // The names of all attributes, implied ones too; m_attributes gets only those that are not
    // implied and refers to the names by index.
    out.m_first = KeepNameList(event);
    out.m_count = static_cast<uint32_t>(event.nAttributes);
    // For a start tag, m_second is a range of m_attributes and not a text. Its length is known
    // only after the loop.
    out.m_second.m_start = static_cast<uint32_t>(recording.m_attributes.size());
    for (size_t i = 0; i < event.nAttributes; ++i)
    {
        const Attribute& attribute = event.attributes[i];
        // Replay takes every attribute as implied until told otherwise. For a tag with 40 declared
        // attributes of which two are given, two entries are stored.
        if (attribute.type == Attribute::implied)
            continue;
        COpenSpRecording::CAttribute kept;
        kept.m_index = static_cast<uint32_t>(i);
        kept.m_type = static_cast<uint8_t>(attribute.type);
        // OpenSP sets the default flag of a value only (an invalid one has
        // none).
        if (attribute.type == Attribute::cdata || attribute.type == Attribute::tokenized)
            kept.m_defaulted = static_cast<uint8_t>(attribute.defaulted);
        if (attribute.type == Attribute::tokenized)
        {
            kept.m_tokens = Keep(attribute.tokens);
            // The default flag has the low four bits, these two the high ones: an id that is also
            // a group adds 3 << 4, which is 48.
            kept.m_defaulted |= static_cast<uint8_t>(
                ((attribute.isId ? kIsId : 0) | (attribute.isGroup ? kIsGroup : 0)) << 4);
        }
        else if (attribute.type == Attribute::cdata)
        {
            // The chunks of one attribute follow each other in m_chunks, as nothing else is added
            // there while they are kept.
            kept.m_firstChunk = static_cast<uint32_t>(recording.m_chunks.size());
            kept.m_chunkCount = static_cast<uint32_t>(attribute.nCdataChunks);
            for (size_t j = 0; j < attribute.nCdataChunks; ++j)
            {
                const Attribute::CdataChunk& chunk = attribute.cdataChunks[j];
                COpenSpRecording::CChunk keptChunk;
                keptChunk.m_isSdata = chunk.isSdata;
                // A character outside SGML is noted only for a chunk that is no SDATA; otherwise
                // flag and character are kept as false and 0.
                keptChunk.m_isNonSgml = !chunk.isSdata && chunk.isNonSgml;
                keptChunk.m_nonSgmlChar = keptChunk.m_isNonSgml ? chunk.nonSgmlChar : 0;
                keptChunk.m_data = Keep(chunk.data);
                if (chunk.isSdata)
                    keptChunk.m_entityName = Keep(chunk.entityName);
                recording.m_chunks.push_back(keptChunk);
            }
        }
        recording.m_attributes.push_back(kept);
    }
    out.m_second.m_length = static_cast<uint32_t>(recording.m_attributes.size()) - out.m_second.m_start;
    // Remembered for endElement; a start tag of any other content type clears it.
    m_state->m_pendingEmpty = event.contentType == StartElementEvent::empty ? event.pos : 0;
    Place(event.pos);
}

// Gives the index in m_texts where the tag's names start, adding them only when no equal list is
// known. The short way compares characters and encodes nothing; the long way keeps each name and
// looks the list up by where its texts are.
uint32_t COpenSpRecorder::KeepNameList(const StartElementEvent& event)
{
    // Names that are all short texts kept before are kept as they were, as
    // is the list they make.
    size_t chars = 0;
    const std::optional<uint64_t> hash = HashShortNames(event, chars);
    if (hash)
        if (const auto known = m_state->m_shortNameLists.find(*hash);
            known != m_state->m_shortNameLists.end() && known->second.Matches(event))
        {
            // The names are not passed to Keep here, but Replay decodes them for this event as
            // well, so they count towards its buffer.
            m_state->m_eventChars += chars;
            return known->second.m_first;
        }
    COpenSpRecording& recording = *m_state->m_recording;
    std::vector<COpenSpRecording::CText> names(event.nAttributes);
    std::vector<uint64_t> key(event.nAttributes);
    for (size_t i = 0; i < event.nAttributes; ++i)
    {
        names[i] = Keep(event.attributes[i].name);
        // Start and length in one number: start 5 and length 3 give 5 * 2^32 + 3. Short names are
        // kept once, so equal ones have equal keys. A long name gets new bytes each time, so a
        // list with one is stored again.
        key[i] = (static_cast<uint64_t>(names[i].m_start) << 32) | names[i].m_length;
    }
    // The current end of m_texts is where a new list will start. When the key is known, emplace
    // leaves the old start in place and the names are not added.
    const auto [list, added] =
        m_state->m_nameLists.emplace(std::move(key), static_cast<uint32_t>(recording.m_texts.size()));
    if (added)
        recording.m_texts.insert(recording.m_texts.end(), names.begin(), names.end());
    if (hash)
    {
        // Holds copies of the characters, so Matches can compare later tags with them without
        // decoding anything from the recording.
        CNameList known;
        known.m_chars.reserve(chars);
        for (size_t i = 0; i < event.nAttributes; ++i)
        {
            const CharString& name = event.attributes[i].name;
            known.m_chars.insert(known.m_chars.end(), name.ptr, name.ptr + name.len);
            known.m_lengths.push_back(static_cast<uint32_t>(name.len));
        }
        known.m_first = list->second;
        // A list whose hash another list has is looked up the long way.
        m_state->m_shortNameLists.emplace(*hash, std::move(known));
    }
    return list->second;
}

void COpenSpRecorder::endElement(const EndElementEvent& event)
{
    COpenSpRecording::CEvent& out = Add(COpenSpRecording::Kind::EndElement, event.pos);
    out.m_text = Keep(event.gi);
    Place(event.pos);
    // The start tag's position is mostly noted by startElement, and Place then does nothing; it is
    // asked anew when the entity has changed since. The value stays until the next start tag, so
    // several end tags in a row may bring it here.
    if (m_state->m_pendingEmpty != 0)
        Place(m_state->m_pendingEmpty);
}

void COpenSpRecorder::data(const DataEvent& event)
{
    // The right side of an assignment runs first, so Keep counts these characters along with the
    // event before, and Add then closes the sum. The maximum can come out larger than needed for
    // that, but not too small for either event.
    Add(COpenSpRecording::Kind::Data, event.pos).m_text = Keep(event.data);
    Place(event.pos);
}

void COpenSpRecorder::sdata(const SdataEvent& event)
{
    COpenSpRecording::CEvent& out = Add(COpenSpRecording::Kind::Sdata, event.pos);
    out.m_text = Keep(event.text);
    out.m_second = Keep(event.entityName);
    Place(event.pos);
}

void COpenSpRecorder::pi(const PiEvent& event)
{
    COpenSpRecording::CEvent& out = Add(COpenSpRecording::Kind::Pi, event.pos);
    out.m_text = Keep(event.data);
    out.m_second = Keep(event.entityName);
    Place(event.pos);
}

void COpenSpRecorder::commentDecl(const CommentDeclEvent& event)
{
    COpenSpRecording::CEvent& out = Add(COpenSpRecording::Kind::CommentDecl, event.pos);
    std::vector<COpenSpRecording::CText>& texts = m_state->m_recording->m_texts;
    // Comment and separator alternate, and m_count counts the pairs: for two comments the texts
    // are comment, separator, comment, separator, read back at m_first + 2 * i and one further.
    out.m_first = static_cast<uint32_t>(texts.size());
    out.m_count = static_cast<uint32_t>(event.nComments);
    for (size_t i = 0; i < event.nComments; ++i)
    {
        texts.push_back(Keep(event.comments[i]));
        texts.push_back(Keep(event.seps[i]));
    }
    Place(event.pos);
}

void COpenSpRecorder::error(const ErrorEvent& event)
{
    COpenSpRecording::CEvent& out = Add(COpenSpRecording::Kind::Error, event.pos);
    // The same field holds the content type of a start tag; m_kind tells how to read it.
    out.m_subtype = static_cast<uint8_t>(event.type);
    out.m_text = Keep(event.message);
    Place(event.pos);
}

// An estimate from the number of elements; spare capacity and the lists' own headers are not in
// it.
size_t COpenSpRecording::GetSize() const
{
    size_t places = 0;
    for (const auto& entity : m_entities)
        places += entity->size();
    return m_bytes.size() + m_events.size() * sizeof(CEvent) + m_attributes.size() * sizeof(CAttribute) +
           m_chunks.size() * sizeof(CChunk) + m_texts.size() * sizeof(CText) + places * sizeof(CPlaceRun) +
           m_error.size();
}

// Delivers the recorded events to the application in their order, on the calling thread. The clock
// is read before every 64th event only, so a slow callback can carry the replay past the limit
// before it is noticed. Application calls made before that stand.
OpenSpRunEnd COpenSpRecording::Replay(SGMLApplication& application, std::chrono::milliseconds timeLimit) const
{
    const auto started = std::chrono::steady_clock::now();
    // The texts of one event, decoded one after the other: never moved
    // while the event is delivered.
    std::vector<SGMLApplication::Char> chars(m_mostEventChars);
    // How much of the buffer the current event has filled; each text takes the stretch after the
    // one before, so an event's texts do not overlap.
    size_t used = 0;
    const auto text = [this, &chars, &used](CText kept)
    {
        SGMLApplication::CharString out;
        out.ptr = chars.data() + used;
        out.len = kept.m_length;
        const uint8_t* from = m_bytes.data() + kept.m_start;
        for (uint32_t i = 0; i < kept.m_length; ++i)
        {
            uint32_t c = 0;
            for (int shift = 0;; shift += 7)
            {
                const uint8_t byte = *from++;
                c |= static_cast<uint32_t>(byte & 0x7F) << shift;
                if (byte < 0x80)
                    break;
            }
            chars[used++] = c;
        }
        return out;
    };
    // Counts the OpenEntity events: the first gets the first list of runs, the second the next.
    size_t entity = 0;
    std::vector<SGMLApplication::Attribute> attributes;
    std::vector<SGMLApplication::Attribute::CdataChunk> chunks;
    std::vector<SGMLApplication::CharString> comments;
    std::vector<SGMLApplication::CharString> seps;
    for (size_t index = 0; index < m_events.size(); ++index)
    {
        // A replay is held to the run's time limit like the run itself.
        if ((index & 63) == 0 && std::chrono::steady_clock::now() - started > timeLimit)
            return OpenSpRunEnd::TimeLimit;
        const CEvent& event = m_events[index];
        // The next event writes over the texts of this one, so an application has to copy what it
        // wants to keep before its callback returns.
        used = 0;
        switch (event.m_kind)
        {
        case Kind::OpenEntity:
        {
            // Stays null when there is no list for this entity; the application is told of the
            // change all the same.
            SGMLApplication::OpenEntityPtr pointer;
            if (entity < m_entities.size())
                pointer = new CReplayEntity(m_entities[entity]);
            ++entity;
            application.openEntityChange(pointer);
            break;
        }
        case Kind::StartDtd:
        {
            SGMLApplication::StartDtdEvent out{};
            out.pos = event.m_pos;
            out.name = text(event.m_text);
            out.haveExternalId = (event.m_flags & kHaveExternalId) != 0;
            if (out.haveExternalId)
            {
                SGMLApplication::ExternalId& id = out.externalId;
                id.havePublicId = (event.m_flags & kHavePublicId) != 0;
                id.haveSystemId = (event.m_flags & kHaveSystemId) != 0;
                id.haveGeneratedSystemId = (event.m_flags & kHaveGeneratedSystemId) != 0;
                id.publicId = text(m_texts[event.m_first]);
                id.systemId = text(m_texts[event.m_first + 1]);
                id.generatedSystemId = text(m_texts[event.m_first + 2]);
            }
            application.startDtd(out);
            break;
        }
        case Kind::StartElement:
        {
            // Every attribute starts as implied with its name; those the recording has values for
            // are then filled in by their index.
            attributes.assign(event.m_count, SGMLApplication::Attribute{});
            for (uint32_t i = 0; i < event.m_count; ++i)
            {
                attributes[i].name = text(m_texts[event.m_first + i]);
                attributes[i].type = SGMLApplication::Attribute::implied;
            }
            const CAttribute* const valued = m_attributes.data() + event.m_second.m_start;
            const uint32_t valuedCount = event.m_second.m_length;
            size_t chunkCount = 0;
            for (uint32_t i = 0; i < valuedCount; ++i)
                chunkCount += valued[i].m_chunkCount;
            // Sized first: the attributes point into it.
            chunks.assign(chunkCount, SGMLApplication::Attribute::CdataChunk{});
            size_t nextChunk = 0;
            for (uint32_t i = 0; i < valuedCount; ++i)
            {
                const CAttribute& kept = valued[i];
                SGMLApplication::Attribute& out = attributes[kept.m_index];
                out.type = static_cast<SGMLApplication::Attribute::Type>(kept.m_type);
                out.defaulted = static_cast<SGMLApplication::Attribute::Defaulted>(kept.m_defaulted & 0x0F);
                out.isId = ((kept.m_defaulted >> 4) & kIsId) != 0;
                out.isGroup = ((kept.m_defaulted >> 4) & kIsGroup) != 0;
                out.tokens = text(kept.m_tokens);
                out.nCdataChunks = kept.m_chunkCount;
                // An attribute's chunks are a stretch of the shared vector, starting where those
                // of the attribute before ended.
                out.cdataChunks = kept.m_chunkCount ? chunks.data() + nextChunk : nullptr;
                for (uint32_t j = 0; j < kept.m_chunkCount; ++j)
                {
                    const CChunk& keptChunk = m_chunks[kept.m_firstChunk + j];
                    SGMLApplication::Attribute::CdataChunk& chunk = chunks[nextChunk++];
                    chunk.isSdata = keptChunk.m_isSdata;
                    chunk.isNonSgml = keptChunk.m_isNonSgml;
                    chunk.nonSgmlChar = keptChunk.m_nonSgmlChar;
                    chunk.data = text(keptChunk.m_data);
                    chunk.entityName = text(keptChunk.m_entityName);
                }
            }
            SGMLApplication::StartElementEvent out{};
            out.pos = event.m_pos;
            out.gi = text(event.m_text);
            out.contentType = static_cast<SGMLApplication::StartElementEvent::ContentType>(event.m_subtype);
            out.included = (event.m_flags & kIncluded) != 0;
            out.nAttributes = attributes.size();
            out.attributes = attributes.empty() ? nullptr : attributes.data();
            application.startElement(out);
            break;
        }
        case Kind::EndElement:
        {
            SGMLApplication::EndElementEvent out{};
            out.pos = event.m_pos;
            out.gi = text(event.m_text);
            application.endElement(out);
            break;
        }
        case Kind::Data:
        {
            SGMLApplication::DataEvent out{};
            out.pos = event.m_pos;
            out.data = text(event.m_text);
            application.data(out);
            break;
        }
        case Kind::Sdata:
        {
            SGMLApplication::SdataEvent out{};
            out.pos = event.m_pos;
            out.text = text(event.m_text);
            out.entityName = text(event.m_second);
            application.sdata(out);
            break;
        }
        case Kind::Pi:
        {
            SGMLApplication::PiEvent out{};
            out.pos = event.m_pos;
            out.data = text(event.m_text);
            out.entityName = text(event.m_second);
            application.pi(out);
            break;
        }
        case Kind::CommentDecl:
        {
            comments.clear();
            seps.clear();
            for (uint32_t i = 0; i < event.m_count; ++i)
            {
                comments.push_back(text(m_texts[event.m_first + 2 * i]));
                seps.push_back(text(m_texts[event.m_first + 2 * i + 1]));
            }
            SGMLApplication::CommentDeclEvent out{};
            out.pos = event.m_pos;
            out.nComments = comments.size();
            // The pointers are taken only now that the vectors are full, as each push_back may
            // have moved them.
            out.comments = comments.empty() ? nullptr : comments.data();
            out.seps = seps.empty() ? nullptr : seps.data();
            application.commentDecl(out);
            break;
        }
        case Kind::Error:
        {
            SGMLApplication::ErrorEvent out{};
            out.pos = event.m_pos;
            out.type = static_cast<SGMLApplication::ErrorEvent::Type>(event.m_subtype);
            out.message = text(event.m_text);
            application.error(out);
            break;
        }
        }
    }
    // The end of the recorded run, so that the caller learns the same as from a live one.
    return m_end;
}

// Writes the lists in the order FromBytes reads them; a change here needs the same change there.
// m_error and m_columns are not written, so a recording read back has their initial values.
std::string COpenSpRecording::ToBytes() const
{
    CWriter out;
    out.m_out.append(kRecordingMagic, sizeof kRecordingMagic);
    out.Put(static_cast<uint8_t>(m_end));
    out.Put(static_cast<uint64_t>(m_mostEventChars));
    out.PutList(m_bytes);
    out.PutList(m_events);
    out.PutList(m_attributes);
    out.PutList(m_chunks);
    out.PutList(m_texts);
    out.Put(static_cast<uint64_t>(m_entities.size()));
    for (const auto& entity : m_entities)
        out.PutList(*entity);
    return out.Finish();
}

std::unique_ptr<COpenSpRecording> COpenSpRecording::FromBytes(std::string_view bytes)
{
    uint64_t hash = 0;
    if (bytes.size() < sizeof kRecordingMagic + sizeof hash ||
        std::memcmp(bytes.data(), kRecordingMagic, sizeof kRecordingMagic) != 0)
        return nullptr;
    // Copied out rather than read in place, because the end of the bytes need not be aligned for a
    // 64-bit value.
    std::memcpy(&hash, bytes.data() + bytes.size() - sizeof hash, sizeof hash);
    // Still begins with the magic, as Finish hashed it too; the reader below skips it.
    const std::string_view body = bytes.substr(0, bytes.size() - sizeof hash);
    if (hash != static_cast<uint64_t>(std::hash<std::string_view>()(body)))
        return nullptr;

    auto out = std::make_unique<COpenSpRecording>();
    CReader in(body.substr(sizeof kRecordingMagic));
    uint8_t end = 0;
    uint64_t mostEventChars = 0, entities = 0;
    // The || evaluates from left to right, so the reads happen in the order written and stop at
    // the first failure. The end is compared with NotRun, taken as the highest value, before it is
    // cast.
    if (!in.Get(end) || end > static_cast<uint8_t>(OpenSpRunEnd::NotRun) || !in.Get(mostEventChars) ||
        !in.GetList(out->m_bytes) || !in.GetList(out->m_events) || !in.GetList(out->m_attributes) ||
        !in.GetList(out->m_chunks) || !in.GetList(out->m_texts) || !in.Get(entities))
        return nullptr;
    out->m_end = static_cast<OpenSpRunEnd>(end);
    out->m_mostEventChars = mostEventChars;
    // The count needs no test of its own: each list takes at least the eight bytes of its length,
    // so too great a count fails once the bytes run out.
    for (uint64_t i = 0; i < entities; ++i)
    {
        std::vector<CPlaceRun> runs;
        if (!in.GetList(runs))
            return nullptr;
        out->m_entities.push_back(std::make_shared<const std::vector<CPlaceRun>>(std::move(runs)));
    }
    // Bytes left over mean that the lists were not laid out as read here.
    if (!in.AtEnd())
        return nullptr;

    // Every text lies in the bytes, every list an event names in its list.
    const uint64_t byteCount = out->m_bytes.size();
    // Added up in 64 bits: a start of 4294967295 and a length of 2 would wrap to 1 in 32 bits and
    // pass.
    const auto inBytes = [byteCount](CText text)
    { return uint64_t{text.m_start} + text.m_length <= byteCount; };
    const auto inList = [](uint64_t first, uint64_t count, size_t size) { return first + count <= size; };
    // A top bit on the last byte promises another one, and the decoding loop of Replay would go on
    // past the end to find it.
    if (byteCount != 0 && out->m_bytes.back() >= 0x80)
        return nullptr;
    for (const CText& text : out->m_texts)
        if (!inBytes(text))
            return nullptr;
    for (const CChunk& chunk : out->m_chunks)
        if (!inBytes(chunk.m_data) || !inBytes(chunk.m_entityName))
            return nullptr;
    // The tokens are checked for every type of attribute, since Replay decodes them without
    // looking at the type.
    for (const CAttribute& attribute : out->m_attributes)
        if (!inBytes(attribute.m_tokens) ||
            !inList(attribute.m_firstChunk, attribute.m_chunkCount, out->m_chunks.size()))
            return nullptr;
    for (const CEvent& event : out->m_events)
    {
        // Takes Error as the last Kind; one added after it would be refused here.
        if (event.m_kind > Kind::Error || !inBytes(event.m_text))
            return nullptr;
        switch (event.m_kind)
        {
        case Kind::StartDtd:
            // Without the flag Replay does not touch the three id texts, so m_first may then hold
            // anything.
            if ((event.m_flags & kHaveExternalId) != 0 && !inList(event.m_first, 3, out->m_texts.size()))
                return nullptr;
            break;
        case Kind::StartElement:
            if (!inList(event.m_first, event.m_count, out->m_texts.size()) ||
                !inList(event.m_second.m_start, event.m_second.m_length, out->m_attributes.size()))
                return nullptr;
            // Replay writes to the attribute at this index in a vector of m_count entries. The
            // range of m_attributes was checked just above, so it can be read here.
            for (uint32_t i = 0; i < event.m_second.m_length; ++i)
                if (out->m_attributes[event.m_second.m_start + i].m_index >= event.m_count)
                    return nullptr;
            break;
        case Kind::CommentDecl:
            // Two texts a comment, multiplied in 64 bits so that a great count cannot wrap to a
            // small one.
            if (!inList(event.m_first, uint64_t{event.m_count} * 2, out->m_texts.size()))
                return nullptr;
            break;
        case Kind::Sdata:
        case Kind::Pi:
            // Only these two kinds use m_second as a text; for a start tag it is the range of
            // attributes checked above.
            if (!inBytes(event.m_second))
                return nullptr;
            break;
        // The other kinds carry no more than m_text, which was checked before the switch.
        default:
            break;
        }
    }
    return out;
}
