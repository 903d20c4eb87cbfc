#include "WebAccess/Http/TransferCallbacks.h"

#include "WebAccess/Http/BrowserControl.h"

#include "WebAccess/Http/ContentHash.h"
#include "WebAccess/Mime/MimeSniffer.h"

#include <cstring>
#include <limits>
#include <strings.h>

namespace
{

// Header values are read up to this many bytes.
constexpr size_t kMaxHeaderText = 1024;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view pattern)
{
    if (pattern.size() > text.size())
        return false;
    for (size_t i = 0; i + pattern.size() <= text.size(); ++i)
        if (strncasecmp(text.data() + i, pattern.data(), pattern.size()) == 0)
            return true;
    return false;
}

std::string_view SkipBlanks(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return text.substr(i);
}

// The value's first word: leading white space skipped, up to the next.
std::string_view FirstWord(std::string_view value)
{
    value = SkipBlanks(value);
    size_t end = 0;
    while (end < value.size() && end < kMaxHeaderText && !IsBlank(value[end]))
        ++end;
    return value.substr(0, end);
}

// The value from its first non-blank byte to the line end.
std::string_view RestOfLine(std::string_view value)
{
    value = SkipBlanks(value);
    size_t end = 0;
    while (end < value.size() && end < kMaxHeaderText && value[end] != '\r' && value[end] != '\n')
        ++end;
    return value.substr(0, end);
}

// A status line: "HTTP/", a version, a blank and a three-digit code,
// optionally followed by a blank and the reason phrase.
bool ParseStatusLine(std::string_view line, std::string_view& phrase)
{
    if (line.size() < 5 || strncasecmp(line.data(), "HTTP/", 5) != 0)
        return false;
    size_t i = 5;
    const size_t versionStart = i;
    while (i < line.size() && ((line[i] >= '0' && line[i] <= '9') || line[i] == '.'))
        ++i;
    if (i == versionStart || i >= line.size() || line[i] != ' ')
        return false;
    ++i;
    for (int digit = 0; digit < 3; ++digit, ++i)
        if (i >= line.size() || line[i] < '0' || line[i] > '9')
            return false;
    if (i < line.size() && line[i] != ' ' && line[i] != '\r' && line[i] != '\n')
        return false;
    phrase = i < line.size() && line[i] == ' ' ? RestOfLine(line.substr(i + 1)) : std::string_view();
    return true;
}

// Content-Length: the decimal number that starts the value, saturated.
bool ParseContentLength(std::string_view value, int64_t& length)
{
    value = SkipBlanks(value);
    if (value.empty() || value[0] < '0' || value[0] > '9')
        return false;
    int64_t result = 0;
    for (size_t i = 0; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    {
        const int digit = value[i] - '0';
        if (result > (std::numeric_limits<int64_t>::max() - digit) / 10)
        {
            result = std::numeric_limits<int64_t>::max();
            break;
        }
        result = result * 10 + digit;
    }
    length = result;
    return true;
}

// Headers whose values live in fields of their own rather than in the map.
bool HasOwnField(std::string_view name)
{
    for (const std::string_view own :
         {"Cookie", "ETag", "Content-Type", "Content-Length", "Last-Modified", "Expires", "Location"})
        if (EqualsIgnoringCase(name, own))
            return true;
    return false;
}

void ApplyHeaderLine(TransferContext& context, std::string_view line)
{
    CPageHeaders& headers = context.m_headers;

    std::string_view phrase;
    if (ParseStatusLine(line, phrase))
    {
        // A new response of the redirect chain begins.
        ResetHeaderRecord(headers);
        headers.m_statusText = utfstring(phrase);
        return;
    }

    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return; // the final empty line, or no header at all
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = line.substr(colon + 1);

    if (EqualsIgnoringCase(name, "Content-Length"))
        ParseContentLength(value, headers.m_contentLength);
    else if (EqualsIgnoringCase(name, "Content-Type"))
    {
        // Only the first value of a response that parses counts.
        const std::string_view type = RestOfLine(value);
        if (headers.m_contentTypeCount == 0 && !type.empty())
            headers.SetContentType(type, kContentTypeFromHttp);
    }
    else if (EqualsIgnoringCase(name, "Location"))
    {
        // A target that carries a user name or password is never followed
        // (the transfer ends here) and never kept in clear.
        const utfstring target(FirstWord(value));
        headers.m_location = RedactUrlForLog(target);
        if (headers.m_location != target)
            context.m_stop = TransferStop::PasswordRedirect;
    }
    else if (EqualsIgnoringCase(name, "ETag"))
        headers.m_etag = utfstring(FirstWord(value));
    else if (EqualsIgnoringCase(name, "Server"))
    {
        const std::string_view server = FirstWord(value);
        if (ContainsIgnoringCase(server, "Apache"))
            headers.m_flags &= static_cast<uint8_t>(~CPageHeaders::kFlagCaseInsensitiveUrls);
        if (ContainsIgnoringCase(server, "IBM_HTTP_Server"))
            headers.m_flags |= CPageHeaders::kFlagIbmHttpServer;
    }
    else if (EqualsIgnoringCase(name, "Last-Modified"))
    {
        TimeTicks time;
        if (ParseHttpDate(line, "Last-Modified:", time))
            headers.m_lastModified = time;
    }
    else if (EqualsIgnoringCase(name, "Expires"))
    {
        TimeTicks time;
        if (ParseHttpDate(line, "Expires:", time))
            headers.m_expires = static_cast<int64_t>(time);
    }
    else if (EqualsIgnoringCase(name, "Set-Cookie") || EqualsIgnoringCase(name, "Cookie"))
    {
        // The cookie's text up to its first blank: usually name=value;
        const std::string_view cookie = FirstWord(value);
        if (!cookie.empty())
            headers.AddCookie(cookie);
    }

    if (!HasOwnField(name))
        headers.AddHeader(name, value);
    AddResponseField(context, name, value);
}

bool IsUtf16Body(const TransferContext& context, const unsigned char* bytes, size_t n)
{
    if (n >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF)))
        return true;
    const utfstring& charset = context.m_headers.m_charset;
    return charset == "utf-16le" || charset == "utf-16be";
}

// A style sheet whose first block has more line ends than this is taken as
// written by hand rather than minified.
constexpr size_t kMinifiedLineEnds = 20;

void ChooseWriteMode(TransferContext& context, const unsigned char* bytes, size_t n)
{
    CPageHeaders& headers = context.m_headers;
    if (headers.m_mimeType.empty())
    {
        MimeType computed;
        MimeResource resource;
        SniffMimeType(computed, resource, headers.m_mimeType, kMimeRetrievalHttp, bytes, n);
        utfstring essence = SerializeMimeEssence(computed);
        if (!essence.empty())
            headers.m_mimeType = std::move(essence);
    }

    const bool utf16 = IsUtf16Body(context, bytes, n);
    const utfstring& mime = headers.m_mimeType;
    if (mime == "text/css" && !utf16)
    {
        size_t lineEnds = 0;
        for (size_t i = 0; i < n && lineEnds <= kMinifiedLineEnds; ++i)
            if (bytes[i] == '\r' || bytes[i] == '\n')
                ++lineEnds;
        if (lineEnds > kMinifiedLineEnds)
            context.m_writeMode = kWriteModeText;
        else
        {
            context.m_writeMode = kWriteModeStyleSheet;
            context.m_breakByte = '}';
        }
    }
    else if (mime.compare(0, 5, "text/") == 0 && !utf16)
        context.m_writeMode = kWriteModeText;
    else
        context.m_writeMode = kWriteModeRaw;
}

// The block as it goes to the cache file in the text and style-sheet modes.
// Most of a block lies between the bytes that change, and goes as it stands.
std::string TransformBlock(TransferContext& context, const unsigned char* bytes, size_t n)
{
    std::string out;
    out.reserve(n + n / 8 + 2);
    const auto* text = reinterpret_cast<const char*>(bytes);
    if (context.m_writeMode == kWriteModeStyleSheet)
    {
        // A line break after every break byte.
        const char breakByte = static_cast<char>(context.m_breakByte);
        for (size_t i = 0; i < n;)
        {
            const void* found = std::memchr(text + i, breakByte, n - i);
            const size_t end = found ? static_cast<size_t>(static_cast<const char*>(found) - text) + 1 : n;
            out.append(text + i, end - i);
            if (found)
                out += "\r\n";
            i = end;
        }
        return out;
    }
    // LF, CR LF and a lone CR all become CR LF; the previous byte carries
    // over between blocks, so a CR LF split across two blocks stays one.
    for (size_t i = 0; i < n;)
    {
        size_t run = i;
        while (run < n && bytes[run] != '\n' && bytes[run] != '\r')
            ++run;
        if (run > i)
        {
            // Only the run's first byte can follow a CR.
            if (context.m_previousByte == '\r')
                out += "\r\n";
            out.append(text + i, run - i);
            context.m_previousByte = bytes[run - 1];
            i = run;
            continue;
        }
        // A CR waits for the byte after it; an LF ends a line either way.
        if (bytes[i] == '\n')
            out += "\r\n";
        context.m_previousByte = bytes[i];
        ++i;
    }
    return out;
}

} // namespace

size_t HeaderCallback(char* bytes, size_t size, size_t count, void* context)
{
    if (count != 0 && size > std::numeric_limits<size_t>::max() / count)
        return 0;
    const size_t n = size * count;
    TransferContext& transfer = *static_cast<TransferContext*>(context);
    const std::string_view line(bytes, n);
    // Each response of a redirect chain has its own header bound.
    if (line.size() >= 5 && strncasecmp(line.data(), "HTTP/", 5) == 0)
        transfer.m_headerBytes = 0;
    transfer.m_headerBytes += static_cast<int64_t>(n);
    if (transfer.m_maxHeaderBytes > 0 && transfer.m_headerBytes > transfer.m_maxHeaderBytes)
    {
        transfer.m_stop = TransferStop::HeaderTooLarge;
        return 0;
    }
    ApplyHeaderLine(transfer, line);
    // Returning less than the line ends the transfer.
    return transfer.m_stop == TransferStop::None ? n : 0;
}

size_t BodyCallback(char* data, size_t size, size_t count, void* contextPointer)
{
    if (count != 0 && size > std::numeric_limits<size_t>::max() / count)
        return 0;
    const size_t n = size * count;
    TransferContext& context = *static_cast<TransferContext*>(contextPointer);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);

    // The bound counts decoded bytes, so a small compressed body that
    // inflates without end stops at it too.
    if (context.m_maxBodyBytes > 0 &&
        context.m_headers.m_bytesReceived + static_cast<int64_t>(n) > context.m_maxBodyBytes)
    {
        context.m_stop = TransferStop::BodyTooLarge;
        return 0;
    }
    context.m_headers.m_bytesReceived += static_cast<int64_t>(n);
    // The mode is chosen before the first block is hashed, so the hash of a
    // text body skips all of its white space wherever the blocks end.
    if (context.m_writeMode == kWriteModeUnset && n > 0)
        ChooseWriteMode(context, bytes, n);
    const bool skipWhitespace =
        context.m_writeMode == kWriteModeText || context.m_writeMode == kWriteModeStyleSheet;
    context.m_contentHash = HashBytes(context.m_contentHash, bytes, n, skipWhitespace);

    if (!context.m_cacheFile || n == 0)
        return n;
    if (context.m_writeMode == kWriteModeRaw)
    {
        const size_t written = std::fwrite(bytes, 1, n, context.m_cacheFile.get());
        if (written != n)
            context.m_writeFailed = true;
        return written;
    }
    const std::string out = TransformBlock(context, bytes, n);
    if (std::fwrite(out.data(), 1, out.size(), context.m_cacheFile.get()) != out.size())
    {
        context.m_writeFailed = true;
        return 0;
    }
    return n;
}

void AddResponseField(TransferContext& context, std::string_view name, std::string_view value)
{
    if (value.size() > 2 && value.substr(value.size() - 2) == "\r\n")
        value.remove_suffix(2);
    context.m_fields[utfstring(name)] = utfstring(value);
}

bool CloseCacheFile(TransferContext& context)
{
    if (!context.m_cacheFile)
        return !context.m_writeFailed;
    std::FILE* file = context.m_cacheFile.release();
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!flushed || !closed)
        context.m_writeFailed = true;
    return !context.m_writeFailed;
}
