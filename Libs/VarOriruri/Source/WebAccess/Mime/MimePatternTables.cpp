// The byte-pattern tables of the content sniffer. Each is built once, on the
// first call that needs it (function-local statics are initialised once even
// when several download threads ask at the same moment), and never changes.
#include "WebAccess/Mime/MimeSniffer.h"

#include <initializer_list>
#include <string_view>

namespace
{

// The white-space bytes that may precede a markup signature.
constexpr std::string_view kWhitespaceBytes = "\x09\x0A\x0C\x0D\x20";

// Builds rows whose signatures contain bytes that may vary or don't read as text. Pattern and mask
// must have the same length, because MatchMimePattern indexes the mask by pattern position without
// a check. A mask byte of 0x00 accepts any input byte, but its pattern byte must then be 0x00 too,
// since the masked input is 0.
MimePatternRow Row(std::initializer_list<uint32_t> pattern, std::initializer_list<uint32_t> mask,
                   std::string_view ignore, const char* mimeType)
{
    return MimePatternRow{pattern, mask, std::string(ignore), mimeType};
}

// A row whose every byte compares unchanged.
MimePatternRow ExactRow(std::string_view bytes, const char* mimeType)
{
    MimePatternRow row;
    for (const char c : bytes)
    {
        // Plain char may be signed; without the cast a byte from 0x80 up could widen to a huge
        // uint32_t that no masked input byte equals.
        row.pattern.push_back(static_cast<unsigned char>(c));
        row.mask.push_back(0xFF);
    }
    row.mimeType = mimeType;
    return row;
}

// A markup signature: letters ignore ASCII case, the tag-terminating byte
// follows, leading white space is skipped.
MimePatternRow TagRow(std::string_view tag, const char* mimeType)
{
    MimePatternRow row;
    for (const char c : tag)
    {
        const bool letter = c >= 'A' && c <= 'Z';
        row.pattern.push_back(static_cast<unsigned char>(c));
        // Mask 0xDF clears bit 0x20, so "h" (0x68) becomes "H" (0x48). The tag must therefore be
        // given in upper case; a lower-case letter would get mask 0xFF and match only itself.
        // Digits and punctuation need the full mask, as 0xDF would turn "1" (0x31) into 0x11.
        row.mask.push_back(letter ? 0xDF : 0xFF);
    }
    // The terminator keeps short tags from matching longer names: "<B>" fits the "<B" row,
    // "<BLOCKQUOTE>" does not.
    row.pattern.push_back(kMimeTagTerminator);
    row.mask.push_back(0xFF);
    row.ignore = kWhitespaceBytes;
    row.mimeType = mimeType;
    return row;
}

} // namespace

const MimePatternTable& ScriptableMimePatterns()
{
    static const MimePatternTable table = []
    {
        MimePatternTable rows;
        for (const char* tag :
             {"<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE",
              "<A", "<STYLE", "<TITLE", "<B", "<BODY", "<BR", "<P", "<!--"})
            rows.push_back(TagRow(tag, "text/html"));
        // The XML signature is case-sensitive and takes no terminator, but leading white space is
        // still allowed. The PDF row below has no ignore bytes, so it must match at offset 0.
        MimePatternRow xml = ExactRow("<?xml", "text/xml");
        xml.ignore = kWhitespaceBytes;
        rows.push_back(std::move(xml));
        rows.push_back(ExactRow("%PDF-", "application/pdf"));
        return rows;
    }();
    return table;
}

const MimePatternTable& NonScriptableMimePatterns()
{
    // The zero-masked bytes of the byte-order-mark rows accept anything but must be present: FE FF
    // 00 41 matches, while a block holding just the two mark bytes is shorter than the pattern and
    // is passed over.
    static const MimePatternTable table = {
        ExactRow("%!PS-Adobe-", "application/postscript"),
        Row({0xFE, 0xFF, 0x00, 0x00}, {0xFF, 0xFF, 0x00, 0x00}, {}, "text/plain"),
        Row({0xFF, 0xFE, 0x00, 0x00}, {0xFF, 0xFF, 0x00, 0x00}, {}, "text/plain"),
        Row({0xEF, 0xBB, 0xBF, 0x00}, {0xFF, 0xFF, 0xFF, 0x00}, {}, "text/plain"),
    };
    return table;
}

const MimePatternTable& ImageMimePatterns()
{
    // The four zero-masked bytes in the WebP row are the RIFF chunk size, which differs from file
    // to file.
    static const MimePatternTable table = {
        Row({0x00, 0x00, 0x01, 0x00}, {0xFF, 0xFF, 0xFF, 0xFF}, {}, "image/x-icon"),
        Row({0x00, 0x00, 0x02, 0x00}, {0xFF, 0xFF, 0xFF, 0xFF}, {}, "image/x-icon"),
        ExactRow("BM", "image/bmp"),
        ExactRow("GIF87a", "image/gif"),
        ExactRow("GIF89a", "image/gif"),
        Row({'R', 'I', 'F', 'F', 0x00, 0x00, 0x00, 0x00, 'W', 'E', 'B', 'P', 'V', 'P'},
            {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {},
            "image/webp"),
        Row({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
            {}, "image/png"),
        Row({0xFF, 0xD8, 0xFF}, {0xFF, 0xFF, 0xFF}, {}, "image/jpeg"),
    };
    return table;
}

const MimePatternTable& AudioVideoMimePatterns()
{
    // AVI and WAVE share the RIFF container with WebP, so bytes 8 to 11 tell them apart. The zeros
    // in the Ogg and MIDI rows carry mask 0xFF and must really be zero.
    static const MimePatternTable table = {
        ExactRow(".snd", "audio/basic"),
        Row({'F', 'O', 'R', 'M', 0x00, 0x00, 0x00, 0x00, 'A', 'I', 'F', 'F'},
            {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, {}, "audio/aiff"),
        ExactRow("ID3", "audio/mpeg"),
        Row({'O', 'g', 'g', 'S', 0x00}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {}, "application/ogg"),
        Row({'M', 'T', 'h', 'd', 0x00, 0x00, 0x00, 0x06}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
            {}, "audio/midi"),
        Row({'R', 'I', 'F', 'F', 0x00, 0x00, 0x00, 0x00, 'A', 'V', 'I', ' '},
            {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, {}, "video/avi"),
        Row({'R', 'I', 'F', 'F', 0x00, 0x00, 0x00, 0x00, 'W', 'A', 'V', 'E'},
            {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, {}, "audio/wave"),
    };
    return table;
}

const MimePatternTable& ArchiveMimePatterns()
{
    // Formats packed as ZIP archives start with the same "PK" bytes, so they are reported as
    // application/zip here.
    static const MimePatternTable table = {
        Row({0x1F, 0x8B, 0x08}, {0xFF, 0xFF, 0xFF}, {}, "application/x-gzip"),
        Row({'P', 'K', 0x03, 0x04}, {0xFF, 0xFF, 0xFF, 0xFF}, {}, "application/zip"),
        Row({'R', 'a', 'r', '!', 0x1A, 0x07, 0x00}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {},
            "application/x-rar-compressed"),
    };
    return table;
}
