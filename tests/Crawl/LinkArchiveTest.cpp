/*
 * Feeds link records to the archive reader and checks which fields come back. Records built by
 * hand for schemas 1 to 5 go through a file into the reader, and one live link goes out through
 * the archive writer and back in. The reader must fill in defaults for fields an older schema
 * lacks, refuse a record that ends early, and restore just the flags that have a place in the
 * record.
 */
#include "Crawl/CrawlTestSupport.h"
#include "Foundation/ArchiveTestSupport.h"
#include "Foundation/Archive/ObjOStream.h"

namespace
{
class LinkArchiveTest : public ArchiveFixture
{
protected:
    void TearDown() override { g_theWeb.Clear(); }

    // A link record of the schema with every field that schema holds.
    static std::string LinkRecord(uint16_t schema, uint8_t exists = 1, uint8_t ignored = 1)
    {
        // The order of these calls is the record layout. A later schema only appends fields, so
        // the data of a schema 3 record equals that of schema 5 up to the alias address.
        ArchiveBuilder b;
        b.Int(1);
        const uint32_t entry = b.Begin(CLink::kClassTag, schema);
        b.Int(0); // always none
        b.Int(0); // source
        b.Int(0); // target
        b.Short(CLink::typeFrame);
        b.Short(CLink::destOnSite);
        b.Short(CLink::schemeHttp);
        b.Int(4);
        b.Byte(exists);
        b.Text("http://example.com/a/");
        b.Text("a/");
        b.Byte('/');
        if (schema >= 2)
            b.Byte(ignored);
        if (schema >= 3)
            b.Text("http://example.com/a/index.html");
        // Both 32-bit halves are non-zero, 7 and 2, so a reader that dropped or swapped a half
        // would fail the comparison.
        if (schema >= 4)
            b.Int64(0x0000000700000002ull);
        if (schema >= 5)
        {
            b.Text("Caf\xc3\xa9 menu");
            b.Int(0xCAFEBABE);
        }
        b.End(entry);
        return b.Finish();
    }

    // Goes through a real file because the reader opens a path. The expected codes are set before
    // Open. The result is null if the object read is not a CLink, so callers assert on it first;
    // they also keep the archive in scope while they use the link.
    CLink* ReadLink(ReadArchive& read, const std::string& bytes)
    {
        const auto path = PathOf("link.site");
        WriteBytesToFile(path, bytes);
        read.m_in.SetExpectedCodes(kSiteDocumentCodes);
        read.m_in.Open(path.wstring());
        auto* link = dynamic_cast<CLink*>(read.m_in.ReadObject());
        read.m_in.Close();
        return link;
    }
};

TEST_F(LinkArchiveTest, EveryStoredSchemaReads)
{
    for (uint16_t schema = 1; schema <= 5; ++schema)
    {
        ReadArchive read;
        const CLink* link = ReadLink(read, LinkRecord(schema));
        ASSERT_NE(link, nullptr) << schema;
        EXPECT_EQ(link->m_source, nullptr);
        EXPECT_EQ(link->m_target, nullptr);
        EXPECT_EQ(link->m_type, CLink::typeFrame);
        EXPECT_EQ(link->m_dest, CLink::destOnSite);
        EXPECT_EQ(link->m_scheme, CLink::schemeHttp);
        EXPECT_EQ(link->m_depth, 4);
        EXPECT_EQ(link->Url(), "http://example.com/a/");
        EXPECT_EQ(link->RawUrl(), "a/");
        // Schema 1 has no byte for the ignored flag, so the value 1 passed to LinkRecord is never
        // written and only the exists flag can return.
        EXPECT_EQ(link->m_flags, schema >= 2 ? CLink::flagExists | CLink::flagIgnored : CLink::flagExists)
            << schema;
        EXPECT_EQ(link->AliasUrl(), schema >= 3 ? "http://example.com/a/index.html" : "") << schema;
        EXPECT_EQ(link->m_position, schema >= 4 ? 0x0000000700000002ull : 0) << schema;
        EXPECT_EQ(link->Label(), schema >= 5 ? "Caf\xc3\xa9 menu" : "") << schema;
        EXPECT_EQ(link->m_contextHash, schema >= 5 ? 0xCAFEBABEu : 0u) << schema;
    }
}

TEST_F(LinkArchiveTest, OnlyTheStoredFlagsComeBack)
{
    ReadArchive read;
    // Both flag bytes are stored as 0. The expected value 0 shows that reading does not set the
    // exists flag by itself.
    const CLink* link = ReadLink(read, LinkRecord(5, 0, 0));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->m_flags, 0);
}

TEST_F(LinkArchiveTest, AShortRecordFails)
{
    ArchiveBuilder b;
    b.Int(1);
    // The record claims schema 5 but ends after two of its leading integers, so the reader runs
    // out of data.
    const uint32_t entry = b.Begin(CLink::kClassTag, 5);
    b.Int(0);
    b.Int(0);
    b.End(entry);
    EXPECT_NE(ReadCode(b.Finish()), 0);
}

TEST_F(LinkArchiveTest, WrittenLinksReadBackAlike)
{
    CLink link(nullptr, "http://example.com/d\xc3\xa9j\xc3\xa0/", CLink::typeLink);
    CLink::SetPooled(link.m_aliasUrl, "http://example.com/x/");
    CLink::SetPooled(link.m_label, "Label \xe2\x9c\x93");
    link.m_contextHash = 99;
    // Just above 32 bits (2^32 + 32), so storing the position in 32 bits would bring back 32.
    link.m_position = 0x100000020ull;
    link.m_depth = 3;
    // Four flags are set, but the seen and menu flags have no place in the record; the last check
    // expects the other two alone.
    link.m_flags = CLink::flagExists | CLink::flagIgnored | CLink::flagSeen | CLink::flagMenu;
    const auto path = PathOf("written.site");
    {
        // The inner scope destroys the writer before the reader opens the same path.
        CObjOStream out;
        out.SetCodes(kSiteDocumentCodes);
        out.Open(path.wstring(), link.CountObjects());
        out.WriteObject(&link);
        out.WriteObjects();
    }
    ReadArchive read;
    read.m_in.SetExpectedCodes(kSiteDocumentCodes);
    read.m_in.Open(path.wstring());
    const auto* back = dynamic_cast<CLink*>(read.m_in.ReadObject());
    read.m_in.Close();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_url, link.m_url); // interned into the same entry
    EXPECT_EQ(back->RawUrl(), link.RawUrl());
    EXPECT_EQ(back->AliasUrl(), link.AliasUrl());
    EXPECT_EQ(back->Label(), link.Label());
    EXPECT_EQ(back->m_contextHash, 99u);
    EXPECT_EQ(back->m_position, 0x100000020ull);
    EXPECT_EQ(back->m_depth, 3);
    EXPECT_EQ(back->m_type, link.m_type);
    EXPECT_EQ(back->m_dest, link.m_dest);
    EXPECT_EQ(back->m_scheme, link.m_scheme);
    EXPECT_EQ(back->m_flags, CLink::flagExists | CLink::flagIgnored);
}
} // namespace
