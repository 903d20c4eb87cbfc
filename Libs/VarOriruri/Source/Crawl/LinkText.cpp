/*
 * Recognises client-side routes and template marks in address text, replaces substrings, hashes
 * labels and extracts fragments. The functions keep no state of their own. The hash and the
 * fragment each have one working function, and the shorter form only supplies its inputs.
 */
#include "Crawl/LinkText.h"

#include "Crawl/Link.h"
#include "WebAccess/Url/PercentEncoding.h"
#include "WebAccess/Url/UrlParser.h"

bool IsJavaScriptRoutingUrl(std::string_view text)
{
    const size_t hash = text.find('#');
    if (hash == std::string_view::npos)
        return false;
    const std::string_view fragment = text.substr(hash + 1);
    if (fragment.find('/') != std::string_view::npos)
        return true;
    // A lone "#!" is no route: "#!home" passes, "#!" and "#top" do not.
    return fragment.size() >= 2 && fragment[0] == '!';
}

bool IsJavaScriptTemplateUrl(std::string_view text)
{
    return text.find("{{") != std::string_view::npos && text.find("}}") != std::string_view::npos;
}

int ReplaceAll(utfstring& text, std::string_view search, std::string_view replacement)
{
    // An empty search would match at every position, so the loop would not end.
    if (search.empty())
        return 0;
    int count = 0;
    size_t at = 0;
    while ((at = text.find(search, at)) != utfstring::npos)
    {
        text.replace(at, search.size(), replacement);
        // Going on behind the inserted text keeps "a" to "aa" from matching its own output
        // forever.
        at += replacement.size();
        ++count;
    }
    return count;
}

uint64_t HashTextContinue(uint64_t hash, std::string_view text)
{
    for (const char byte : text)
    {
        if (byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n')
            continue;
        // Bytes from 0x80 up count as negative: 0xE9 adds -23, modulo 2^64.
        hash = hash * 33 + static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(byte)));
    }
    return hash;
}

uint64_t HashText(std::string_view text)
{
    return HashTextContinue(5381, text);
}

utfstring GetUrlFragment(const utfstring& rawUrl, const utfstring& url)
{
    // A fragment only ever comes from a "#" of the address as written (a
    // base lends none), so most links need no parse.
    if (rawUrl.find('#') == utfstring::npos)
        return {};
    const CUrlParser parsed(rawUrl.c_str(), url.empty() ? nullptr : url.c_str());
    // The fragment still carries its '#', so a size below 2 means none or a bare "#".
    if (!parsed.IsValid() || parsed.m_fragment.size() < 2)
        return {};
    return PercentDecode(std::string_view(parsed.m_fragment).substr(1));
}

utfstring GetUrlFragment(const CLink& link)
{
    return GetUrlFragment(link.RawUrl(), link.Url());
}
