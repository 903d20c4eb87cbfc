/*
 * Drives the callbacks that libcurl calls during a transfer, without any network. Header lines go
 * through HeaderCallback into the context, where a status line starts the page headers afresh
 * while the field dictionary goes on growing. Body blocks go through BodyCallback, which settles
 * the type and write mode, converts line ends, hashes and counts, and writes to the cache file
 * that the tests read back. Further tests cover date parsing, the hash across block borders,
 * failed writes and the state that makes the progress callback stop a transfer.
 */
#include "WebAccess/Http/TransferCallbacks.h"

#include "Platform/AppHost.h"
#include "WebAccess/Http/ContentHash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// Feeds a recorded header block line by line, as libcurl does.
void FeedHeaders(TransferContext& context, const std::string& block)
{
    size_t start = 0;
    while (start < block.size())
    {
        // Each line keeps its line feed, and a block without a last line feed gives its rest as
        // one line, so status lines without a line end can be tested too.
        size_t end = block.find('\n', start);
        end = end == std::string::npos ? block.size() : end + 1;
        std::string line = block.substr(start, end - start);
        // libcurl takes a return value other than the number of bytes passed as a failure, so
        // every line, even a malformed one, must be accepted in full.
        EXPECT_EQ(HeaderCallback(line.data(), 1, line.size(), &context), line.size());
        start = end;
    }
}

// A context whose cache file is a temporary file.
struct BodyFixture
{
    TransferContext context;

    // std::tmpfile opens for writing and reading in binary mode, so Written can read through the
    // same handle, and the file disappears when it is closed.
    BodyFixture() { context.m_cacheFile.reset(std::tmpfile()); }

    // Takes the block by value because the callback wants a pointer to non-const bytes.
    size_t Feed(std::string block) { return BodyCallback(block.data(), 1, block.size(), &context); }

    // The tests call this after their last Feed, because it moves the position of the file the
    // callback writes to.
    std::string Written()
    {
        std::FILE* file = context.m_cacheFile.get();
        // C requires a flush or a reposition between writing and reading on one stream; without it
        // the buffered bytes could be missing from the result.
        std::fflush(file);
        std::rewind(file);
        std::string out;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file)) > 0)
            out.append(buf, n);
        return out;
    }
};

// Converts Unix seconds to 100-nanosecond ticks counted from 1601. TicksOf(0) is
// 116444736000000000, and TicksOf(-11644473600), the start of 1601, is 0.
constexpr TimeTicks TicksOf(int64_t unixSeconds)
{
    return static_cast<TimeTicks>((unixSeconds + 11644473600) * 10000000);
}

} // namespace

TEST(HeaderCallback, Http11Response)
{
    TransferContext context;
    context.m_headers.m_location = "http://example.test/";
    FeedHeaders(context, "HTTP/1.1 404 Not Found\r\n"
                         "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
                         "Server: Apache/2.4.57 (Debian)\r\n"
                         "Last-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
                         "Expires: Sunday, 06-Nov-94 08:49:37 GMT\r\n"
                         "ETag: \"abc\" W/x\r\n"
                         "Content-Length: 1234\r\n"
                         "Content-Type: text/html; charset=ISO-8859-1\r\n"
                         "Set-Cookie: id=a3fWa; Path=/; HttpOnly\r\n"
                         "Content-Language: en\r\n"
                         "\r\n");
    const CPageHeaders& h = context.m_headers;
    EXPECT_EQ(h.m_statusText, "Not Found");
    EXPECT_EQ(h.m_location, ""); // reset by the status line
    EXPECT_EQ(h.m_flags, 0);     // Apache: URLs compare with case
    EXPECT_EQ(h.m_lastModified, TicksOf(784111777));
    // The Expires line uses the older form with a two-digit year; "94" is read as 1994, so both
    // dates give the same ticks. The cast is there because the expiry is stored signed.
    EXPECT_EQ(h.m_expires, static_cast<int64_t>(TicksOf(784111777)));
    // The value ends at the first blank after it begins, so "W/x" is dropped.
    EXPECT_EQ(h.m_etag, "\"abc\"");
    EXPECT_EQ(h.m_contentLength, 1234);
    EXPECT_EQ(h.m_mimeType, "text/html");
    // ISO-8859-1 is stored as windows-1252, the encoding that browsers use for that label.
    EXPECT_EQ(h.m_charset, "windows-1252");
    // A cookie is kept up to and including its first semicolon; the attributes after it are cut
    // off. The uncut line stays in the header map below.
    EXPECT_EQ(h.m_cookies, std::vector<utfstring>{"id=a3fWa;"});
    // Fields of their own stay out of the map; values keep blank and line end.
    const std::map<utfstring, utfstring> expected = {{"content-language", " en\r\n"},
                                                     {"date", " Sun, 06 Nov 1994 08:49:37 GMT\r\n"},
                                                     {"server", " Apache/2.4.57 (Debian)\r\n"},
                                                     {"set-cookie", " id=a3fWa; Path=/; HttpOnly\r\n"}};
    EXPECT_EQ(h.m_headers, expected);
    EXPECT_EQ(context.m_fields.at("ETag"), " \"abc\" W/x");
    // Nine lines have a name and a colon. The status line and the blank line add no field.
    EXPECT_EQ(context.m_fields.size(), 9u);
}

TEST(HeaderCallback, Http2ResponseWithLowerCaseNames)
{
    TransferContext context;
    FeedHeaders(context, "HTTP/2 200 \r\n"
                         "content-type: text/css\r\n"
                         "content-length: 99\r\n"
                         "last-modified: Tue, 15 Nov 1994 12:45:26 GMT\r\n"
                         "expires: Thu Dec  1 16:00:00 1994\r\n"
                         "location: /moved\r\n"
                         "etag: W/\"x\"\r\n"
                         "server: ibm_http_server\r\n"
                         "set-cookie: k=v\r\n"
                         "vary: accept-encoding\r\n"
                         "\r\n");
    const CPageHeaders& h = context.m_headers;
    // "HTTP/2 200 " has nothing after the code, so the text is empty.
    EXPECT_EQ(h.m_statusText, "");
    EXPECT_EQ(h.m_mimeType, "text/css");
    EXPECT_EQ(h.m_contentLength, 99);
    EXPECT_EQ(h.m_lastModified, TicksOf(784903526));
    // This is the asctime form, where a one-digit day is padded with a second blank.
    EXPECT_EQ(h.m_expires, static_cast<int64_t>(TicksOf(786297600)));
    EXPECT_EQ(h.m_location, "/moved");
    EXPECT_EQ(h.m_etag, "W/\"x\"");
    // The Server value decides the flags: 3 for this name, 0 for Apache in the test above.
    EXPECT_EQ(h.m_flags, 3);
    EXPECT_EQ(h.m_cookies, std::vector<utfstring>{"k=v"});
    const std::map<utfstring, utfstring> expected = {
        {"server", " ibm_http_server\r\n"}, {"set-cookie", " k=v\r\n"}, {"vary", " accept-encoding\r\n"}};
    // Expiry, location, tag, length, type and modification date have members of their own and so
    // do not appear in the map.
    EXPECT_EQ(h.m_headers, expected);
}

TEST(HeaderCallback, RedirectChainKeepsTheLastResponse)
{
    TransferContext context;
    FeedHeaders(context, "HTTP/1.1 301 Moved Permanently\r\n"
                         "Location: http://example.test/new\r\n"
                         "ETag: first\r\n"
                         "Set-Cookie: a=1; Path=/\r\n"
                         "X-First: yes\r\n"
                         "Content-Type: text/plain; charset=utf-8\r\n"
                         "\r\n"
                         "HTTP/1.1 200 OK\r\n"
                         "Content-Type: text/html\r\n"
                         "X-Second: yes\r\n"
                         "\r\n");
    const CPageHeaders& h = context.m_headers;
    EXPECT_EQ(h.m_statusText, "OK");
    // The second response sent no Location, so an address here would be left over from the
    // redirect and could be followed by mistake.
    EXPECT_EQ(h.m_location, "");
    EXPECT_EQ(h.m_etag, "");
    EXPECT_TRUE(h.m_cookies.empty());
    EXPECT_EQ(h.m_mimeType, "text/html");
    EXPECT_EQ(h.m_charset, "");
    // The count restarts with the status line. If it did not, the text/html of the second response
    // would be ignored as a later Content-Type, as the next test shows for one response.
    EXPECT_EQ(h.m_contentTypeCount, 1);
    EXPECT_EQ(h.m_headers.count("x-first"), 0u);
    EXPECT_EQ(h.m_headers.count("x-second"), 1u);
    // The field dictionary keeps both responses.
    EXPECT_EQ(context.m_fields.at("X-First"), " yes");
    EXPECT_EQ(context.m_fields.at("Location"), " http://example.test/new");
    // For a field that both responses sent, the later value replaces the earlier one.
    EXPECT_EQ(context.m_fields.at("Content-Type"), " text/html");
}

TEST(HeaderCallback, FirstContentTypeThatParsesWins)
{
    TransferContext context;
    FeedHeaders(context, "HTTP/1.1 200 OK\r\n"
                         "Content-Type: nonsense\r\n"
                         "Content-Type: text/plain; charset=koi8-r\r\n"
                         "Content-Type: text/html; charset=utf-8\r\n"
                         "\r\n");
    // "nonsense" does not parse and is not counted, so the second line supplies type and charset;
    // the third comes after a counted one and changes nothing.
    EXPECT_EQ(context.m_headers.m_mimeType, "text/plain");
    EXPECT_EQ(context.m_headers.m_charset, "koi8-r");
    EXPECT_EQ(context.m_headers.m_contentTypeCount, 1);
}

TEST(HeaderCallback, OnlyHeaderNamesAndRealStatusLinesCount)
{
    TransferContext context;
    // Each line resembles a known field or a status line without being one, or has a value that
    // cannot be read. The last two are checked just for being accepted at their full length, by
    // FeedHeaders.
    FeedHeaders(context, "HTTP/1.1 200 OK\r\n"
                         "Content-Location: /elsewhere\r\n"
                         "X-Note: see HTTP/1.1 404 below; Location: nowhere\r\n"
                         "Via: HTTP/1.1 proxy\r\n"
                         "X-Expires: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
                         "X-Content-Length: 5\r\n"
                         "Content-Length: many\r\n"
                         "Last-Modified: yesterday\r\n"
                         "no colon here\r\n"
                         ": empty name\r\n");
    const CPageHeaders& h = context.m_headers;
    EXPECT_EQ(h.m_statusText, "OK");
    EXPECT_EQ(h.m_location, "");
    // X-Expires must not match "Expires", and a page without an expiry holds this constant rather
    // than 0, which would be the date 1601.
    EXPECT_EQ(h.m_expires, CPageHeaders::kNoExpiry);
    EXPECT_EQ(h.m_lastModified, 0u);
    // "many" holds no digits and gives 0, and X-Content-Length must not be taken for the real
    // field.
    EXPECT_EQ(h.m_contentLength, 0);
    EXPECT_EQ(h.m_headers.count("content-location"), 1u);
    EXPECT_EQ(h.m_headers.count("x-note"), 1u);
    EXPECT_EQ(h.m_headers.count("via"), 1u);
}

TEST(HeaderCallback, StatusLineForms)
{
    struct Case
    {
        const char* line;
        bool resets;
        const char* text;
    };
    // A status line starts with "HTTP/" at its first byte and has a blank and three digits after
    // the version. "20", "1.1200" and a leading blank each break that, so such a line leaves the
    // headers alone. The reason text and the line end may be missing.
    const Case cases[] = {
        {"HTTP/1.0 500 Internal Server Error\r\n", true, "Internal Server Error"},
        {"HTTP/2 200\r\n", true, ""},
        {"HTTP/3 204 \r\n", true, ""},
        {"HTTP/1.1 200 OK", true, "OK"},
        {"HTTP/1.1 20 OK\r\n", false, "kept"},
        {"HTTP/1.1200 OK\r\n", false, "kept"},
        {"XHTTP/1.1 200 OK\r\n", false, "kept"},
        {" HTTP/1.1 200 OK\r\n", false, "kept"},
    };
    for (const Case& c : cases)
    {
        TransferContext context;
        // Both members are filled beforehand, so a line that resets can be told from one that is
        // passed over: "kept" and "e" survive in the second case.
        context.m_headers.m_statusText = "kept";
        context.m_headers.m_etag = "e";
        FeedHeaders(context, c.line);
        EXPECT_EQ(context.m_headers.m_statusText, c.text) << c.line;
        EXPECT_EQ(context.m_headers.m_etag.empty(), c.resets) << c.line;
    }
}

TEST(HeaderCallback, LengthsBeyondTwoGigabytes)
{
    TransferContext context;
    // 5000000000 is above 4294967296 and would be cut by a 32-bit length. There is no status line
    // here, so length fields count without one.
    FeedHeaders(context, "Content-Length: 5000000000\r\n");
    EXPECT_EQ(context.m_headers.m_contentLength, 5000000000);
    FeedHeaders(context, "Content-Length: 99999999999999999999999\r\n");
    // A number too large for 64 bits stays at the maximum and does not wrap. The later field also
    // replaces the earlier, unlike Content-Type.
    EXPECT_EQ(context.m_headers.m_contentLength, INT64_MAX);
}

TEST(ParseHttpDate, Forms)
{
    struct Case
    {
        const char* line;
        bool ok;
        int64_t unixSeconds;
    };
    // All three HTTP date forms are taken and the field name ignores case, but a line with another
    // name is refused. The earliest valid date is the start of 1601, which is tick 0; one second
    // earlier would be negative and is refused. The 1970 row is valid although its seconds are 0.
    const Case cases[] = {
        {"Expires: Sun, 06 Nov 1994 08:49:37 GMT\r\n", true, 784111777},
        {"Expires: Sunday, 06-Nov-94 08:49:37 GMT\r\n", true, 784111777},
        {"Expires: Sun Nov  6 08:49:37 1994\r\n", true, 784111777},
        {"EXPIRES: Thu, 01 Jan 1970 00:00:00 GMT\r\n", true, 0},
        {"Expires: Mon, 01 Jan 1601 00:00:00 GMT\r\n", true, -11644473600},
        {"Expires: Sun, 31 Dec 1600 23:59:59 GMT\r\n", false, 0},
        {"Expires: 0\r\n", false, 0},
        {"Expires: -1\r\n", false, 0},
        {"Expires:\r\n", false, 0},
        {"Date: Sun, 06 Nov 1994 08:49:37 GMT\r\n", false, 0},
    };
    for (const Case& c : cases)
    {
        // A value no row produces, so the check below can prove that a failed parse leaves the
        // caller's time untouched.
        TimeTicks time = 42;
        EXPECT_EQ(ParseHttpDate(c.line, "Expires:", time), c.ok) << c.line;
        if (c.ok)
            EXPECT_EQ(time, TicksOf(c.unixSeconds)) << c.line;
        else
            EXPECT_EQ(time, 42u) << c.line;
    }
}

TEST(AddResponseField, DropsTheLineEndOnly)
{
    TransferContext context;
    // " x\r\n" loses its line end but keeps the leading blank, while a value that is nothing but a
    // line end stays whole. Names keep their case here: "A" and "a" are two fields.
    AddResponseField(context, "A", " x\r\n");
    AddResponseField(context, "B", "\r\n");
    AddResponseField(context, "a", " y");
    EXPECT_EQ(context.m_fields.at("A"), " x");
    EXPECT_EQ(context.m_fields.at("B"), "\r\n");
    EXPECT_EQ(context.m_fields.at("a"), " y");
}

TEST(BodyCallback, TextLineEnds)
{
    struct Case
    {
        std::vector<std::string> blocks;
        std::string stored;
    };
    // Every line end is stored as "\r\n". A run of carriage returns counts as one line end
    // together with a line feed right after it, so "x\r\r\ny" has one. A carriage return that ends
    // a block has to wait for the next block: "split\r" then "\nline" gives one line end, not two.
    // If nothing follows, it is dropped, as in "end\r".
    const Case cases[] = {
        {{"a\nb\r\nc\rd"}, "a\r\nb\r\nc\r\nd"},
        {{"x\r\r\ny\r\rz"}, "x\r\ny\r\nz"},
        {{"end\r"}, "end"},
        {{"split\r", "\nline\r", "x"}, "split\r\nline\r\nx"},
        {{"\n\n"}, "\r\n\r\n"},
    };
    for (const Case& c : cases)
    {
        BodyFixture body;
        body.context.m_headers.m_mimeType = "text/plain";
        // The answer is the number of bytes received, not written: the first case takes 8 bytes
        // and stores 10. Returning the stored size would make libcurl stop the transfer.
        for (const std::string& block : c.blocks)
            EXPECT_EQ(body.Feed(block), block.size());
        EXPECT_EQ(body.context.m_writeMode, kWriteModeText);
        EXPECT_EQ(body.Written(), c.stored);
    }
}

TEST(BodyCallback, StyleSheets)
{
    BodyFixture minified;
    minified.context.m_headers.m_mimeType = "text/css";
    // The sheet has no line ends, so it gets one after each closing brace to make it readable by
    // lines.
    minified.Feed("a{color:red}b{margin:0}");
    EXPECT_EQ(minified.context.m_writeMode, kWriteModeStyleSheet);
    EXPECT_EQ(minified.Written(), "a{color:red}\r\nb{margin:0}\r\n");

    BodyFixture written;
    written.context.m_headers.m_mimeType = "text/css";
    std::string css;
    // Twenty-one line ends are enough for the sheet to count as already broken into lines, so it
    // is stored as text.
    for (int i = 0; i < 21; ++i)
        css += "p{}\n";
    written.Feed(css);
    EXPECT_EQ(written.context.m_writeMode, kWriteModeText);

    BodyFixture twenty;
    twenty.context.m_headers.m_mimeType = "text/css";
    // Carriage returns and line feeds are both counted: 10 + 10 = 20, which still selects the
    // style sheet mode. The border is therefore between 20 and 21.
    twenty.Feed(std::string(10, '\r') + std::string(10, '\n') + "}");
    EXPECT_EQ(twenty.context.m_writeMode, kWriteModeStyleSheet);
}

TEST(BodyCallback, RawBodies)
{
    // Lengths are given because the text contains zero bytes. The byte-order mark overrides the
    // text/html type: adding a single "\r" before "\n" would shift all the two-byte units after
    // it.
    const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("a\0\n\0", 4);
    BodyFixture bom;
    bom.context.m_headers.m_mimeType = "text/html";
    bom.Feed(utf16);
    EXPECT_EQ(bom.context.m_writeMode, kWriteModeRaw);
    EXPECT_EQ(bom.Written(), utf16);

    BodyFixture declared;
    declared.context.m_headers.m_mimeType = "text/plain";
    // No byte-order mark this time, so the declared charset has to select the raw mode.
    declared.context.m_headers.m_charset = "utf-16be";
    declared.Feed(std::string("\0a\0\n", 4));
    EXPECT_EQ(declared.context.m_writeMode, kWriteModeRaw);

    BodyFixture pdf;
    // With no type declared, the first bytes supply it, and the body is stored byte for byte.
    pdf.Feed("%PDF-1.7\r\n");
    EXPECT_EQ(pdf.context.m_headers.m_mimeType, "application/pdf");
    EXPECT_EQ(pdf.context.m_writeMode, kWriteModeRaw);
    EXPECT_EQ(pdf.Written(), "%PDF-1.7\r\n");
}

TEST(BodyCallback, SniffsOnlyTheFirstBlock)
{
    BodyFixture body;
    // White space before the first tag does not hide it from the type detection.
    body.Feed("  \n<html><p>");
    EXPECT_EQ(body.context.m_headers.m_mimeType, "text/html");
    EXPECT_EQ(body.context.m_writeMode, kWriteModeText);
    // Cleared so that detection on the second block would show: if it ran again, "%PDF-" would set
    // a type.
    body.context.m_headers.m_mimeType.clear();
    body.Feed("%PDF-");
    EXPECT_EQ(body.context.m_headers.m_mimeType, "");
}

TEST(BodyCallback, CountsAndHashes)
{
    BodyFixture body;
    // The hash has to be given its start value before the first block, because the result is
    // compared with one begun by HashInit.
    body.context.m_contentHash = HashInit();
    body.context.m_headers.m_mimeType = "text/plain";
    body.Feed("a b\n");
    body.Feed("c\t");
    EXPECT_EQ(body.context.m_headers.m_bytesReceived, 6);
    // White space is left out of the hash but not of the count: "a b\n" and "c\t" are 4 + 2 = 6
    // bytes and hash like "abc".
    const unsigned char abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(body.context.m_contentHash, HashBytes(HashInit(), abc, 3, false));

    // Bytes above 127 enter the hash as negative values.
    const unsigned char high[] = {0xFF};
    // 0xFF enters as -1, so the result is 5381 * 33 - 1 = 177572; as an unsigned byte it would add
    // 255.
    EXPECT_EQ(HashBytes(5381, high, 1, false), 5381u * 33u - 1u);

    // The count does not wrap at 2 GiB.
    body.context.m_headers.m_bytesReceived = INT32_MAX;
    // One byte past INT32_MAX would turn negative in a 32-bit counter.
    body.Feed("x");
    EXPECT_EQ(body.context.m_headers.m_bytesReceived, int64_t{INT32_MAX} + 1);
}

// The hash is djb2 over the signed bytes (the white space left out when
// asked), whatever the length and wherever the blocks end: checked against
// the definition, byte by byte, over bytes of every kind.
TEST(ContentHash, IsDjb2OverTheSignedBytesAcrossBlocks)
{
    const auto definition = [](uint64_t hash, const std::string& bytes, bool skipWhitespace)
    {
        for (const char c : bytes)
        {
            // Four characters count as white space. Form feed and vertical tab do not, and the
            // test data holds both to check it.
            if (skipWhitespace && (c == ' ' || c == '\t' || c == '\r' || c == '\n'))
                continue;
            // The signed char cast fixes the sign, since plain char may be unsigned on some
            // platforms. Widening to 64 bits before going unsigned makes adding 0xFF the same as
            // subtracting 1 modulo 2^64.
            hash = hash * 33u + static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(c)));
        }
        return hash;
    };
    std::string all;
    for (int i = 0; i < 600; ++i)
        all += static_cast<char>((i * 37 + i / 7) % 256);
    all += " \t\r\n\f\x0b a\r\nb  c";
    for (const bool skip : {false, true})
        for (const size_t length :
             {size_t{0}, size_t{1}, size_t{3}, size_t{4}, size_t{5}, size_t{9}, all.size()})
            for (const size_t split : {size_t{0}, size_t{1}, size_t{2}, size_t{7}})
            {
                // Taken from the end, so that the short lengths fall into the white space tail:
                // the last three bytes are two blanks and "c".
                const std::string bytes = all.substr(all.size() - length);
                // Limits the cut for short inputs: length 3 with split 7 cuts at 3, and the second
                // call then gets an empty block.
                const size_t cut = std::min(split, bytes.size());
                const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
                // The result of the first block is the start of the second, just as BodyCallback
                // carries the hash between blocks.
                const uint64_t hash =
                    HashBytes(HashBytes(HashInit(), data, cut, skip), data + cut, bytes.size() - cut, skip);
                EXPECT_EQ(hash, definition(HashInit(), bytes, skip)) << skip << ' ' << length << ' ' << split;
            }
}

TEST(BodyCallback, FailedWritesFailTheTransfer)
{
    for (const char* mime : {"text/plain", "image/png", "text/css"})
    {
        TransferContext context;
        context.m_headers.m_mimeType = mime;
        // On Linux a write to this device fails as if the disk were full. The three types lead to
        // three ways of writing, and each must report the failure.
        std::FILE* full = std::fopen("/dev/full", "wb");
        ASSERT_NE(full, nullptr);
        // Without a buffer the failure shows inside the callback. setvbuf has to come before any
        // other operation on the stream.
        std::setvbuf(full, nullptr, _IONBF, 0);
        context.m_cacheFile.reset(full);
        std::string block = "some body bytes";
        EXPECT_NE(BodyCallback(block.data(), 1, block.size(), &context), block.size()) << mime;
        EXPECT_TRUE(context.m_writeFailed);
        // The earlier failure must still be known on closing, so a truncated cache file is not
        // taken for a complete one.
        EXPECT_FALSE(CloseCacheFile(context));
    }

    // A buffered file that fails only when flushed fails on closing.
    TransferContext context;
    context.m_headers.m_mimeType = "text/plain";
    context.m_cacheFile.reset(std::fopen("/dev/full", "wb"));
    std::string block = "short";
    // Five bytes fit into the stream's buffer, so the callback sees success, and the result of
    // closing is the one sign that the body was lost.
    EXPECT_EQ(BodyCallback(block.data(), 1, block.size(), &context), block.size());
    EXPECT_FALSE(CloseCacheFile(context));
}

TEST(BodyCallback, WithoutCacheFile)
{
    TransferContext context;
    std::string block = "<p>";
    // Without a file the block is still accepted in full and its type detected, and closing
    // succeeds because there was nothing to write.
    EXPECT_EQ(BodyCallback(block.data(), 1, block.size(), &context), block.size());
    EXPECT_EQ(context.m_headers.m_mimeType, "text/html");
    EXPECT_TRUE(CloseCacheFile(context));
}

TEST(ProgressCallback, AbortsOnCancelAndTermination)
{
    // The application state is global to the test program, so it is saved here and put back at the
    // end. The checks are EXPECT, which do not return early, so the last line is reached even
    // after a failure.
    const int32_t before = AppGetState();
    AppSetStateMapping();
    EXPECT_EQ(ProgressCallback(nullptr, 0, 0, 0, 0), 0);
    AppPauseScan();
    // A paused scan lets running transfers go on; a value other than 0 would make libcurl abort
    // them.
    EXPECT_EQ(ProgressCallback(nullptr, 0, 0, 0, 0), 0);
    AppCancelScan();
    EXPECT_EQ(AppGetState(), 3);
    EXPECT_EQ(ProgressCallback(nullptr, 0, 0, 0, 0), 1);
    AppSetStateTerminating();
    EXPECT_EQ(ProgressCallback(nullptr, 0, 0, 0, 0), 1);
    AppSetStateIdle();
    // Back in the idle state transfers run again, so the earlier cancel leaves no mark of its own.
    EXPECT_EQ(ProgressCallback(nullptr, 0, 0, 0, 0), 0);
    CrawlerHostState.store(before);
}
