/*
 * Checks that a CPageHeaders record survives being stored in an archive file, in the older layouts
 * as well as the newest one. Old records are built field by field with ArchiveBuilder, saved to a
 * file and read through CObjIStream. Records filled through the class itself are written by
 * CObjOStream and then read the same way, so both paths meet in ReadRoot. A record that ends too
 * early must give an error code. String collections are also written and read with no object
 * around them.
 */
#include "Foundation/ArchiveTestSupport.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "WebAccess/Http/PageHeaders.h"

#include <gtest/gtest.h>

namespace
{
// The application build field of an archive header.
void SetBuild(std::string& bytes, uint32_t build)
{
    // The lowest byte comes first: build 1980 is 0x7BC, so bytes 24 to 27 become BC 07 00 00. The
    // string must already hold at least 28 bytes, because the index is not checked.
    for (int i = 0; i < 4; ++i)
        bytes[24 + i] = static_cast<char>((build >> (8 * i)) & 0xFF);
}

class PageHeadersStoreTest : public ArchiveFixture
{
protected:
    // A record of the schema with every field that schema holds; cookies
    // follow a schema-1 record as well when asked to.
    static std::string Record(uint16_t schema, bool schema1Cookies = false)
    {
        ArchiveBuilder b;
        b.Int(1);
        const uint32_t entry = b.Begin(CPageHeaders::kClassTag, schema);
        // The order of these calls is the stored layout, so it has to match the order in which the
        // reader takes the fields. The values differ from one another, so two swapped fields would
        // show in the test.
        b.Short(404);
        b.Int(1234);
        b.Int64(0x01D0000000000001ull);
        b.Int64(0x01D0000000000002ull);
        b.Text("http://example.com/moved");
        b.Text("text/html");
        b.Text("utf-8");
        b.Text("Nicht gefunden \xc3\xa4");
        b.Text("\"etag\"");
        b.Byte(0); // URLs compare with case
        b.Byte(7); // unused
        b.Int(250);
        // The conditions add up: a schema 3 record has the cookies and then one flags byte, and
        // ends there. A schema 1 record has cookies only when the caller asks for them.
        if (schema >= 2 || schema1Cookies)
        {
            b.Int(2);
            b.Text("a=1");
            b.Text("b=2");
        }
        if (schema >= 3)
            b.Byte(1);
        if (schema >= 4)
        {
            b.Short(301);
            // Three pairs are stored but two entries are expected: "Server" and "server" fall
            // together under the lower-case name, and the later value replaces "Apache".
            b.Int(3);
            b.Text("Server");
            b.Text("Apache");
            b.Text("server");
            b.Text("later");
            b.Text("x-a");
            b.Text("1");
        }
        if (schema >= 5)
            b.Int(99);
        b.End(entry);
        return b.Finish();
    }

    // Reads the root object of the bytes; the caller deletes it.
    std::unique_ptr<CPageHeaders> ReadRoot(const std::string& bytes)
    {
        const auto path = PathOf("headers.site");
        WriteBytesToFile(path, bytes);
        CObjIStream in;
        // The expected codes are set before Open, as the writer in RoundTrip sets its own codes
        // before opening.
        in.SetExpectedCodes(kSiteDocumentCodes);
        in.Open(path.wstring());
        std::unique_ptr<CPageHeaders> headers = in.ReadOwnedObjectOf<CPageHeaders>();
        in.Close();
        return headers;
    }

    std::unique_ptr<CPageHeaders> RoundTrip(CPageHeaders& headers)
    {
        const auto path = PathOf("written.site");
        {
            // The inner block destroys the output stream before the file is read back. WriteObject
            // comes first and WriteObjects then finishes the archive, so the two calls keep this
            // order.
            CObjOStream out;
            out.SetCodes(kSiteDocumentCodes);
            out.Open(path.wstring(), headers.CountObjects());
            out.WriteObject(&headers);
            out.WriteObjects();
        }
        return ReadRoot(ReadFile(path));
    }
};

TEST_F(PageHeadersStoreTest, EveryStoredSchemaReads)
{
    struct Case
    {
        uint16_t schema;
        uint32_t build;
    };
    // Schema 1 appears twice because the schema number alone does not tell whether cookies follow.
    // With build 175 they do, with build 1980 they do not, so the reader has to look at the build
    // in the header too.
    for (const Case c :
         {Case{1, 1980}, Case{1, 175}, Case{2, 1980}, Case{3, 1980}, Case{4, 1980}, Case{5, 1980}})
    {
        SCOPED_TRACE(testing::Message() << "schema " << c.schema << " build " << c.build);
        std::string bytes = Record(c.schema, c.build == 175);
        SetBuild(bytes, c.build);
        const auto headers = ReadRoot(bytes);
        ASSERT_NE(headers, nullptr);
        EXPECT_EQ(headers->GetStatus(), 404);
        EXPECT_EQ(headers->m_contentLength, 1234);
        EXPECT_EQ(headers->m_lastModified, 0x01D0000000000001ull);
        EXPECT_EQ(headers->m_expires, 0x01D0000000000002ll);
        EXPECT_EQ(headers->m_location, "http://example.com/moved");
        EXPECT_EQ(headers->m_mimeType, "text/html");
        EXPECT_EQ(headers->m_charset, "utf-8");
        EXPECT_EQ(headers->m_statusText, "Nicht gefunden \xc3\xa4");
        EXPECT_EQ(headers->m_etag, "\"etag\"");
        EXPECT_EQ(headers->m_downloadMs, 250);
        const bool cookies = c.schema >= 2 || c.build == 175;
        const std::vector<utfstring> expectedCookies =
            cookies ? std::vector<utfstring>{"a=1", "b=2"} : std::vector<utfstring>{};
        EXPECT_EQ(headers->m_cookies, expectedCookies);
        // Records older than schema 3 read as 0, not as the 1 that a new CPageHeaders starts with,
        // so reading must overwrite the initial flags.
        EXPECT_EQ(headers->m_flags, c.schema >= 3 ? CPageHeaders::kFlagIbmHttpServer : 0);
        // Before schema 4 the field is not stored, and the object keeps its initial 1000.
        EXPECT_EQ(headers->m_status2, c.schema >= 4 ? 301 : 1000);
        const std::map<utfstring, utfstring> expected =
            c.schema >= 4 ? std::map<utfstring, utfstring>{{"server", "later"}, {"x-a", "1"}}
                          : std::map<utfstring, utfstring>{};
        EXPECT_EQ(headers->m_headers, expected);
        EXPECT_EQ(headers->m_bytesReceived, c.schema >= 5 ? 99 : 0);
        EXPECT_EQ(headers->m_contentTypeCount, 0);
    }
}

TEST_F(PageHeadersStoreTest, AShortRecordFails)
{
    // The entry claims schema 5 but ends after the status and the length. The reader must report
    // an error code instead of filling the remaining fields with defaults.
    ArchiveBuilder b;
    b.Int(1);
    const uint32_t entry = b.Begin(CPageHeaders::kClassTag, 5);
    b.Short(200);
    b.Int(10);
    b.End(entry);
    EXPECT_NE(ReadCode(b.Finish()), 0);
}

TEST_F(PageHeadersStoreTest, WrittenRecordReadsBackAlike)
{
    CPageHeaders headers;
    headers.SetStatus(404);
    headers.SetContentType("text/html; charset=ISO-8859-1", kContentTypeFromHttp);
    headers.m_location = "http://example.com/caf\xc3\xa9";
    headers.m_etag = "W/\"1\"";
    // These two times differ by one and need far more than 32 bits, so a narrowed or swapped field
    // would not compare equal.
    headers.m_lastModified = 130000000000000000ull;
    headers.m_expires = 130000000000000001ll;
    headers.m_contentLength = 5000;
    headers.m_bytesReceived = 4000;
    headers.m_downloadMs = 17;
    headers.m_status2 = 12;
    headers.m_flags = CPageHeaders::kFlagIbmHttpServer | 0x40;
    headers.AddCookie("id=1; Path=/");
    // An empty cookie and, below, an empty header value must come back as entries of their own and
    // not be dropped.
    headers.AddCookie("");
    headers.AddHeader("Content-Language", " en, fr");
    headers.AddHeader("X-Empty", "");

    const auto back = RoundTrip(headers);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetStatus(), 404);
    EXPECT_EQ(back->m_statusText, headers.m_statusText);
    EXPECT_EQ(back->m_mimeType, "text/html");
    // SetContentType has already turned ISO-8859-1 into windows-1252, so the record stores that
    // name and not the one the server sent.
    EXPECT_EQ(back->m_charset, "windows-1252");
    EXPECT_EQ(back->m_location, headers.m_location);
    EXPECT_EQ(back->m_etag, headers.m_etag);
    EXPECT_EQ(back->m_lastModified, headers.m_lastModified);
    EXPECT_EQ(back->m_expires, headers.m_expires);
    EXPECT_EQ(back->m_contentLength, 5000);
    EXPECT_EQ(back->m_bytesReceived, 4000);
    EXPECT_EQ(back->m_downloadMs, 17);
    EXPECT_EQ(back->m_status2, 12);
    EXPECT_EQ(back->m_cookies, headers.m_cookies);
    EXPECT_EQ(back->m_headers, headers.m_headers);
    // Bits above bit 1 are not stored; the count is never stored.
    EXPECT_EQ(back->m_flags, CPageHeaders::kFlagIbmHttpServer);
    EXPECT_EQ(back->m_contentTypeCount, 0);
}

TEST_F(PageHeadersStoreTest, LengthsSaturateAndStatusesKeepTheirSign)
{
    struct Case
    {
        int64_t length;
        int64_t stored;
    };
    // Lengths are 64-bit in memory but 32-bit in the record, so larger ones are stored as
    // INT32_MAX. Cutting off the upper bits would be wrong in a way that is easy to miss: 5 << 30
    // would become 1073741824, a believable length.
    const Case cases[] = {
        {0, 0},
        {INT32_MAX, INT32_MAX},
        {int64_t{INT32_MAX} + 1, INT32_MAX},
        {int64_t{5} << 30, INT32_MAX},
        {INT64_MAX, INT32_MAX},
    };
    for (const Case& c : cases)
    {
        CPageHeaders headers;
        headers.m_contentLength = c.length;
        headers.m_bytesReceived = c.length;
        // The status is stored in 16 bits and must be widened with its sign, otherwise -1 would
        // return as 65535.
        headers.SetStatus(-1);
        const auto back = RoundTrip(headers);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->m_contentLength, c.stored) << c.length;
        EXPECT_EQ(back->m_bytesReceived, c.stored) << c.length;
        EXPECT_EQ(back->GetStatus(), -1);
    }
}

TEST_F(PageHeadersStoreTest, StringCollections)
{
    const auto path = PathOf("strings.bin");
    const std::vector<utfstring> strings = {"one", "", "dr\xc3\xa9i"};
    std::vector<long> calls;
    {
        CObjOStream out;
        out.SetCodes(kSiteDocumentCodes);
        out.Open(path.wstring(), 0);
        // The callback gets a zero-based index and the total. For three strings, index * 10 +
        // count gives 3, 13 and 23.
        WriteStrColl(out, strings, [&](long index, long count) { calls.push_back(index * 10 + count); });
        WriteStrColl(out, {});
        out.WriteObjects();
    }
    EXPECT_EQ(calls, (std::vector<long>{3, 13, 23}));
    CObjIStream in;
    in.SetExpectedCodes(kSiteDocumentCodes);
    in.Open(path.wstring());
    // Starting with one element shows that ReadStrColl appends. The second read meets the empty
    // collection and must add nothing, yet still consume it.
    std::vector<utfstring> back = {"kept"};
    ReadStrColl(in, back);
    ReadStrColl(in, back);
    in.Close();
    EXPECT_EQ(back, (std::vector<utfstring>{"kept", "one", "", "dr\xc3\xa9i"}));
}
} // namespace
