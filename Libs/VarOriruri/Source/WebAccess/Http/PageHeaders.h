#pragma once
// The response headers of one page as the crawler keeps them: status and
// text, length, dates, MIME type and character set, cookies, and every other
// header by lower-case name.
#include "Foundation/Archive/PersistentObj.h"
#include "Foundation/TimeTicks.h"
#include "Platform/StringTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

// Where a Content-Type value came from; the source decides the priority of
// its charset and whether it may replace a type already set.
enum ContentTypeSource : int
{
    kContentTypeFromHttp = 0, // a Content-Type response header
    kContentTypeFromPage = 1, // a Content-Type the page declares itself
    kContentTypeOther = 2,
};

// Charset priorities of the Content-Type sources.
constexpr int32_t kCharsetPriorityHttp = 4;
constexpr int32_t kCharsetPriorityPage = 3;

class CObjIStream;
class CObjOStream;

// Stored in documents as the record 'PHdr'.
class CPageHeaders : public CPersistentObj
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("PHdr");
    static constexpr uint16_t kSchema = 5;

    static constexpr uint8_t kFlagCaseInsensitiveUrls = 0x01; // cleared for Apache servers
    static constexpr uint8_t kFlagIbmHttpServer = 0x02;
    static constexpr int64_t kNoExpiry = INT64_MAX;

    CPageHeaders() = default;
    CPageHeaders(const CPageHeaders&) = default;
    CPageHeaders& operator=(const CPageHeaders&) = default;
    ~CPageHeaders() override = default;

    int32_t GetStatus() const { return m_status; }
    // Sets the status; without a text, a failure status takes its
    // description from the page-status table, a success keeps the old text.
    void SetStatus(int32_t status, const char* text = nullptr);
    // Applies a Content-Type value; an unparsable value changes nothing.
    void SetContentType(std::string_view value, int source);
    // Sets the charset from an encoding label unless a charset of higher
    // priority is already set.
    void SetCharset(std::string_view label, int32_t priority);
    // Sets the header of that name (lowered) to the value, replacing any
    // earlier value.
    void AddHeader(std::string_view name, std::string_view value);
    // Keeps a cookie's text; a page keeps at most kMaxCookies of them, the
    // first ones it was sent.
    void AddCookie(std::string_view text);
    static constexpr size_t kMaxCookies = 50;
    // The Content-Language value lowered, its trailing white space removed and
    // every "," turned into a zero byte; empty when there is none.
    utfstring GetContentLanguage() const;
    // The document's language: the first of the Content-Language values,
    // without trailing white space; empty when there is none.
    utfstring GetDocumentLanguage() const;
    // The memory the cookie strings hold, for the page's memory estimate.
    size_t GetMemorySize() const;

    // Persistence. Reading accepts every older schema; lengths beyond 32 bits
    // are stored saturated.
    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    uint32_t GetClassTag() const override { return kClassTag; }
    uint16_t GetSchema() const override { return kSchema; }
    bool CanPreCreate() const override { return false; }

    TimeTicks m_lastModified = 0;
    int64_t m_expires = kNoExpiry;
    utfstring m_location;
    utfstring m_mimeType; // essence, lower case
    utfstring m_charset;  // encoding name, lower case
    utfstring m_statusText;
    utfstring m_etag;
    std::vector<utfstring> m_cookies;
    std::map<utfstring, utfstring> m_headers; // lower-case names
    int32_t m_status = 1000;
    int32_t m_status2 = 1000;
    int32_t m_charsetPriority = 0;
    // Lengths are 64-bit in memory; the stored form saturates them at 32 bits.
    int64_t m_contentLength = 0;
    int64_t m_bytesReceived = 0;
    int32_t m_downloadMs = 0;
    int32_t m_contentTypeCount = 0; // Content-Type headers applied to the current response
    uint8_t m_flags = kFlagCaseInsensitiveUrls;
};

// Returns the record to its birth state for the next response of the same
// request; the charset priority stays.
void ResetHeaderRecord(CPageHeaders& headers);

// The encoding name of a charset label (lowered first, not trimmed), or the
// lowered label itself when it names no known encoding.
utfstring CharsetNameOfLabel(std::string_view label);

// Replaces every occurrence of one byte by another (which may be zero).
void ReplaceChar(utfstring& text, char what, char replacement);

// The index of the first entry of a null-terminated list that equals the
// text byte for byte, or -1.
int FindInStringList(const char* const* list, std::string_view text);

// Called with (index, count) after each string of a collection.
using StrCollCallback = std::function<void(long index, long count)>;

// A collection of strings: a 32-bit count, then each string. Reading appends.
void ReadStrColl(CObjIStream& in, std::vector<utfstring>& strings, const StrCollCallback& callback = {});
void WriteStrColl(CObjOStream& out, const std::vector<utfstring>& strings,
                  const StrCollCallback& callback = {});
// A map of strings: a 32-bit count, then each name and value. A name that
// comes twice keeps its later value.
void ReadStringMap(CObjIStream& in, std::map<utfstring, utfstring>& map);
