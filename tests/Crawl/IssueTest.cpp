/*
 * Checks how an issue gathers location ids and their optional records, and how issues and change
 * records survive copying and the site archive. The tests on plain objects build issues through
 * AddLocation, AddLocations and MergeLocations, then compare the order of the ids, the cap of 500
 * and whether a location map exists at all. The archive tests go both ways: ArchiveBuilder lays
 * out stored bytes field by field to pin the older schemas, while Written and ReadInto make a
 * round trip through a file. The last test counts references in the shared string pool, which
 * change records use for their text.
 */
#include "Crawl/Issue.h"
#include "Crawl/Change.h"
#include "Crawl/PagePersistence.h"
#include "Foundation/ArchiveTestSupport.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"

#include <gtest/gtest.h>

namespace
{
// Bit 60 falls in the column half of an id, as bit 28 of the column, so it stays clear for every
// column below 268435456.
constexpr uint64_t kScripted = uint64_t{1} << 60;

uint64_t Location(uint32_t line, uint32_t column)
{
    return (uint64_t{column} << 32) | line;
}

// Ids go through AddLocation, so a list with neighbouring repeats yields fewer locations than it
// names.
CIssue IssueWith(std::initializer_list<uint64_t> ids)
{
    CIssue issue;
    for (const uint64_t id : ids)
        issue.AddLocation(id);
    return issue;
}

// Each id has a line of its own, so none is dropped as a repeat and the issue holds exactly count
// locations, as long as count is within the cap.
CIssue IssueWithCount(size_t count)
{
    CIssue issue;
    for (size_t i = 0; i < count; ++i)
        issue.AddLocation(Location(static_cast<uint32_t>(i + 1), 1));
    return issue;
}

// With empty text the default marks 2 and 100 make a record that equals the default one; a test
// that needs a record to be kept must change the text or a mark.
CLocData Data(const char* text, uint8_t mark1 = 2, uint8_t mark2 = 100)
{
    CLocData data;
    data.m_text = text;
    data.m_mark1 = mark1;
    data.m_mark2 = mark2;
    return data;
}

TEST(IssueTest, AddLocationDropsOnlyARepeatOfTheLastId)
{
    const CIssue issue = IssueWith({5, 5, 6, 5, 5});
    EXPECT_EQ(issue.GetLocations(), (std::vector<uint64_t>{5, 6, 5}));
}

TEST(IssueTest, ScriptedLocationsSortAfterOrdinaryOnes)
{
    const uint64_t ordinary = Location(3, 7);
    const uint64_t scripted = Location(3, 7) | kScripted;
    EXPECT_NE(ordinary, scripted);
    // The higher line and column still sort first: column 4000 is far below the 2^28 that the
    // scripted bit adds to the column half.
    EXPECT_LT(Location(900000, 4000), scripted);
}

TEST(IssueTest, MergeWithoutMap)
{
    struct Case
    {
        const char* name;
        std::vector<uint64_t> mine;
        std::vector<uint64_t> other;
        uint64_t extra;
        std::vector<uint64_t> expected;
    };
    const Case cases[] = {
        {"extra among the other's ids comes once", {1}, {2, 3}, 3, {1, 2, 3}},
        {"extra 0 adds nothing", {1}, {2, 3}, 0, {1, 2, 3}},
        {"new extra goes last", {}, {2}, 9, {2, 9}},
        {"a repeat of the last id is dropped", {4}, {4, 5}, 5, {4, 5}},
    };
    for (const Case& c : cases)
    {
        CIssue mine;
        for (const uint64_t id : c.mine)
            mine.AddLocation(id);
        CIssue other;
        for (const uint64_t id : c.other)
            other.AddLocation(id);
        mine.MergeLocations(other, c.extra);
        EXPECT_EQ(mine.GetLocations(), c.expected) << c.name;
    }
}

TEST(IssueTest, MergeStopsAtTheCap)
{
    CIssue full = IssueWithCount(500);
    full.MergeLocations(IssueWith({Location(9999, 9)}), Location(8888, 8));
    EXPECT_EQ(full.GetLocations().size(), 500u);

    CIssue nearly = IssueWithCount(498);
    nearly.MergeLocations(IssueWith({Location(9000, 9), Location(9001, 9), Location(9002, 9)}), 77);
    EXPECT_EQ(nearly.GetLocations().size(), 500u);
    EXPECT_EQ(nearly.GetLocations().back(), Location(9001, 9));
}

TEST(IssueTest, MergeFromAnIssueWithAMapAppendsTheExtraIdAgain)
{
    CLocDataMap map;
    map.m_entries[10] = Data("ten");
    map.m_entries[20] = Data("twenty");
    CIssue other;
    other.AddLocations(map);
    ASSERT_NE(other.GetLocationMap(), nullptr);

    CIssue mine = IssueWith({1});
    mine.MergeLocations(other, 10);
    // The extra id is compared with the last id only. After 10 and 20 are taken over, 10 differs
    // from 20 and is appended a second time; in the next case 20 equals the last id and is
    // dropped.
    EXPECT_EQ(mine.GetLocations(), (std::vector<uint64_t>{1, 10, 20, 10}));
    CIssue last = IssueWith({1});
    last.MergeLocations(other, 20);
    EXPECT_EQ(last.GetLocations(), (std::vector<uint64_t>{1, 10, 20}));
}

TEST(IssueTest, AddLocationsKeepsOnlyRecordsThatDifferFromTheDefault)
{
    CLocDataMap map;
    for (uint64_t id = 1; id <= 10; ++id)
        map.m_entries[id] = id % 2 ? Data("") : Data("text", 3, 100);
    // Replaces a default record by one that differs in its second mark alone. With the five even
    // ids this makes six records to keep, while all ten ids become locations.
    map.m_entries[3] = Data("", 2, 7);

    CIssue empty;
    empty.AddLocations(map);
    EXPECT_EQ(empty.GetLocations().size(), 10u);
    ASSERT_NE(empty.GetLocationMap(), nullptr);
    EXPECT_EQ(empty.GetLocationMap()->m_entries.size(), 6u);

    // Ids 1 to 5 fill the list from 495 to 500. Records 2, 3 and 4 differ from the default and
    // their ids fit, yet no map is created, because the issue ends at the cap.
    CIssue crowded = IssueWithCount(495);
    crowded.AddLocations(map);
    EXPECT_EQ(crowded.GetLocations().size(), 500u);
    EXPECT_EQ(crowded.GetLocationMap(), nullptr) << "no record is copied once the cap is reached";

    CLocDataMap defaults;
    defaults.m_entries[1] = Data("");
    defaults.m_entries[2] = Data("");
    CIssue plain;
    plain.AddLocations(defaults);
    EXPECT_EQ(plain.GetLocations().size(), 2u);
    EXPECT_EQ(plain.GetLocationMap(), nullptr);
}

TEST(IssueTest, GetLocation)
{
    // Starts with stale values to show that a failed lookup resets the output to the default
    // record instead of leaving it alone, both without a map and with a map that lacks the id.
    CLocData out = Data("stale", 9, 9);
    const CIssue noMap = IssueWith({1});
    EXPECT_FALSE(noMap.GetLocation(1, out));
    EXPECT_TRUE(out.IsDefault());

    CLocDataMap map;
    map.m_entries[1] = Data("one", 5, 6);
    CIssue issue;
    issue.AddLocations(map);
    out = Data("stale", 9, 9);
    EXPECT_FALSE(issue.GetLocation(2, out));
    EXPECT_TRUE(out.IsDefault());
    EXPECT_TRUE(issue.GetLocation(1, out));
    EXPECT_EQ(out, Data("one", 5, 6));
}

TEST(IssueTest, CopiesOwnTheirMaps)
{
    CLocDataMap map;
    map.m_entries[1] = Data("one");
    CIssue issue;
    issue.m_texts = {"t"};
    issue.AddLocations(map);
    CIssue copy(issue);
    ASSERT_NE(copy.GetLocationMap(), nullptr);
    EXPECT_NE(copy.GetLocationMap(), issue.GetLocationMap());
    EXPECT_EQ(copy.GetLocations(), issue.GetLocations());
    EXPECT_EQ(copy.m_texts, issue.m_texts);
    // Assigning from an issue without a map must also remove the map the target had; otherwise old
    // records would stay beside the new ids.
    copy = IssueWith({3});
    EXPECT_EQ(copy.GetLocationMap(), nullptr);
    EXPECT_EQ(copy.GetLocations(), (std::vector<uint64_t>{3}));
}

class IssueArchiveTest : public ArchiveFixture
{
protected:
    // Reads the root reference of the bytes into the record in place.
    template <class Record> void ReadInto(const std::string& bytes, Record& record)
    {
        // The record belongs to the caller and is filled where it stands. ASSERT_TRUE returns from
        // this helper only, so the calling test goes on after a failure here.
        const auto path = PathOf("issue.site");
        WriteBytesToFile(path, bytes);
        ReadArchive read;
        read.m_in.SetExpectedCodes(kSiteDocumentCodes);
        read.m_in.Open(path.wstring());
        ASSERT_TRUE(ReadObjectInPlace(read.m_in, &record));
        read.m_in.Close();
    }

    template <class Record> std::string Written(Record& record)
    {
        const auto path = PathOf("written.site");
        CObjOStream out;
        out.SetCodes(kSiteDocumentCodes);
        // The object count has to be known when the file is opened. The root is handed over next,
        // and WriteObjects must have run before the file is read back, as the stream is still in
        // scope then.
        out.Open(path.wstring(), record.CountObjects());
        out.WriteObject(&record);
        out.WriteObjects();
        return ReadFile(path);
    }
};

TEST_F(IssueArchiveTest, StoredIssuesOfBothSchemasRead)
{
    for (const uint16_t schema : {1, 2})
    {
        ArchiveBuilder b;
        // Reference to the root. Objects are numbered in the order they begin: 1 is the issue, 2
        // its map and 3 the location record; 0 refers to none.
        b.Int(1);
        const uint32_t issue = b.Begin(CIssue::kClassTag, schema);
        b.Int(0); // rule
        b.Int(0); // related object
        // One more than the cap of 500, to show that reading keeps every stored id and that the
        // cap applies only when locations are added later.
        b.Int(501);
        for (uint32_t i = 0; i < 501; ++i)
            b.Int64(Location(i + 1, 2));
        b.Int(1);
        b.Text("note");
        // Only schema 2 stores a reference to a location map; an issue of schema 1 ends after its
        // texts and reads back without a map.
        if (schema >= 2)
            b.Int(2);
        b.End(issue);
        if (schema >= 2)
        {
            const uint32_t map = b.Begin(CLocDataMap::kClassTag, 2);
            b.Int(2);
            b.Int64(Location(1, 2));
            b.Int(3);
            b.Int64(Location(2, 2));
            b.Int(0); // no record: the default one
            b.End(map);
            const uint32_t data = b.Begin(CLocData::kClassTag, 1);
            b.Text("first");
            b.Byte(4);
            b.Byte(5);
            b.End(data);
        }
        CIssue read;
        ReadInto(b.Finish(), read);
        EXPECT_EQ(read.GetLocations().size(), 501u) << schema;
        EXPECT_EQ(read.m_texts, std::vector<utfstring>{"note"});
        CLocData data;
        EXPECT_EQ(read.GetLocation(Location(1, 2), data), schema >= 2);
        if (schema >= 2)
        {
            EXPECT_EQ(data, Data("first", 4, 5));
            // The stored reference was 0, yet the lookup succeeds: the result tells whether the
            // map has an entry for the id, not whether its record differs from the default.
            EXPECT_TRUE(read.GetLocation(Location(2, 2), data));
            EXPECT_TRUE(data.IsDefault());
        }
        else
        {
            EXPECT_EQ(read.GetLocationMap(), nullptr);
        }
        read.MergeLocations(IssueWith({Location(9, 9)}), Location(8, 8));
        EXPECT_EQ(read.GetLocations().size(), 501u) << "a full issue takes nothing more";
    }
}

TEST_F(IssueArchiveTest, OldLocationMapsGetDefaultMarks)
{
    ArchiveBuilder b;
    b.Int(1);
    const uint32_t issue = b.Begin(CIssue::kClassTag, 2);
    // Rule, related object, number of locations and number of texts are all 0; the 2 that follows
    // refers to the map.
    b.Int(0);
    b.Int(0);
    b.Int(0);
    b.Int(0);
    b.Int(2);
    b.End(issue);
    // A map of schema 1 holds each text inline after its id, with no record references and no
    // marks, so the reader fills in 2 and 100. The lone byte c3 opens a two-byte UTF-8 sequence
    // that never ends, and is dropped.
    const uint32_t map = b.Begin(CLocDataMap::kClassTag, 1);
    b.Int(2);
    b.Int64(7);
    b.Text("seven");
    b.Int64(3);
    b.Text("caf\xc3");
    b.End(map);
    CIssue read;
    ReadInto(b.Finish(), read);
    ASSERT_NE(read.GetLocationMap(), nullptr);
    const auto& entries = read.GetLocationMap()->m_entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.at(7), Data("seven", 2, 100));
    EXPECT_EQ(entries.at(3), Data("caf", 2, 100)) << "the broken sequence is repaired";
}

TEST_F(IssueArchiveTest, AReferenceToAnotherKindOfRecordFails)
{
    ArchiveBuilder b;
    b.Int(1);
    // The root reference leads to a change record while the reader is offered a CIssue, which must
    // raise an error and not fill the issue from foreign fields.
    const uint32_t change = b.Begin(CChange::kClassTag, 1);
    b.Int64(1);
    b.Text("");
    b.End(change);
    const auto path = PathOf("wrong.site");
    WriteBytesToFile(path, b.Finish());
    ReadArchive read;
    read.m_in.SetExpectedCodes(kSiteDocumentCodes);
    read.m_in.Open(path.wstring());
    CIssue issue;
    EXPECT_EQ(ThrownCode([&] { ReadObjectInPlace(read.m_in, &issue); }), kErrNewerOrCorrupt);
}

TEST_F(IssueArchiveTest, WrittenIssuesReadBackAlike)
{
    CLocDataMap map;
    map.m_entries[Location(4, 1)] = Data("", 3, 100);
    map.m_entries[Location(2, 1) | kScripted] = Data("scripted \xe2\x9c\x93");
    map.m_entries[Location(1, 1)] = Data("");
    CIssue issue;
    issue.AddLocations(map);
    // Comes last in the list although its number is below that of the scripted id, so the
    // comparison after reading also shows that the order of the ids is stored, not rebuilt by
    // sorting.
    issue.AddLocation(Location(9, 9));
    issue.m_texts = {"a", ""};
    const std::string bytes = Written(issue);

    CIssue back;
    ReadInto(bytes, back);
    EXPECT_EQ(back.GetLocations(), issue.GetLocations());
    EXPECT_EQ(back.m_texts, issue.m_texts);
    ASSERT_NE(back.GetLocationMap(), nullptr);
    EXPECT_EQ(back.GetLocationMap()->m_entries, issue.GetLocationMap()->m_entries);

    CIssue plain = IssueWith({1, 2});
    CIssue plainBack;
    ReadInto(Written(plain), plainBack);
    EXPECT_EQ(plainBack.GetLocations(), plain.GetLocations());
    EXPECT_EQ(plainBack.GetLocationMap(), nullptr);
}

TEST_F(IssueArchiveTest, ChangeRecordsKeepValueAndText)
{
    for (const char* text : {"", "r\xc3\xa9vision 2"})
    {
        CChange change;
        // A negative value checks that the sign is kept. The position is set to 7 so that the 0
        // found later proves it was left out of the archive.
        change.m_value = -42;
        change.m_position = 7;
        SharedStringPool().Assign(change.m_text, text);
        CChange back;
        ReadInto(Written(change), back);
        EXPECT_EQ(back.m_value, -42);
        EXPECT_EQ(back.m_position, 0) << "positions are not stored";
        EXPECT_EQ(back.Text(), text);
        if (!*text)
            EXPECT_TRUE(SharedStringPool().IsEmpty(back.m_text));
    }
}

TEST(ChangeTest, CopiesTakeTheirOwnReference)
{
    CChange change;
    SharedStringPool().Assign(change.m_text, "change-copy-reference-text");
    // The count is taken as a baseline instead of assuming 1. Copy construction and assignment add
    // one reference each, and both must be given back when the inner scope ends.
    const int32_t before = SharedStringPool().GetRefCount(change.m_text);
    {
        CChange copy(change);
        CChange assigned;
        assigned = change;
        EXPECT_EQ(SharedStringPool().GetRefCount(change.m_text), before + 2);
        EXPECT_EQ(copy.Text(), "change-copy-reference-text");
    }
    EXPECT_EQ(SharedStringPool().GetRefCount(change.m_text), before);
}
} // namespace
