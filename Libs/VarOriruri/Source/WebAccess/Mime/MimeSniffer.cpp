// Determining the computed MIME type of a resource from its supplied type and
// its resource header, after the MIME Sniffing Standard's rules. The resource
// header is whatever block the caller hands in; it is neither waited for nor
// cut to a fixed size.
#include "WebAccess/Mime/MimeSniffer.h"

#include <cstring>
#include <string_view>

namespace
{

// Testing pos <= length first keeps the unsigned subtraction from wrapping, so callers may pass a
// position at or past the end. With length 5 and pos 3, a three-byte text fails because just 2
// bytes remain.
bool HasPrefixAt(const unsigned char* bytes, size_t length, size_t pos, std::string_view text)
{
    return pos <= length && length - pos >= text.size() &&
           std::memcmp(bytes + pos, text.data(), text.size()) == 0;
}

// Whether the bytes hold binary data: the binary data bytes of the rules for
// text or binary (https://mimesniff.spec.whatwg.org/#binary-data-byte).
bool HoldsBinaryData(const unsigned char* bytes, size_t length)
{
    // An empty block has no binary byte, so the callers that fall back on this answer report it as
    // text/plain.
    for (size_t i = 0; i < length; ++i)
        if (IsBinaryDataByte(bytes[i]))
            return true;
    return false;
}

// The supplied types whose bytes decide whether a text/plain answer may be a
// misconfigured server's default.
bool IsApacheDefaultType(const std::string& supplied)
{
    // Compares the raw header value, not the parsed type, so spacing and letter case count:
    // "text/plain;charset=UTF-8" without the space is not taken for a server default.
    return supplied == "text/plain" || supplied == "text/plain; charset=ISO-8859-1" ||
           supplied == "text/plain; charset=UTF-8";
}

bool IsUnknownEssence(const std::string& essence)
{
    return essence == "unknown/unknown" || essence == "application/unknown" || essence == "*/*";
}

bool EndsWith(const std::string& text, std::string_view suffix)
{
    // The size test must come first, or the subtraction would wrap for a text shorter than the
    // suffix.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsOneOf(const std::string& text, std::initializer_list<std::string_view> values)
{
    for (const std::string_view v : values)
        if (text == v)
            return true;
    return false;
}

// Frame-header test of an MPEG audio frame at offset s; the caller makes
// sure that bytes s to s+2 exist.
// Match an mp3 header (https://mimesniff.spec.whatwg.org/#match-an-mp3-header).
bool MatchMp3Header(const unsigned char* bytes, size_t s)
{
    // A frame opens with eleven set bits: the whole first byte and the top three bits of the
    // second, for which 0xE0 is the smallest value.
    if (bytes[s] != 0xFF || bytes[s + 1] < 0xE0)
        return false;
    // Layer bits 00 are a reserved value, so such bytes are no frame.
    if ((bytes[s + 1] & 0x06) == 0)
        return false;
    // Bit-rate index 15 is invalid in a frame header, and the rate tables below hold 0 for it.
    if ((bytes[s + 2] >> 4) == 15)
        return false;
    // Sample-rate index 3 has to be refused here because Mp3FrameSize divides by the table entry,
    // which is 0 for it.
    if (((bytes[s + 2] >> 2) & 0x03) == 3)
        return false;
    return ((4u - bytes[s + 1]) & 0x06u) == 0x06u;
}

// Call it only on bytes that MatchMp3Header has accepted. MatchMp3WithoutId3 uses the result as
// the offset of the next header. Bit-rate index 0 yields a rate of 0 and so a size of 0 or 1,
// which that caller rejects as below 4.
uint32_t Mp3FrameSize(const unsigned char* bytes)
{
    static const uint32_t kMp3Rates[16] = {0,      32000,  40000,  48000,  56000,  64000,  80000,  96000,
                                           112000, 128000, 160000, 192000, 224000, 256000, 320000, 0};
    static const uint32_t kMp25Rates[16] = {0,     8000,  16000, 24000,  32000,  40000,  48000,  56000,
                                            64000, 80000, 96000, 112000, 128000, 144000, 160000, 0};
    static const uint32_t kSampleRates[4] = {44100, 48000, 32000, 0};

    const uint32_t version = (bytes[1] >> 3) & 0x03;
    const uint32_t bitRateIndex = bytes[2] >> 4;
    const uint32_t bitRate = (bytes[1] & 0x08) ? kMp25Rates[bitRateIndex] : kMp3Rates[bitRateIndex];
    const uint32_t sampleRate = kSampleRates[(bytes[2] >> 2) & 0x03];
    const uint32_t padding = (bytes[2] >> 1) & 0x01;
    const uint32_t scale = version == 1 ? 72 : 144;
    return scale * bitRate / sampleRate + padding; // the header test excludes sample-rate index 3
}

} // namespace

bool IsBinaryDataByte(unsigned char c)
{
    return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1A) || (c >= 0x1C && c <= 0x1F);
}

// MIME type sniffing (https://mimesniff.spec.whatwg.org/#mime-type-sniffing-algorithm): the supplied type,
// then the computed type.
void SniffMimeType(MimeType& result, MimeResource& resource, const std::string& supplied, int retrievalKind,
                   const unsigned char* bytes, size_t length)
{
    // Both steps work on the same record, so the supplied type must be set before the computed one
    // is determined. The noSniff flag is not reset here: the value the caller left in the record
    // steers the second step.
    SetSuppliedMimeType(resource, supplied, retrievalKind);
    DetermineComputedMimeType(resource, bytes, length);
    result = resource.computedType;
}

// Determining the supplied MIME type of a resource
// (https://mimesniff.spec.whatwg.org/#supplied-mime-type-detection-algorithm).
void SetSuppliedMimeType(MimeResource& resource, const std::string& supplied, int retrievalKind)
{
    // Clearing both fields first lets a record be reused without keeping the type or flag of the
    // previous resource.
    resource.suppliedType.Clear();
    resource.checkForApacheBug = false;
    if (retrievalKind == kMimeRetrievalHttp)
    {
        if (supplied.empty())
            return;
        resource.suppliedType = ParseMimeType(supplied);
        // The flag is set for HTTP alone; text/plain from another source keeps its supplied type
        // without a look at the bytes.
        resource.checkForApacheBug = IsApacheDefaultType(supplied);
    }
    else
        resource.suppliedType = ParseMimeType(supplied);
}

// Determining the computed MIME type of a resource
// (https://mimesniff.spec.whatwg.org/#determining-the-computed-mime-type-of-a-resource).
void DetermineComputedMimeType(MimeResource& resource, const unsigned char* bytes, size_t length)
{
    const MimeType& supplied = resource.suppliedType;
    const std::string essence = SerializeMimeEssence(supplied);
    MimeType& computed = resource.computedType;

    // The order of these branches matters. An unknown type is sniffed even under noSniff, but then
    // without the scriptable signatures, so such a resource can't turn into HTML, XML or PDF. The
    // XML test precedes the image test, so image/svg+xml keeps its supplied type and is not
    // compared with the image signatures.
    if (!supplied.IsDefined() || IsUnknownEssence(essence))
        computed = IdentifyUnknownMimeType(resource, bytes, length, !resource.noSniff);
    else if (resource.noSniff)
        computed = supplied;
    else if (resource.checkForApacheBug)
        computed = SniffMislabeledBinary(resource, bytes, length);
    else if (IsInMimeTypeGroup(supplied, kMimeGroupXml))
        computed = supplied;
    else if (essence == "text/html")
        computed = SniffMislabeledFeed(resource, bytes, length);
    else if (supplied.type == "image")
    {
        // The bytes can correct one image type to another, such as image/png to image/jpeg, but
        // when no signature fits the supplied type stands.
        const MimeType match = MatchImageTypePattern(bytes, length);
        computed = match.IsDefined() ? match : supplied;
    }
    else if (IsInMimeTypeGroup(supplied, kMimeGroupAudioOrVideo))
    {
        // The match may cross between audio and video, as the matcher covers both; without a match
        // the supplied type stands.
        const MimeType match = MatchAudioVideoTypePattern(bytes, length);
        computed = match.IsDefined() ? match : supplied;
    }
    else
        computed = supplied;
}

// Rules for identifying an unknown MIME type
// (https://mimesniff.spec.whatwg.org/#rules-for-identifying-an-unknown-mime-type).
MimeType IdentifyUnknownMimeType(const MimeResource&, const unsigned char* bytes, size_t length,
                                 bool sniffScriptable)
{
    // The first group with a match wins, so the order of the calls is part of the result. The
    // scriptable signatures come first and are left out when the caller forbids them.
    MimeType match;
    if (sniffScriptable)
    {
        match = MatchMimePattern(ScriptableMimePatterns(), bytes, length);
        if (match.IsDefined())
            return match;
    }
    // Byte-order marks have to be recognised before the final fallback, because UTF-16 text
    // usually contains zero bytes and would be called binary there.
    match = MatchMimePattern(NonScriptableMimePatterns(), bytes, length);
    if (match.IsDefined())
        return match;
    match = MatchImageTypePattern(bytes, length);
    if (match.IsDefined())
        return match;
    match = MatchAudioVideoTypePattern(bytes, length);
    if (match.IsDefined())
        return match;
    match = MatchArchiveTypePattern(bytes, length);
    if (match.IsDefined())
        return match;
    // No signature fits, so one binary data byte anywhere in the block is enough for
    // application/octet-stream.
    return ParseMimeType(HoldsBinaryData(bytes, length) ? "application/octet-stream" : "text/plain");
}

// Rules for distinguishing if a resource is text or binary
// (https://mimesniff.spec.whatwg.org/#rules-for-text-or-binary).
MimeType SniffMislabeledBinary(const MimeResource&, const unsigned char* bytes, size_t length)
{
    // No signature is tried, so mislabelled content becomes at most application/octet-stream and
    // never HTML or an image. The result is a bare type: a charset parameter of the supplied type
    // is not carried over.
    return ParseMimeType(HoldsBinaryData(bytes, length) ? "application/octet-stream" : "text/plain");
}

// Rules for distinguishing if a resource is a feed or HTML
// (https://mimesniff.spec.whatwg.org/#rules-for-distinguishing-if-a-resource-is-a-feed-or-html).
MimeType SniffMislabeledFeed(const MimeResource& resource, const unsigned char* bytes, size_t length)
{
    static constexpr std::string_view kRssNamespace = "http://purl.org/rss/1.0/";
    static constexpr std::string_view kRdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

    // The scan looks for the root element and starts behind a UTF-8 byte-order mark, which would
    // otherwise count as text before the first "<". Wherever the block ends early or something
    // unexpected appears, the supplied type is returned.
    size_t s = HasPrefixAt(bytes, length, 0, "\xEF\xBB\xBF") ? 3 : 0;
    for (;;)
    {
        // White space up to the next "<".
        for (;;)
        {
            if (s >= length)
                return resource.suppliedType;
            if (bytes[s] == '<')
            {
                ++s;
                break;
            }
            if (!IsHttpWhitespace(bytes[s]))
                return resource.suppliedType;
            ++s;
        }
        if (s >= length)
            return resource.suppliedType;

        // Comments, declarations and processing instructions are skipped.
        std::string_view close;
        // The comment test must come before the plain "!" test: a comment may contain ">", which
        // would end the skip too early if it were taken for a declaration.
        if (HasPrefixAt(bytes, length, s, "!--"))
        {
            s += 3;
            close = "-->";
        }
        else if (bytes[s] == '!')
        {
            ++s;
            close = ">";
        }
        else if (bytes[s] == '?')
        {
            ++s;
            close = "?>";
        }
        if (!close.empty())
        {
            // HasPrefixAt fails near the end of the block, so an unclosed construct runs s up to
            // length and ends with the supplied type.
            while (!HasPrefixAt(bytes, length, s, close))
            {
                if (s >= length)
                    return resource.suppliedType;
                ++s;
            }
            s += close.size();
            continue;
        }

        // The names are compared as prefixes and with exact case: "<rss version=" matches, "<RSS"
        // does not. An ordinary "<html" fails all three tests and keeps the supplied type.
        if (HasPrefixAt(bytes, length, s, "rss"))
            return ParseMimeType("application/rss+xml");
        if (HasPrefixAt(bytes, length, s, "feed"))
            return ParseMimeType("application/atom+xml");
        if (!HasPrefixAt(bytes, length, s, "rdf:RDF"))
            return resource.suppliedType;

        // An RDF root is a feed when both namespaces follow, in either order.
        s += 7;
        // Tries each position for either namespace. The one found first decides which is still
        // needed, and s moves past it before the second search begins.
        for (; s < length; ++s)
        {
            std::string_view second;
            if (HasPrefixAt(bytes, length, s, kRssNamespace))
            {
                s += kRssNamespace.size();
                second = kRdfNamespace;
            }
            else if (HasPrefixAt(bytes, length, s, kRdfNamespace))
            {
                s += kRdfNamespace.size();
                second = kRssNamespace;
            }
            else
                continue;
            // The inner loop continues with the same s to the end of the block, so if the second
            // namespace is absent there is nothing left to scan and the outer loop is left.
            for (; s < length; ++s)
                if (HasPrefixAt(bytes, length, s, second))
                    return ParseMimeType("application/rss+xml");
            break;
        }
        return resource.suppliedType;
    }
}

// The pattern matching algorithm (https://mimesniff.spec.whatwg.org/#pattern-matching-algorithm) over a
// table of patterns, masks and leading bytes to ignore.
MimeType MatchMimePattern(const MimePatternTable& table, const unsigned char* bytes, size_t length)
{
    // Rows are tried in table order and the first match wins. An undefined result means that no
    // row fitted.
    if (length == 0)
        return {};
    for (const MimePatternRow& row : table)
    {
        if (length < row.pattern.size())
            continue;
        size_t s = 0;
        // Skipping moves s but not the pattern index, so the earlier length test no longer
        // guarantees enough bytes; that is why the loop below checks s again. An empty ignore set
        // skips nothing.
        while (s < length && row.ignore.find(static_cast<char>(bytes[s])) != std::string::npos)
            ++s;
        bool matched = true;
        for (size_t p = 0; p < row.pattern.size() && matched; ++p, ++s)
        {
            if (s >= length)
            {
                matched = false;
                break;
            }
            // The mask is applied to the input alone, so the pattern must already be in masked
            // form. For a tag row, "h" (0x68) & 0xDF gives 0x48, which equals the stored "H".
            const uint32_t masked = bytes[s] & row.mask[p];
            // The terminator value 0x1000 lies above any byte, so it can't be confused with a real
            // pattern byte. It accepts a space or ">".
            if (row.pattern[p] == kMimeTagTerminator)
                matched = masked == 0x20 || masked == 0x3E;
            else
                matched = masked == row.pattern[p];
        }
        if (matched)
            return ParseMimeType(row.mimeType);
    }
    return {};
}

// Matching an image type pattern (https://mimesniff.spec.whatwg.org/#matching-an-image-type-pattern).
MimeType MatchImageTypePattern(const unsigned char* bytes, size_t length)
{
    return MatchMimePattern(ImageMimePatterns(), bytes, length);
}

// Matching an audio or video type pattern
// (https://mimesniff.spec.whatwg.org/#matching-an-audio-or-video-type-pattern).
MimeType MatchAudioVideoTypePattern(const unsigned char* bytes, size_t length)
{
    // The fixed signatures are tried first and already cover MP3 files that start with an ID3 tag;
    // MP4 and untagged MP3 need computed checks.
    MimeType match = MatchMimePattern(AudioVideoMimePatterns(), bytes, length);
    if (match.IsDefined())
        return match;
    if (MatchMp4Signature(bytes, length))
        return ParseMimeType("video/mp4");
    return MatchMp3WithoutId3(bytes, length);
}

// Matching an archive type pattern (https://mimesniff.spec.whatwg.org/#matching-an-archive-type-pattern).
MimeType MatchArchiveTypePattern(const unsigned char* bytes, size_t length)
{
    return MatchMimePattern(ArchiveMimePatterns(), bytes, length);
}

// The signature for MP4 (https://mimesniff.spec.whatwg.org/#signature-for-mp4).
bool MatchMp4Signature(const unsigned char* bytes, size_t length)
{
    if (length < 12)
        return false;
    // The box size is a big-endian number: 00 00 00 18 gives 24. The whole box must lie within the
    // block, so a header cut inside it is not recognised.
    const uint32_t boxSize = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) |
                             (uint32_t{bytes[2]} << 8) | uint32_t{bytes[3]};
    if (boxSize > length || boxSize % 4 != 0)
        return false;
    if (!HasPrefixAt(bytes, length, 4, "ftyp"))
        return false;
    // Three letters are compared at the major brand, so both "mp41" and "mp42" fit.
    if (HasPrefixAt(bytes, length, 8, "mp4"))
        return true;
    // Compatible brands follow in four-byte steps from offset 16; bytes 12 to 15 hold the minor
    // version and are left out. A 24-byte box has two of them, at 16 and 20.
    for (size_t read = 16; read < boxSize; read += 4)
        if (HasPrefixAt(bytes, length, read, "mp4"))
            return true;
    return false;
}

// One header could occur by chance in other data, so a second one is required exactly where the
// first frame ends.
MimeType MatchMp3WithoutId3(const unsigned char* bytes, size_t length)
{
    if (length < 4 || !MatchMp3Header(bytes, 0))
        return {};
    const uint32_t size = Mp3FrameSize(bytes);
    // The second header test reads bytes size to size + 2, so size + 2 must be below length. A
    // size under 4 would place it inside the first header.
    if (size < 4 || size_t{size} + 2 >= length)
        return {};
    if (!MatchMp3Header(bytes, size))
        return {};
    return ParseMimeType("audio/mpeg");
}

bool IsInMimeTypeGroup(const MimeResource& resource, int group)
{
    return IsInMimeTypeGroup(resource.suppliedType, group);
}

// Parameters play no part, and the comparisons expect the lower-case names that ParseMimeType
// produces. Groups overlap: image/svg+xml belongs to the image, XML and scriptable groups.
bool IsInMimeTypeGroup(const MimeType& mime, int group)
{
    const std::string essence = SerializeMimeEssence(mime);
    switch (group)
    {
    case kMimeGroupArchive:
        return IsOneOf(essence, {"application/x-rar-compressed", "application/zip", "application/x-gzip"});
    case kMimeGroupAudioOrVideo:
        // Ogg is registered under "application", so neither prefix test would find it.
        return mime.type == "audio" || mime.type == "video" || essence == "application/ogg";
    case kMimeGroupFont:
        return mime.type == "font" ||
               IsOneOf(essence, {"application/font-cff", "application/font-off", "application/font-sfnt",
                                 "application/font-ttf", "application/font-woff",
                                 "application/vnd.ms-fontobject", "application/vnd.ms-opentype"});
    case kMimeGroupHtml:
        return essence == "text/html";
    case kMimeGroupImage:
        return mime.type == "image";
    case kMimeGroupJavaScript:
        return IsOneOf(essence,
                       {"application/ecmascript", "application/javascript", "application/x-ecmascript",
                        "application/x-javascript", "text/ecmascript", "text/javascript",
                        "text/javascript1.0", "text/javascript1.1", "text/javascript1.2",
                        "text/javascript1.3", "text/javascript1.4", "text/javascript1.5", "text/jscript",
                        "text/livescript", "text/x-ecmascript", "text/x-javascript"});
    case kMimeGroupJson:
        return EndsWith(mime.subtype, "+json") || essence == "application/json" || essence == "text/json";
    case kMimeGroupScriptable:
        return IsInMimeTypeGroup(mime, kMimeGroupXml) || IsInMimeTypeGroup(mime, kMimeGroupHtml) ||
               essence == "application/pdf";
    case kMimeGroupXml:
        return EndsWith(mime.subtype, "+xml") || essence == "text/xml" || essence == "application/xml";
    case kMimeGroupZipBased:
        return EndsWith(mime.subtype, "+zip") || essence == "application/zip";
    default:
        return false;
    }
}
