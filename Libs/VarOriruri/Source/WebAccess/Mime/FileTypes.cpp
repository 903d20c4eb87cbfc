/*
 * Works out a file's MIME type from its extension and whether a local file can be shown as text.
 * GetMimeTypeForExtension takes the extension from the parsed URL, asks the system first and falls
 * back to the built-in table. DownloadLocalFile puts that type in a header record like that of an
 * HTTP response, filled from file metadata alone. CanDisplayType filters by type before
 * CheckDisplayFile reads the first bytes.
 */
#include "WebAccess/Mime/FileTypes.h"

#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/TimeTicks.h"
#include "Platform/WinPort.h"
#include "WebAccess/Url/PercentEncoding.h"
#include "WebAccess/Url/UrlParser.h"

#include <cerrno>
#include <map>
#include <sys/stat.h>

namespace
{

// Keys carry the dot, are lower case and are compared exactly, so ".PNG" is not found. The views
// point at string literals, which outlive the table.
const std::map<std::string_view, std::string_view>& GetExtensionTable()
{
    // Built once, by the first caller (static initialisation is thread-safe).
    static const std::map<std::string_view, std::string_view> table = {
        {".css", "text/css"},
        {".htm", "text/html"},
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".xhm", "application/xhtml+xml"},
        {".xhtml", "application/xhtml+xml"},
        {".gif", "image/gif"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".jpe", "image/jpeg"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {".pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {".pdf", "application/pdf"},
        {".doc", "application/msword"},
        {".ppt", "application/vnd.ms-powerpoint"},
        {".xls", "application/vnd.ms-excel"},
        {".au", "audio/x-au"},
        {".mp3", "audio/mpeg"},
        {".mp4", "video/mp4"},
        {".mpg", "video/mpeg"},
        {".swf", "application/x-shockwave-flash"},
        {".wav", "audio/wave"},
        {".webm", "video/webm"},
        {".bin", "application/octet-stream"},
        {".cur", "image/x-icon"},
        {".ico", "image/x-icon"},
        {".icns", "image/icns"},
    };
    return table;
}

constexpr size_t kSniffBytes = 128;

} // namespace

utfstring LookUpExtensionTable(std::string_view extension)
{
    const auto& table = GetExtensionTable();
    const auto found = table.find(extension);
    return found == table.end() ? utfstring() : utfstring(found->second);
}

// The reference points into url and must not outlive it. Only the last path segment counts:
// "/v1.2/a.tar.gz" gives ".gz", while "/v1.2/readme" gives an empty string, which is worked out
// again on the next call.
const utfstring& GetUrlExtension(const CUrlParser& url)
{
    if (!url.m_extensionCache.empty())
        return url.m_extensionCache;
    if (!url.IsValid() || !IsSpecialScheme(url.m_scheme) || url.m_path.empty())
        return url.m_extensionCache;
    const utfstring& segment = url.m_path.back();
    const size_t dot = segment.rfind('.');
    if (dot != utfstring::npos)
        url.m_extensionCache = segment.substr(dot);
    return url.m_extensionCache;
}

utfstring GetMimeTypeForExtension(const char* address)
{
    const CUrlParser url(address ? address : "", nullptr);
    const utfstring& extension = GetUrlExtension(url);
    // A missing extension is taken as a page, but one unknown to both sources gives an empty type.
    if (extension.empty())
        return "text/html";
    // The system lookup takes the extension without its dot, the table with it.
    utfstring type = GetSystemMimeTypeForExtension(std::string_view(extension).substr(1));
    if (type.empty())
        type = LookUpExtensionTable(extension);
    return type;
}

CPageHeaders DownloadLocalFile(const char* address)
{
    CPageHeaders headers;
    // 404 stands until stat finds a regular file, so a directory keeps it, with the MIME type
    // still filled in.
    headers.SetStatus(404);
    headers.m_mimeType = GetMimeTypeForExtension(address);
    headers.m_downloadMs = 0;
    const utfstring path = FileUrlToPath(address ? address : "");
    struct stat status = {};
    if (!path.empty() && stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
    {
        headers.m_contentLength = static_cast<int64_t>(status.st_size);
        headers.m_bytesReceived = static_cast<int64_t>(status.st_size);
        headers.m_lastModified = UnixTimeToTicks(static_cast<int64_t>(status.st_mtime));
        headers.SetStatus(200);
    }
    return headers;
}

bool CheckDisplayFile(const OsString& path, const utfstring&, bool useContentSniffing)
{
    // The answer when the bytes do not point to text. With sniffing off it is true, as are the
    // other returns, so the file's content cannot change the result.
    const bool fallback = !useContentSniffing;
    FILE* stream = nullptr;
    const int error = OpenFile(&stream, path.c_str(), L"rb");
    if (error != 0 || !stream)
    {
        g_theLog.Log(kLogError, "CFileHandle::fopen %ls failed %d\n", path.c_str(), error);
        return fallback;
    }
    unsigned char bytes[kSniffBytes];
    const size_t count = std::fread(bytes, 1, sizeof bytes, stream);
    std::fclose(stream);
    if (count == 0)
        return fallback;
    // The mark is tested before the zero bytes because UTF-16 text contains them: "A" after a
    // little-endian mark reads FF FE 41 00.
    const bool byteOrderMark = (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) ||
                               (count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) ||
                               (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE);
    if (byteOrderMark)
        return true;
    for (size_t i = 0; i < count; ++i)
        if (bytes[i] == 0)
            return fallback;
    return true;
}

bool CanDisplayType(const OsString& path, const utfstring& mimeType, bool useContentSniffing)
{
    // A substring match, so "text/html; charset=utf-8" passes too; other types are refused without
    // opening the file.
    for (const char* displayable : {"text/plain", "text/html", "application/xhtml+xml", "image/svg+xml"})
        if (mimeType.find(displayable) != utfstring::npos)
            return CheckDisplayFile(path, mimeType, useContentSniffing);
    return false;
}
