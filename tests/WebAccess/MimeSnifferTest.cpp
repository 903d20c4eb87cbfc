/*
 * Checks MIME type sniffing in three ways: tables of supplied type, body and expected essence,
 * direct calls that set up a resource by hand, and runs over shared JSON data. The table rows go
 * through Sniff, which builds a new resource for each call, so no state passes between rows. The
 * data runs build one resource per item and report to a mimetest::Tally, which prints its counts
 * when it is destroyed. A result that disagrees with the data fails the test unless a reason for
 * the difference is supplied.
 */
#include "WebAccess/Mime/MimeSniffer.h"

#include "Support/TestData.h"
#include "WebAccess/MimeTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace
{

// Defaults to HTTP retrieval, so the apache text/plain check can apply unless a test passes
// another kind. The length is passed with the pointer, so a body with a zero byte inside is
// sniffed whole.
std::string Sniff(const std::string& supplied, const std::string& body, int kind = kMimeRetrievalHttp)
{
    MimeType result;
    MimeResource resource;
    SniffMimeType(result, resource, supplied, kind, reinterpret_cast<const unsigned char*>(body.data()),
                  body.size());
    // Only type/subtype is compared, so a supplied "text/plain; charset=UTF-8" that is kept comes
    // back as text/plain.
    return SerializeMimeEssence(result);
}

// Takes ints because 0x8B or 0xFF in braces would be a narrowing error where char is signed; the
// cast makes the byte.
std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (const int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

} // namespace

TEST(SniffMimeType, ComputedTypes)
{
    using namespace std::string_literals;
    struct Case
    {
        const char* name;
        // Empty, unparsable and unknown/unknown all leave the type to the body. A usable type
        // limits what can come out: image/png may become image/gif, but application/json stays as
        // supplied.
        std::string supplied;
        std::string body;
        const char* expected;
    };
    // Bodies with a zero byte need the s suffix, since a plain literal would end at the first zero
    // when converted to std::string. The "ab" and "cd" literals are split because a hex escape
    // takes in every hex digit after it, and c and d are hex digits.
    const Case cases[] = {
        {"markup after white space", "", "  \n<html><body>", "text/html"},
        {"tag names ignore case", "", "<hTmL>", "text/html"},
        {"comment", "", "<!-- x -->", "text/html"},
        {"tag not terminated", "", "<html", "text/plain"},
        {"tag name continues", "", "<htmlx>", "text/plain"},
        {"xml declaration", "", "\t<?xml version=\"1.0\"?>", "text/xml"},
        {"pdf", "", "%PDF-1.4\n", "application/pdf"},
        {"pdf needs no leading blank", "", " %PDF-1.4", "text/plain"},
        {"postscript", "", "%!PS-Adobe-3.0", "application/postscript"},
        {"shorter than a pattern", "", "%!PS", "text/plain"},
        {"byte-order mark alone", "", "\xEF\xBB\xBF", "text/plain"},
        {"utf-16 byte-order mark", "", "\xFF\xFE\x01\x02", "text/plain"},
        {"binary bytes", "",
         "ab\x01"
         "cd",
         "application/octet-stream"},
        {"escape byte is text", "",
         "ab\x1B"
         "cd",
         "text/plain"},
        {"empty body", "", "", "text/plain"},
        {"gif", "", "GIF89a....", "image/gif"},
        {"gzip", "", Bytes({0x1F, 0x8B, 0x08, 0x00}), "application/x-gzip"},
        {"zip", "", "PK\x03\x04rest", "application/zip"},
        {"rar", "", "Rar!\x1A\x07\x00"s, "application/x-rar-compressed"},
        {"snd", "", ".snd\x00\x00\x00\x18"s, "audio/basic"},
        {"unknown/unknown is sniffed", "unknown/unknown", "<p>", "text/html"},
        {"*/* is sniffed", "*/*", "GIF87a", "image/gif"},
        {"unparsable is sniffed", "bogus", "%PDF-", "application/pdf"},
        {"apache text/plain with binary", "text/plain", "a\x00z"s, "application/octet-stream"},
        {"apache text/plain with text", "text/plain; charset=UTF-8", "<html>", "text/plain"},
        {"apache latin-1 text/plain", "text/plain; charset=ISO-8859-1", "\x01", "application/octet-stream"},
        {"lower-case charset is not apache's", "text/plain; charset=utf-8", "a\x00z"s, "text/plain"},
        {"lower-case latin-1 is not apache's", "text/plain; charset=iso-8859-1", "\x01", "text/plain"},
        {"rss mislabelled as html", "text/html", "<rss version=\"2.0\">", "application/rss+xml"},
        {"atom after a comment", "text/html", "<!-- c --> <feed xmlns=\"x\">", "application/atom+xml"},
        {"feed after declaration and pi", "text/html", "\xEF\xBB\xBF<?xml?>\n<!DOCTYPE x><feed>",
         "application/atom+xml"},
        {"rdf with both namespaces", "text/html",
         "<rdf:RDF xmlns=\"http://purl.org/rss/1.0/\" "
         "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">",
         "application/rss+xml"},
        {"rdf namespaces in the other order", "text/html",
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
         "xmlns=\"http://purl.org/rss/1.0/\">",
         "application/rss+xml"},
        {"rdf with one namespace", "text/html", "<rdf:RDF xmlns=\"http://purl.org/rss/1.0/\">", "text/html"},
        {"html stays html", "text/html", "<html><rss>", "text/html"},
        {"unterminated comment", "text/html", "<!-- <rss>", "text/html"},
        {"rss cut short", "text/html", "<rs", "text/html"},
        {"image relabelled", "image/png", "GIF89a", "image/gif"},
        {"image kept when unknown", "image/png", "nothing", "image/png"},
        {"xml is never sniffed", "application/xml", "<html>", "application/xml"},
        {"+xml is never sniffed", "image/svg+xml", "GIF89a", "image/svg+xml"},
        {"audio relabelled", "audio/mpeg", "OggS\x00"s, "application/ogg"},
        {"video kept", "video/webm", "\x1A\x45\xDF\xA3", "video/webm"},
        {"other types kept", "application/json", "<html>", "application/json"},
    };
    // The row name is streamed because the two types alone would not tell which row failed.
    // EXPECT_EQ lets the remaining rows run after a failure.
    for (const Case& c : cases)
        EXPECT_EQ(Sniff(c.supplied, c.body), c.expected) << c.name;
}

TEST(SniffMimeType, EmptySuppliedTextOutsideHttpIsParsed)
{
    // Outside HTTP the empty text is parsed too (and fails), so the result is
    // the same; the apache check never applies.
    EXPECT_EQ(Sniff("", "<html>", kMimeRetrievalOther), "text/html");
    // Over HTTP a plain text/plain with a binary byte becomes application/octet-stream; with this
    // kind the supplied type stays.
    EXPECT_EQ(Sniff("text/plain", "a\x01", kMimeRetrievalOther), "text/plain");
    MimeResource resource;
    SetSuppliedMimeType(resource, "text/plain", kMimeRetrievalHttp);
    EXPECT_TRUE(resource.checkForApacheBug);
    // Setting the same resource again shows that the flag is cleared when the kind changes, not
    // just left at its default.
    SetSuppliedMimeType(resource, "text/plain", kMimeRetrievalOther);
    EXPECT_FALSE(resource.checkForApacheBug);
}

TEST(SniffMimeType, NoSniffSkipsScriptableRowsAndKeepsTheSuppliedType)
{
    const std::string html = "<html>";
    const auto* bytes = reinterpret_cast<const unsigned char*>(html.data());
    MimeResource resource;
    SetSuppliedMimeType(resource, "", kMimeRetrievalHttp);
    // Must be set before the computation. Without it a body of <html> and no supplied type gives
    // text/html; with it the markup is passed over and the text fallback remains.
    resource.noSniff = true;
    DetermineComputedMimeType(resource, bytes, html.size());
    EXPECT_EQ(SerializeMimeEssence(resource.computedType), "text/plain");

    SetSuppliedMimeType(resource, "text/plain", kMimeRetrievalHttp);
    // noSniff is not set again, so it has to survive the second SetSuppliedMimeType. If it were
    // lost, the byte 0x01 under an HTTP text/plain would give application/octet-stream.
    DetermineComputedMimeType(resource, reinterpret_cast<const unsigned char*>("\x01"), 1);
    EXPECT_EQ(SerializeMimeEssence(resource.computedType), "text/plain");
}

TEST(SniffMimeType, Mp4AndMp3Signatures)
{
    struct Case
    {
        const char* name;
        std::string body;
        const char* expected;
    };
    using namespace std::string_literals;
    // A frame header that passes the signature's tests: 128000 from the mp3 rates,
    // 44100 Hz, scale 144, no padding: 417 bytes.
    const std::string frame = Bytes({0xFF, 0xE5, 0x90, 0x00});
    // 144 * 128000 / 44100 is 417.96, cut to 417. The 4 header bytes and 413 fillers put the
    // second header exactly at offset 417.
    std::string twoFrames = frame + std::string(413, 'x') + frame;
    // 504 bytes long, so offset 417 lies inside the block but holds an x instead of a frame
    // header.
    std::string oneFrame = frame + std::string(500, 'x');
    std::string cutShort = frame + std::string(414, 'x'); // second header would end outside the block
    // The box size is big-endian and counts the whole box: 0x10 is 16, for the size, ftyp, mp41
    // and 4 zero bytes. 0x18 is 24, which leaves room for mp42 at offset 16. 0x20 is 32 against a
    // block of 16, and 0x0E is 14, so neither passes. The refused bodies contain zero bytes, so
    // they end as application/octet-stream and not text/plain.
    const Case cases[] = {
        {"mp4 first brand",
         "\x00\x00\x00\x10"
         "ftypmp41\x00\x00\x00\x00"s,
         "video/mp4"},
        {"mp4 later brand",
         "\x00\x00\x00\x18"
         "ftypisom\x00\x00\x00\x00"
         "mp42\x00\x00\x00\x00"s,
         "video/mp4"},
        {"mp4 box larger than block",
         "\x00\x00\x00\x20"
         "ftypmp41\x00\x00\x00\x00"s,
         "application/octet-stream"},
        {"mp4 box size not a multiple of 4",
         "\x00\x00\x00\x0E"
         "ftypmp41\x00\x00\x00\x00"s,
         "application/octet-stream"},
        {"mp3 two frames", twoFrames, "audio/mpeg"},
        {"mp3 one frame", oneFrame, "application/octet-stream"},
        {"mp3 second header outside", cutShort, "application/octet-stream"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sniff("", c.body), c.expected) << c.name;
}

TEST(MatchMimePattern, PositionsPastTheEndNeverMatch)
{
    // Leading white space is skipped, so the pattern runs off the end.
    const std::string body = "   <p";
    EXPECT_FALSE(MatchMimePattern(ScriptableMimePatterns(),
                                  reinterpret_cast<const unsigned char*>(body.data()), body.size())
                     .IsDefined());
    // A null pointer with length 0 is a legal empty block, so the length has to be checked before
    // a byte is read.
    EXPECT_FALSE(MatchMimePattern(ImageMimePatterns(), nullptr, 0).IsDefined());
}

TEST(IsInMimeTypeGroup, NumbersOutsideTheListAnswerFalse)
{
    const MimeType html = ParseMimeType("text/html");
    EXPECT_TRUE(IsInMimeTypeGroup(html, kMimeGroupHtml));
    // The group number is a plain int, so a value that names no group must give false and not an
    // error.
    EXPECT_FALSE(IsInMimeTypeGroup(html, -1));
    EXPECT_FALSE(IsInMimeTypeGroup(html, 10));
}

namespace
{

// Ties the group names of the shared data to the engine's constants, so the numeric order of the
// constants does not matter. at() throws std::out_of_range for a name without an entry.
int GroupNumber(const std::string& name)
{
    static const std::map<std::string, int> numbers = {
        {"archive", kMimeGroupArchive}, {"audio or video", kMimeGroupAudioOrVideo},
        {"font", kMimeGroupFont},       {"HTML", kMimeGroupHtml},
        {"image", kMimeGroupImage},     {"JavaScript", kMimeGroupJavaScript},
        {"JSON", kMimeGroupJson},       {"scriptable", kMimeGroupScriptable},
        {"XML", kMimeGroupXml},         {"ZIP-based", kMimeGroupZipBased},
    };
    return numbers.at(name);
}

// What the engine makes of one content-sniffing case of the shared data: the
// Content-Type header (none or empty meaning no type) and the nosniff option.
std::string SniffCase(const nlohmann::json& item)
{
    std::string supplied;
    bool noSniff = false;
    // Header names and the nosniff value are compared exactly, including case. If Content-Type
    // occurs twice, the later value replaces the earlier one.
    for (const auto& header : item["headers"])
    {
        const std::string name = header[0].get<std::string>();
        if (name == "Content-Type")
            supplied = header[1].get<std::string>();
        else if (name == "X-Content-Type-Options" && header[1].get<std::string>() == "nosniff")
            noSniff = true;
    }
    // The payload is hex pairs separated by blanks, for example "3C 70 3E" for <p>.
    const auto body = mimetest::HexBytes(item["payload"].get<std::string>());
    MimeResource resource;
    SetSuppliedMimeType(resource, supplied, kMimeRetrievalHttp);
    resource.noSniff = noSniff;
    DetermineComputedMimeType(resource, body.data(), body.size());
    return SerializeMimeEssence(resource.computedType);
}

// Why a sniffing case may come out differently here.
std::string SniffingDifference(const nlohmann::json& item, const std::string& got)
{
    const std::string expected = item["expected_mime_type"].get<std::string>();
    // This test looks at what the data expects, whatever the engine gave; the next one looks at
    // what the engine gave.
    if (expected == "video/webm")
        return "there is no WebM signature";
    if (got == "audio/basic")
        return "the .snd signature is kept in the audio table";
    // An empty reason makes Tally::Fail raise a test failure, so an unlisted difference cannot
    // pass unnoticed.
    return {};
}

// The reason is worked out only for items that disagree. A deliberate difference still adds to the
// printed failed count, although the test itself passes.
void RunSniffingData(const nlohmann::json& data, const std::string& file)
{
    mimetest::Tally tally(file);
    for (const auto& item : data)
    {
        const std::string got = SniffCase(item);
        const std::string expected = item["expected_mime_type"].get<std::string>();
        if (got == expected)
            tally.Pass();
        else
            tally.Fail(item["description"].get<std::string>() + ": gave " + got + ", expected " + expected,
                       SniffingDifference(item, got));
    }
}

} // namespace

TEST(SniffMimeType, AgreesWithScriptableSniffingTests)
{
    QUORV_LOAD_TESTDATA_OR_SKIP(data, "mime/scriptable-mime-types.json");
    RunSniffingData(data, "scriptable-mime-types.json");
}

TEST(SniffMimeType, AgreesWithUnknownTypeSniffingTests)
{
    QUORV_LOAD_TESTDATA_OR_SKIP(data, "mime/unknown-mime-types.json");
    RunSniffingData(data, "unknown-mime-types.json");
}

TEST(IsInMimeTypeGroup, AgreesWithWebPlatformTests)
{
    QUORV_LOAD_TESTDATA_OR_SKIP(data, "mime/mime-groups.json");
    mimetest::Tally tally("mime-groups.json");
    // All ten groups are asked for each input, so unwanted memberships show up as well as missing
    // ones. Each name needs an entry in GroupNumber.
    const char* names[] = {"archive",    "audio or video", "font",       "HTML", "image",
                           "JavaScript", "JSON",           "scriptable", "XML",  "ZIP-based"};
    for (const auto& item : data)
    {
        // Entries that are not objects carry no input to test.
        if (!item.is_object())
            continue;
        // No body is sniffed here; membership is asked right after the supplied text is set.
        MimeResource resource;
        SetSuppliedMimeType(resource, item["input"].get<std::string>(), kMimeRetrievalHttp);
        std::set<std::string> expected;
        for (const auto& g : item["groups"])
            expected.insert(g.get<std::string>());
        std::string mismatches;
        // If the data lists only font and the engine answers true for font and archive, mismatches
        // becomes " archive".
        for (const char* name : names)
            if (IsInMimeTypeGroup(resource, GroupNumber(name)) != (expected.count(name) == 1))
                mismatches += std::string(" ") + name;
        // Each input is counted once, however many groups differ. The empty reason means that no
        // difference here is accepted as deliberate.
        if (mismatches.empty())
            tally.Pass();
        else
            tally.Fail(item["input"].get<std::string>() + ": wrong groups" + mismatches, "");
    }
}
