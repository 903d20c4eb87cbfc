/*
 * Checks that page records of every schema from 1 to 16 can be read from a saved document, and
 * that a page written now comes back alike. Most tests fill in RecordOptions, let Record build the
 * bytes by hand and open them through Read, then compare the page with the stored values or the
 * defaults for fields its schema lacks. The bytes carry no field names, so their order is the
 * format itself. The last tests cover nested records of the first archive version, a record cut
 * short and a full round trip through WriteDocument. The ReadDocument stays in scope while its
 * page is used.
 */
#include "Crawl/CrawlTestSupport.h"
#include "Crawl/PageStoreTestSupport.h"
#include "Foundation/PageStatus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace
{
// What a hand-built page record holds besides its schema.
struct RecordOptions
{
    // The defaults describe a record of the newest schema, so a test sets only the fields it is
    // about.
    uint16_t schema = 16;
    int16_t status = 404;
    uint8_t visited = 1;
    uint8_t followLinks = 1;
    uint8_t visible = 0;
    uint8_t recheck = 1;
    uint8_t treeLinks = 1;
    // Hidden has no byte of its own in the record, so it shows whether the word was read. Expanded
    // is left out on purpose, since records without this word get it by default.
    uint32_t flagsWord = PageFlag::Hidden | PageFlag::FollowLinks | PageFlag::Visited;
    // Bitmap bytes of the legacy thumbnail field (none: the 32-bit zero) and
    // their bit depth.
    uint32_t thumbnailBytes = 0;
    uint32_t thumbnailDepth = 24;
    // Link references of the links-in collection; 0 names the link entry,
    // -1 writes an empty entry.
    std::vector<int> linksIn = {0};
    // Set apart from linksIn so that a test can write a count that does not match the entries that
    // follow.
    int32_t linksInCount = -1; // -1: the number of entries
    // Later than the builds that are read in a special way in the tests below (up to 414, and 588
    // and 604).
    uint32_t build = 1980;
};

class PagePersistenceTest : public CrawlFixture
{
protected:
    std::filesystem::path PathOf(const std::string& name) const { return m_home.Root() / name; }

    static void Link(ArchiveBuilder& b, uint32_t entry, const char* url)
    {
        const uint32_t number = b.Begin(CLink::kClassTag, 5);
        // Other records refer to this one by number before it is written, so the number given out
        // by the builder has to be the one they already used.
        EXPECT_EQ(number, entry);
        b.Int(0);
        b.Int(0);
        b.Int(0);
        b.Short(CLink::typePage);
        b.Short(CLink::destOnSite);
        b.Short(CLink::schemeHttp);
        b.Int(1);
        b.Byte(1);
        b.Text(url);
        b.Text(url);
        b.Byte('/');
        b.Byte(0);
        b.Text("");
        b.Int64(0);
        b.Text("");
        b.Int(0);
        b.End(number);
    }

    // Entries: 1 the page, 2 its own link, 3 a link in, 4 its headers, 5 an
    // issue, 6 a change record.
    static std::string Record(const RecordOptions& o)
    {
        // Fields are written in the order in which the reader takes them, and each later block
        // adds what its schema brought in. One field too many or too few shifts everything after
        // it. Entries are named by number before they exist, which holds only as long as the
        // records at the end are written in exactly that order.
        const uint16_t s = o.schema;
        ArchiveBuilder b;
        // The root reference: the document's top object is entry 1, the page that follows.
        b.Int(1);
        const uint32_t page = b.Begin(CPage::kClassTag, s);
        b.Int(o.linksInCount >= 0 ? static_cast<uint32_t>(o.linksInCount)
                                  : static_cast<uint32_t>(o.linksIn.size()));
        // Every non-negative value refers to the same entry 3; a negative one writes 0, an empty
        // reference.
        for (const int in : o.linksIn)
            b.Int(in < 0 ? 0 : 3);
        b.Int(0); // links out
        b.Int(0); // tree node
        b.Int(0); // site
        b.Int(2); // own link
        b.Int(0); // base link
        b.Byte(o.visited);
        b.Byte(o.followLinks);
        b.Byte(o.visible);
        b.Int(3); // depth
        b.Short(static_cast<uint16_t>(o.status));
        b.Int(o.thumbnailBytes);
        // A size of zero is the whole field. Only a larger one is followed by the bitmap's
        // description and its bytes.
        if (o.thumbnailBytes > 0)
        {
            b.Int(16);
            b.Int(16);
            b.Int(o.thumbnailDepth);
            b.Int(0);
            // Low depths carry a colour table of four bytes for each of 2^depth colours: 4 << 8
            // gives 1024 bytes at depth 8, and 4 << 1 gives 8 at depth 1. The reader has to skip
            // it as well as the bitmap bytes, or the title would be read from the middle of it.
            if (o.thumbnailDepth <= 8)
                b.Raw(std::string(4u << o.thumbnailDepth, 'p'));
            b.Raw(std::string(o.thumbnailBytes, 'x'));
        }
        b.Text("Title");
        b.Text("Short");
        if (s >= 3)
            b.Text("Stored status \xc3\xa9");
        // Only schema 4 has these two 32-bit values; from schema 5 on two 64-bit values stand in
        // their place. That is why this test is for equality while its neighbours use >=.
        if (s == 4)
        {
            b.Int(11);
            b.Int(12);
        }
        if (s >= 5)
        {
            // The first value becomes the last-modified time in schemas 5 to 7. From schema 8 on
            // it is still stored, but the value in the headers replaces it.
            b.Int64(1111);
            b.Int64(2222);
            b.Byte(o.recheck);
        }
        if (s >= 6)
            b.Int(6);
        if (s >= 7)
            b.Int(77);
        if (s >= 8)
        {
            b.Byte(o.treeLinks);
            b.Text("<!DOCTYPE html>");
            // Schema 8 holds the header fields inside the page record; later schemas refer to a
            // headers record, entry 4. The status values differ (404 in the page, 410 here, 503 in
            // the entry), so a test can tell which source was used.
            if (s == 8)
            {
                // The headers' fields in their oldest form.
                b.Short(410);
                b.Int(5);
                b.Int64(1);
                b.Int64(2);
                b.Text("http://example.com/gone");
                b.Text("text/html");
                b.Text("utf-8");
                b.Text("Gone");
                b.Text("");
                b.Byte(1);
                b.Byte(0);
                b.Int(9);
            }
            else
            {
                b.Int(4);
            }
            b.Int(1);
            b.Int(5);
        }
        if (s >= 10)
            b.Text("text/css");
        if (s >= 11)
        {
            // Three pairs but only two names: the second "keywords" replaces the first, so the
            // page ends up with two entries.
            b.Int(3);
            b.Text("keywords");
            b.Text("first");
            b.Text("author");
            b.Text("me");
            b.Text("keywords");
            b.Text("second");
        }
        if (s >= 12)
            b.Text("<data/>");
        if (s >= 13)
            b.Text("A note");
        if (s >= 14)
            b.Int(o.flagsWord);
        if (s >= 15)
        {
            b.Text(std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
            // Both references name the same change record, so the page reads two changes with
            // equal content but different positions.
            b.Int(2);
            b.Int(6);
            b.Int(6);
        }
        if (s >= 16)
            b.Text(std::string("\x11\x12\x13\x14\x15\x16\x17\x18", 8));
        b.End(page);

        // The order of these records gives them the numbers 2 to 6 used above. Link checks its own
        // number, but the last three records don't, so moving one of them would make the page
        // refer to the wrong entry.
        Link(b, 2, "http://example.com/page.html");
        Link(b, 3, "http://example.com/from.html");
        const uint32_t headers = b.Begin(CPageHeaders::kClassTag, 5);
        // Differs from the status in the page record, because the one in the headers has to win.
        b.Short(503);
        b.Int(5);
        b.Int64(1);
        b.Int64(2);
        b.Text("http://example.com/busy");
        b.Text("text/plain");
        b.Text("utf-8");
        b.Text("Busy");
        b.Text("");
        b.Byte(1);
        b.Byte(0);
        b.Int(9);
        b.Int(0);
        b.Byte(0);
        b.Short(1000);
        b.Int(0);
        b.Int(64);
        b.End(headers);
        const uint32_t issue = b.Begin(CIssue::kClassTag, 2);
        b.Int(0);
        b.Int(0);
        b.Int(1);
        b.Int64(42);
        b.Int(0);
        b.Int(0);
        b.End(issue);
        const uint32_t change = b.Begin(CChange::kClassTag, 1);
        b.Int64(99);
        b.Text("changed");
        b.End(change);
        std::string bytes = b.Finish();
        // The build number is set in the finished bytes, so this has to come after Finish.
        SetArchiveBuild(bytes, o.build);
        return bytes;
    }

    // Writes the bytes to a file and opens it like any saved document. The result is null when the
    // top object is no page, which is why the tests assert on it first. Each call overwrites the
    // same file, so a test can loop over many records.
    CPage* Read(ReadDocument& document, const std::string& bytes)
    {
        const auto path = PathOf("page.site");
        WriteBytesToFile(path, bytes);
        return dynamic_cast<CPage*>(document.Open(path));
    }

    TestHome m_home;
};

TEST_F(PagePersistenceTest, EverySchemaReadsWithItsDefaults)
{
    for (uint16_t schema = 1; schema <= 16; ++schema)
    {
        SCOPED_TRACE(testing::Message() << "schema " << schema);
        RecordOptions options;
        options.schema = schema;
        // In schema 1 the field is an index into a list of statuses, not a status: 3 stands for
        // the HTML error.
        options.status = schema == 1 ? 3 : 404;
        // Up to schema 7 a stored 0 means that links are followed, so both values lead to the same
        // flag below.
        options.followLinks = schema <= 7 ? 0 : 1;
        ReadDocument document;
        CPage* page = Read(document, Record(options));
        ASSERT_NE(page, nullptr);

        EXPECT_EQ(page->Title(), "Title");
        EXPECT_EQ(page->ShortTitle(), "Short");
        EXPECT_EQ(page->m_depth, 3);
        EXPECT_EQ(page->m_thumbnail, 0);
        ASSERT_NE(page->m_link, nullptr);
        // Both the page's own link and the link in have to point back at the page that holds them.
        EXPECT_EQ(page->m_link->m_target, page);
        ASSERT_EQ(page->m_linksIn.size(), 1u);
        EXPECT_EQ(page->m_linksIn[0]->m_target, page);
        EXPECT_EQ(page->m_site, nullptr);

        if (schema >= 9)
            EXPECT_EQ(page->GetStatus(), 503); // the headers record comes last
        else if (schema == 8)
            EXPECT_EQ(page->GetStatus(), 410);
        else
            EXPECT_EQ(page->GetStatus(), schema == 1 ? kStatusHtmlError : 404);
        // The status text comes from the best source the schema offers: the headers from 8 on, the
        // page's own field from 3 on, and before that the short title.
        if (schema >= 9)
            EXPECT_EQ(page->GetStatusText(), "Busy");
        else if (schema == 8)
            EXPECT_EQ(page->GetStatusText(), "Gone");
        else if (schema >= 3)
            EXPECT_EQ(page->GetStatusText(), "Stored status \xc3\xa9");
        else
            EXPECT_EQ(page->GetStatusText(), "Short");

        EXPECT_EQ(page->m_headers.m_lastModified, schema >= 8 ? 1u : schema >= 5 ? 1111u : 0u);
        EXPECT_EQ(page->m_resourceImage, schema >= 6 ? 6 : 0);
        EXPECT_EQ(page->m_id, schema >= 7 ? 77 : 0) << "no start site to number from";
        EXPECT_EQ(page->m_docType ? *page->m_docType : "", schema >= 8 ? "<!DOCTYPE html>" : "");
        EXPECT_EQ(page->m_issues.size(), schema >= 8 ? 1u : 0u);
        // The size was checked with EXPECT, which lets the test go on, so the index is guarded
        // here.
        if (!page->m_issues.empty())
            EXPECT_EQ(page->m_issues[0].GetLocations(), std::vector<uint64_t>{42});
        EXPECT_EQ(*page->m_expectedMimeType, schema >= 10 ? "text/css" : "");
        const utfstring* keywords = page->GetMeta("keywords");
        EXPECT_EQ(keywords ? *keywords : "", schema >= 11 ? "second" : "");
        EXPECT_EQ(page->m_meta.size(), schema >= 11 ? 2u : 0u);
        EXPECT_EQ(page->m_dataXml, schema >= 12 ? "<data/>" : "");
        EXPECT_EQ(page->m_notes, schema >= 13 ? "A note" : "");
        EXPECT_EQ(page->m_contentHash.size(), schema >= 15 ? 8u : 0u);
        ASSERT_EQ(page->m_changes.size(), schema >= 15 ? 2u : 0u);
        for (size_t i = 0; i < page->m_changes.size(); ++i)
        {
            EXPECT_EQ(page->m_changes[i].m_value, 99);
            EXPECT_EQ(page->m_changes[i].Text(), "changed");
            // The change record holds only a value and a text. The position is set from the place
            // in the list while reading, 0 and 1 here.
            EXPECT_EQ(page->m_changes[i].m_position, static_cast<int32_t>(i));
        }
        EXPECT_EQ(page->m_textHash.size(), schema >= 16 ? 8u : 0u);

        // The five stored flag bits always come from their own bytes.
        EXPECT_TRUE(page->TestFlag(PageFlag::Visited));
        // With the default options the flags word lacks this bit too, so the page is hidden from
        // view in every schema.
        EXPECT_FALSE(page->TestFlag(PageFlag::Visible));
        EXPECT_TRUE(page->TestFlag(PageFlag::FollowLinks));
        EXPECT_TRUE(page->TestFlag(PageFlag::TreeLinks));
        EXPECT_EQ(page->TestFlag(PageFlag::RecheckRequested), schema >= 5);
        EXPECT_FALSE(page->TestFlag(PageFlag::ThumbnailInWorkFolder));
        // Hidden is known only from the flags word, so it appears from schema 14 on. Expanded is
        // the reverse: older records get it by default, while the word written here leaves it out.
        EXPECT_EQ(page->TestFlag(PageFlag::Hidden), schema >= 14);
        EXPECT_EQ(page->TestFlag(PageFlag::Expanded), schema < 14);
    }
}

TEST_F(PagePersistenceTest, StatusIndexesOfTheOldestRecords)
{
    // Indexes 0 to 4 each stand for a status. Those outside the list, such as 7 and -1, have to
    // give 404 rather than read past its end.
    const std::pair<int16_t, int32_t> cases[] = {{0, 1000}, {1, 404}, {2, 900}, {3, 1002},
                                                 {4, 200},  {7, 404}, {-1, 404}};
    for (const auto& [index, status] : cases)
    {
        RecordOptions options;
        options.schema = 1;
        options.status = index;
        ReadDocument document;
        const CPage* page = Read(document, Record(options));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetStatus(), status) << index;
        // These records hold no status text, so the short title serves as one, except for a page
        // with status 200, which has none.
        EXPECT_EQ(page->GetStatusText(), status == 200 ? "" : "Short") << index;
    }
}

TEST_F(PagePersistenceTest, OldFollowLinksByteMeantTheOpposite)
{
    for (const uint8_t stored : {0, 1})
    {
        RecordOptions options;
        options.schema = 7;
        options.followLinks = stored;
        ReadDocument document;
        const CPage* page = Read(document, Record(options));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->TestFlag(PageFlag::FollowLinks), stored == 0);
        // The tree links have a byte of their own only from schema 8 on; before that they follow
        // the same inverted byte.
        EXPECT_EQ(page->TestFlag(PageFlag::TreeLinks), stored == 0);
    }
}

TEST_F(PagePersistenceTest, TheFollowLinksByteWinsOverTheFlagsWord)
{
    RecordOptions options;
    options.followLinks = 0;
    // The word sets FollowLinks while the byte clears it, so the two disagree. Expanded has no
    // byte, so it has to come through from the word.
    options.flagsWord = PageFlag::FollowLinks | PageFlag::Expanded;
    ReadDocument document;
    const CPage* page = Read(document, Record(options));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->TestFlag(PageFlag::FollowLinks));
    EXPECT_TRUE(page->TestFlag(PageFlag::Expanded));
}

TEST_F(PagePersistenceTest, OldBuildsSetTheExpandedFlag)
{
    // The border lies between 414 and 415. The flags word is 0, so up to 414 the flag can only
    // come from the rule for old builds, and from 415 on the word is taken as it stands.
    for (const uint32_t build : {400u, 414u, 415u})
    {
        RecordOptions options;
        options.schema = 14;
        options.flagsWord = 0;
        options.build = build;
        ReadDocument document;
        const CPage* page = Read(document, Record(options));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->TestFlag(PageFlag::Expanded), build <= 414) << build;
    }
}

TEST_F(PagePersistenceTest, OldRecordsAreNumberedByTheStartSite)
{
    MakeSite("http://example.com/");
    CSite* start = g_theWeb.GetStartSite();
    // One schema on each side of the change: ids are stored from schema 7 on. Schema 5 has none
    // and takes the next number from the start site.
    for (const uint16_t schema : {5, 7})
    {
        const int64_t before = start->m_pageCounter;
        RecordOptions options;
        options.schema = schema;
        ReadDocument document;
        const CPage* page = Read(document, Record(options));
        ASSERT_NE(page, nullptr);
        if (schema == 5)
        {
            EXPECT_EQ(page->m_id, before + 1);
            EXPECT_EQ(start->m_pageCounter, before + 1);
        }
        else
        {
            EXPECT_EQ(page->m_id, 77);
            // A stored id must not use up a number, or later pages would be counted wrongly.
            EXPECT_EQ(start->m_pageCounter, before);
        }
    }
}

TEST_F(PagePersistenceTest, LegacyThumbnailsArePassedOver)
{
    // No bitmap, one without a colour table, and two with a table of 1024 and 8 bytes. For depth 8
    // the reader has to pass over 1024 + 40 bytes after the bitmap's description, for depth 1 it
    // is 8 + 7.
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 24}, {300, 24}, {40, 8}, {7, 1}};
    for (const auto& [size, depth] : cases)
    {
        RecordOptions options;
        options.thumbnailBytes = size;
        options.thumbnailDepth = depth;
        ReadDocument document;
        const CPage* page = Read(document, Record(options));
        ASSERT_NE(page, nullptr) << size;
        // The title follows directly after the thumbnail and the note comes much later; both are
        // right only if exactly the right number of bytes was skipped.
        EXPECT_EQ(page->Title(), "Title") << size << " " << depth;
        EXPECT_EQ(page->m_notes, "A note");
        EXPECT_EQ(page->m_thumbnail, 0);
    }
}

TEST_F(PagePersistenceTest, EmptyLinkEntriesAreSkipped)
{
    RecordOptions options;
    options.linksIn = {-1, 0, -1};
    ReadDocument document;
    const CPage* page = Read(document, Record(options));
    ASSERT_NE(page, nullptr);
    // Three entries were counted and all three have to be consumed, but only the middle one is a
    // link.
    ASSERT_EQ(page->m_linksIn.size(), 1u);
    EXPECT_EQ(page->m_linksIn[0]->Url(), "http://example.com/from.html");
}

TEST_F(PagePersistenceTest, ShortCollectionsOfSomeBuildsEndAtTheFirstNonLink)
{
    // The count says 3 but one reference follows; the next field is the
    // links-out count (0), read as an empty entry.
    for (const uint32_t build : {588u, 604u})
    {
        RecordOptions options;
        options.linksIn = {0};
        options.linksInCount = 3;
        options.build = build;
        ReadDocument document;
        const CPage* page = Read(document, Record(options));
        ASSERT_NE(page, nullptr) << build;
        EXPECT_EQ(page->m_linksIn.size(), 1u);
        // The title and the note show that the reader is back in step after the short list and
        // takes no later field for a link.
        EXPECT_EQ(page->Title(), "Title");
        EXPECT_EQ(page->m_notes, "A note");
    }
}

TEST_F(PagePersistenceTest, InlineDocumentsOfTheFirstArchiveFormatRead)
{
    ArchiveBuilder b;
    // Set before anything is written. In this version an object is nested at the place where later
    // versions put a reference, so there is no root number at the start and no entries follow the
    // page.
    b.m_version = 1;
    const uint32_t page = b.BeginInline(CPage::kClassTag, 16);
    b.Int(0); // links in
    b.Int(0); // links out
    b.Int(0); // tree node
    b.Int(0); // site
    // The own link stands in the middle of the page's fields and has to be closed before they go
    // on. Its schema 1 ends after the slash byte, well before the fields that schema 5 adds.
    const uint32_t own = b.BeginInline(CLink::kClassTag, 1);
    b.Int(0);
    b.Int(0);
    b.Int(0);
    b.Short(CLink::typePage);
    b.Short(CLink::destOnSite);
    b.Short(CLink::schemeHttp);
    b.Int(1);
    b.Byte(1);
    b.Text("http://example.com/old.html");
    b.Text("old.html");
    b.Byte('/');
    b.End(own);
    b.Int(0); // base link
    b.Byte(1);
    b.Byte(1);
    b.Byte(1);
    b.Int(2);
    // Replaced by the 301 of the nested headers record, as in the later format.
    b.Short(200);
    b.Int(0);
    b.Text("Old");
    b.Text("Old");
    b.Text("");
    b.Int64(0);
    b.Int64(0);
    b.Byte(0);
    b.Int(0);
    b.Int(5);
    b.Byte(1);
    b.Text("");
    const uint32_t headers = b.BeginInline(CPageHeaders::kClassTag, 5);
    b.Short(301);
    b.Int(0);
    b.Int64(0);
    b.Int64(0);
    for (const char* text : {"http://example.com/new.html", "", "", "Moved", ""})
        b.Text(text);
    b.Byte(1);
    b.Byte(0);
    b.Int(3);
    b.Int(0);
    b.Byte(0);
    b.Short(1000);
    b.Int(0);
    b.Int(0);
    b.End(headers);
    b.Int(1);
    // Schema 1 of an issue has one number fewer after the location than schema 2 as written in
    // Record.
    const uint32_t issue = b.BeginInline(CIssue::kClassTag, 1);
    b.Int(0);
    b.Int(0);
    b.Int(1);
    b.Int64(12);
    b.Int(0);
    b.End(issue);
    b.Text("");
    b.Int(0); // meta
    b.Text("");
    b.Text("");
    b.Int(PageFlag::Initial);
    b.Int(0); // content hash
    b.Int(1);
    const uint32_t change = b.BeginInline(CChange::kClassTag, 1);
    b.Int64(3);
    b.Text("c");
    b.End(change);
    b.Int(0); // text hash
    // Closed last, because all the other records lie within this one.
    b.End(page);

    ReadDocument document;
    const CPage* read = Read(document, b.Finish());
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->m_link, nullptr);
    EXPECT_EQ(read->Url(), "http://example.com/old.html");
    EXPECT_EQ(read->GetStatus(), 301);
    EXPECT_EQ(read->GetStatusText(), "Moved");
    EXPECT_EQ(read->m_headers.m_location, "http://example.com/new.html");
    EXPECT_EQ(read->m_id, 5);
    ASSERT_EQ(read->m_issues.size(), 1u);
    EXPECT_EQ(read->m_issues[0].GetLocations(), std::vector<uint64_t>{12});
    ASSERT_EQ(read->m_changes.size(), 1u);
    EXPECT_EQ(read->m_changes[0].Text(), "c");
}

TEST_F(PagePersistenceTest, ATruncatedRecordFails)
{
    ArchiveBuilder b;
    b.Int(1);
    const uint32_t page = b.Begin(CPage::kClassTag, 16);
    b.Int(0);
    b.Int(0);
    b.Int(0);
    // The record is closed properly after only three fields, so the archive around it is well
    // formed and the failure has to come from the missing fields.
    b.End(page);
    const auto path = PathOf("short.site");
    WriteBytesToFile(path, b.Finish());
    ReadDocument document;
    // Opening must throw with a code other than zero instead of returning a half-filled page.
    EXPECT_NE(ThrownCode([&] { document.Open(path); }), 0);
}

TEST_F(PagePersistenceTest, CrawledPagesWriteAndReadBackAlike)
{
    CPage* home = MakeSite("http://example.com/");
    CPage* page = AddPage(home, "http://example.com/docs/guide.html");
    AddPage(page, "http://example.com/img.png", CLink::typeFrame); // images get no page of their own
    page->SetTitle("Guide");
    page->SetShortTitle("Guide!");
    page->m_headers.SetStatus(-1);
    // Text outside ASCII, stored as UTF-8, has to come back byte for byte.
    page->m_headers.m_statusText = "Serveur introuvable \xe2\x80\x94 r\xc3\xa9essayer";
    page->m_headers.m_lastModified = 133000000000000000ull;
    page->m_headers.AddHeader("Server", "nginx");
    page->m_headers.AddCookie("a=b");
    page->m_resourceImage = 3;
    page->SetMeta("description", "About");
    // Set after "description" on purpose: the file must hold the names in sorted order, not in the
    // order they were set.
    page->SetMeta("Keywords", "k");
    page->m_dataXml = "<data><cols/></data>";
    page->m_notes = "Notiz \xc3\xbc";
    page->m_contentHash = {1, 2, 3, 4, 5, 6, 7, 8};
    page->m_textHash = {8, 7, 6, 5, 4, 3, 2, 1};
    page->SetFlags(PageFlag::Hidden | PageFlag::RecheckRequested | PageFlag::Visited, true);
    page->SetFlags(PageFlag::FollowLinks | PageFlag::ThumbnailInWorkFolder, false);
    CIssue issue;
    // One location without data and one, 9, that comes with a text through the map. After reading,
    // both have to be listed and the text still has to belong to 9.
    issue.AddLocation(7);
    CLocDataMap map;
    map.m_entries[9] = CLocData();
    map.m_entries[9].m_text = "nine";
    issue.AddLocations(map);
    page->m_issues.push_back(issue);
    page->m_changes.resize(2);
    page->m_changes[0].m_value = 5;
    SharedStringPool().Assign(page->m_changes[1].m_text, "second");
    // Set by hand to match the place in the list, which is the position a reader gives the second
    // change.
    page->m_changes[1].m_position = 1;
    home->SetPageStruct(std::make_unique<CTreePageStruct>(home));
    page->SetPageStruct(std::make_unique<CTreePageStruct>(page));

    const auto path = PathOf("crawl.site");
    // The page is the top object here, not the home page, which gets into the file only because
    // links refer to it.
    WriteDocument(path, *page);
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first argument are needed: without them the line would
    // declare a function instead of a string.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The order is by byte value, where the capital K (0x4B) comes before the small d (0x64).
    // Sorting without regard to case would put "description" first.
    EXPECT_LT(bytes.find("Keywords"), bytes.find("description"));

    ReadDocument document;
    const CPage* back = dynamic_cast<CPage*>(document.Open(path));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Url(), page->Url());
    EXPECT_EQ(back->Title(), "Guide");
    EXPECT_EQ(back->ShortTitle(), "Guide!");
    EXPECT_EQ(back->GetStatus(), -1);
    EXPECT_EQ(back->GetStatusText(), page->GetStatusText());
    EXPECT_EQ(back->m_headers.m_lastModified, page->m_headers.m_lastModified);
    EXPECT_EQ(back->m_headers.m_headers, page->m_headers.m_headers);
    EXPECT_EQ(back->m_headers.m_cookies, page->m_headers.m_cookies);
    EXPECT_EQ(back->m_depth, page->m_depth);
    EXPECT_EQ(back->m_id, page->m_id);
    EXPECT_EQ(back->m_resourceImage, 3);
    // Compares the whole word, so it also covers the flags that were cleared above.
    EXPECT_EQ(back->GetFlags(), page->GetFlags());
    EXPECT_EQ(*back->GetMeta("Keywords"), "k");
    EXPECT_EQ(*back->GetMeta("description"), "About");
    EXPECT_EQ(back->m_dataXml, page->m_dataXml);
    EXPECT_EQ(back->m_notes, page->m_notes);
    EXPECT_EQ(back->m_contentHash, page->m_contentHash);
    EXPECT_EQ(back->m_textHash, page->m_textHash);
    ASSERT_EQ(back->m_issues.size(), 1u);
    EXPECT_EQ(back->m_issues[0].GetLocations(), (std::vector<uint64_t>{7, 9}));
    CLocData nine;
    EXPECT_TRUE(back->m_issues[0].GetLocation(9, nine));
    EXPECT_EQ(nine.m_text, "nine");
    ASSERT_EQ(back->m_changes.size(), 2u);
    EXPECT_EQ(back->m_changes[0].m_value, 5);
    EXPECT_EQ(back->m_changes[1].Text(), "second");
    ASSERT_EQ(back->m_linksOut.size(), 1u);
    EXPECT_EQ(back->m_linksOut[0]->Url(), "http://example.com/img.png");
    EXPECT_EQ(back->m_linksOut[0]->m_source, back);
    ASSERT_EQ(back->m_linksIn.size(), 1u);
    // The source of the link in leads back to the home page, so the pages around the written one
    // have to be restored as well.
    const CPage* from = back->m_linksIn[0]->m_source;
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(from->Url(), "http://example.com/");
    ASSERT_NE(back->GetTreeNode(), nullptr);
    EXPECT_EQ(back->GetTreeNode()->GetPage(), back);
    EXPECT_EQ(back->m_linksOut[0]->m_target->Url(), "http://example.com/img.png");
}
} // namespace
