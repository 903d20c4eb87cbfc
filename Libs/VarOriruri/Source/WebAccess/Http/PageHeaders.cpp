/*
 * Applies the parts of one response to its header record and derives languages and a memory
 * estimate from it. SetContentType parses a value and passes its charset on to SetCharset with a
 * priority chosen by the source, so a charset from the server (4) outranks one from the page (3).
 * AddHeader lowers names, and the look-ups here depend on that.
 */
#include "WebAccess/Http/PageHeaders.h"

#include "Foundation/PageStatus.h"
#include "Foundation/Text/StringSearch.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Utilities.h"
#include "Platform/AppHost.h"
#include "WebAccess/Mime/MimeType.h"

#include <cstring>

namespace
{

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

void CPageHeaders::SetStatus(int32_t status, const char* text)
{
    m_status = status;
    if (text && *text)
        m_statusText = text;
    else if (!IsSuccessStatus(status))
        m_statusText = LoadStringUtf8(GetStatusEntry(status).descriptionId);
}

void CPageHeaders::SetContentType(std::string_view value, int source)
{
    if (value.empty())
        return;
    const MimeType mime = ParseMimeType(value);
    if (!mime.IsDefined())
        return;
    if (source == kContentTypeFromHttp)
        ++m_contentTypeCount;
    // A page's own declaration never overrides a type the server sent.
    if (!(source == kContentTypeFromPage && !m_mimeType.empty()))
        m_mimeType = SerializeMimeEssence(mime);
    const utfstring charset = ToLowerAscii(GetMimeParameter(mime, "charset"));
    if (!charset.empty())
        SetCharset(charset, CharsetPriorityOfSource(source));
}

void CPageHeaders::SetCharset(std::string_view label, int32_t priority)
{
    // Equal priority replaces, so a second charset at 4 wins over the first, while one at 3 is
    // then turned away. While no charset is set, any priority is accepted, even one below the
    // priority that ResetHeaderRecord kept.
    if (!m_charset.empty() && priority < m_charsetPriority)
        return;
    m_charset = CharsetNameOfLabel(label);
    m_charsetPriority = priority;
}

void CPageHeaders::AddHeader(std::string_view name, std::string_view value)
{
    m_headers[ToLowerAscii(name)] = utfstring(value);
}

void CPageHeaders::AddCookie(std::string_view text)
{
    if (m_cookies.size() >= kMaxCookies)
        return;
    m_cookies.emplace_back(text);
}

utfstring CPageHeaders::GetContentLanguage() const
{
    const auto it = m_headers.find("content-language");
    if (it == m_headers.end() || it->second.empty())
        return {};
    utfstring language = it->second;
    ReplaceChar(language, ',', '\0');
    // Trims only the end of the whole value; spaces next to an inner separator stay.
    language.resize(TrimTrailingHttpWhitespace(language).size());
    return ToLowerAscii(language);
}

utfstring CPageHeaders::GetDocumentLanguage() const
{
    // Each "," of the value is a zero byte: the first language ends at it.
    const utfstring values = GetContentLanguage();
    // c_str() makes the view stop at the first zero byte: "en , de" is held as "en ", a zero byte
    // and " de", and gives "en".
    return utfstring(TrimTrailingHttpWhitespace(values.c_str()));
}

size_t CPageHeaders::GetMemorySize() const
{
    size_t size = 0;
    for (const utfstring& cookie : m_cookies)
    {
        const char* object = reinterpret_cast<const char*>(&cookie);
        // A short string keeps its text inside its own object; a data pointer within that object's
        // bytes shows that there is no separate allocation, and a flat amount is counted instead
        // of the capacity.
        const bool inlineText = cookie.data() >= object && cookie.data() < object + sizeof cookie;
        size += inlineText ? 22 : cookie.capacity();
    }
    return size;
}

void ResetHeaderRecord(CPageHeaders& headers)
{
    // Saved first, because the assignment below overwrites every field.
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
    // Comparing lengths first keeps memcmp inside both texts and stops a mere prefix from
    // matching.
    for (int i = 0; list[i]; ++i)
        if (std::strlen(list[i]) == text.size() && std::memcmp(list[i], text.data(), text.size()) == 0)
            return i;
    return -1;
}
