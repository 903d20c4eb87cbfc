/*
 * Gathers what is learnt about one page response: status and text, MIME type, charset, headers and
 * cookies. SetContentType parses a type, updates the MIME type and passes its charset on to
 * SetCharset, where priorities decide whether it replaces the one held. Header names are lowered
 * when stored, so a lookup has to use the lower-case name.
 */
#include "WebAccess/PageHeaders.h"

#include "Foundation/TextConversion.h"
#include "Host/AppHost.h"
#include "WebAccess/MimeType.h"

#include <cstring>

namespace
{

// Changes A to Z only, whatever the locale, so UTF-8 bytes above 0x7F pass through untouched.
utfstring LowerAscii(std::string_view text)
{
    utfstring out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool IsSuccessStatus(int32_t status)
{
    return (status >= 200 && status <= 399) || (status >= 1000 && status <= 1004);
}

// The host text id of a failure status's description, as the page-status
// table gives it. Kept here until the engine's status table is available to
// this unit.
uint32_t StatusDescriptionId(int32_t status)
{
    struct Row
    {
        int32_t status;
        uint32_t textId;
    };
    constexpr uint32_t kDns = 50039;         // "Cannot find server or DNS Error"
    constexpr uint32_t kServerError = 50070; // "Server Error"
    static constexpr Row kRows[] = {
        {-1, kDns},    {400, kDns},  {401, 50042}, {402, kDns},  {403, 50042}, {404, 50040},
        {405, kDns},   {406, kDns},  {407, 50042}, {408, 50037}, {409, kDns},  {410, 50040},
        {411, kDns},   {412, kDns},  {413, kDns},  {414, kDns},  {415, 50041}, {500, kServerError},
        {501, kDns},   {502, kDns},  {503, 50043}, {504, 50037}, {505, kDns},  {1002, 50038},
        {900, 50037},  {901, 50045}, {902, kDns},  {903, 50046}, {904, 50047}, {1000, 50036},
        {1004, 50048},
    };
    // A status without a row, such as 418, falls through to kServerError, so every status yields
    // an id.
    for (const Row& row : kRows)
        if (row.status == status)
            return row.textId;
    return kServerError;
}

utfstring LoadHostTextUtf8(uint32_t id)
{
    wchar_t buffer[512];
    // The size is passed as a count of elements, 512, not of bytes.
    AppLoadString(id, buffer, sizeof buffer / sizeof buffer[0]);
    return OsToUtf8(buffer);
}

int32_t CharsetPriorityOfSource(int source)
{
    switch (source)
    {
    case kContentTypeFromHttp:
        return kCharsetPriorityHttp;
    case kContentTypeFromPage:
        return kCharsetPriorityPage;
    case kContentTypeOther:
        return 1;
    default:
        return 0;
    }
}

} // namespace

// Without a text, a failure status gets the host's description, while a success status leaves the
// earlier text in place.
void CPageHeaders::SetStatus(int32_t status, const char* text)
{
    m_status = status;
    if (text && *text)
        m_statusText = text;
    else if (!IsSuccessStatus(status))
        m_statusText = LoadHostTextUtf8(StatusDescriptionId(status));
}

void CPageHeaders::SetContentType(std::string_view value, int source)
{
    if (value.empty())
        return;
    const MimeType mime = ParseMimeType(value);
    if (!mime.IsDefined())
        return;
    // Only values that parsed get here, so empty or malformed ones are not counted.
    if (source == kContentTypeFromHttp)
        ++m_contentTypeCount;
    // A page's own declaration never overrides a type the server sent.
    if (!(source == kContentTypeFromPage && !m_mimeType.empty()))
        m_mimeType = SerializeMimeEssence(mime);
    // Read even when the page's type was passed over above: the charset is decided by priority
    // alone, so a page can supply one that the server left out.
    const utfstring charset = LowerAscii(GetMimeParameter(mime, "charset"));
    if (!charset.empty())
        SetCharset(charset, CharsetPriorityOfSource(source));
}

void CPageHeaders::SetCharset(std::string_view label, int32_t priority)
{
    // At equal priority the later label wins. While no charset is held, any priority is accepted.
    if (!m_charset.empty() && priority < m_charsetPriority)
        return;
    m_charset = CharsetNameOfLabel(label);
    m_charsetPriority = priority;
}

void CPageHeaders::AddHeader(std::string_view name, std::string_view value)
{
    // ETag and etag share one entry, and the later value replaces the earlier.
    m_headers[LowerAscii(name)] = utfstring(value);
}

void CPageHeaders::AddCookie(std::string_view text)
{
    m_cookies.emplace_back(text);
}

utfstring CPageHeaders::GetContentLanguage() const
{
    const auto it = m_headers.find("content-language");
    if (it == m_headers.end() || it->second.empty())
        return {};
    utfstring language = it->second;
    // The length does not shrink: "EN, de" becomes "en", a zero byte and " de", so a reader of the
    // zero-terminated text sees just the first language.
    ReplaceChar(language, ',', '\0');
    language.resize(TrimTrailingHttpWhitespace(language).size());
    return LowerAscii(language);
}

size_t CPageHeaders::GetMemorySize() const
{
    size_t size = 0;
    for (const utfstring& cookie : m_cookies)
    {
        const char* object = reinterpret_cast<const char*>(&cookie);
        // A short text lives inside the string object itself, so its data pointer falls within the
        // object's bytes. It counts as a flat 22, a text stored elsewhere as its capacity.
        const bool inlineText = cookie.data() >= object && cookie.data() < object + sizeof cookie;
        size += inlineText ? 22 : cookie.capacity();
    }
    return size;
}

void ResetHeaderRecord(CPageHeaders& headers)
{
    // Saved first because assigning a fresh record overwrites it.
    const int32_t charsetPriority = headers.m_charsetPriority;
    headers = CPageHeaders();
    headers.m_charsetPriority = charsetPriority;
}

void ReplaceChar(utfstring& text, char what, char replacement)
{
    for (char& c : text)
        if (c == what)
            c = replacement;
}

int FindInStringList(const char* const* list, std::string_view text)
{
    // The list must end with a null pointer. Comparing lengths first keeps memcmp within the entry
    // and rules out prefix matches.
    for (int i = 0; list[i]; ++i)
        if (std::strlen(list[i]) == text.size() && std::memcmp(list[i], text.data(), text.size()) == 0)
            return i;
    return -1;
}
