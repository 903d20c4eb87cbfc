// Building a link from an address text: how each link type stores its
// address, resolving a found address into the absolute one the crawl
// compares, the scheme type, the destination class, and the discovery of
// folder/index-page aliases while a crawl runs.
#include "Crawl/LinkResolve.h"
#include "Crawl/Link.h"
#include "Crawl/LinkText.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/StringSearch.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/Prefs.h"
#include "WebAccess/Url/ParsedUrlBase.h"
#include "WebAccess/Url/UrlParser.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <type_traits>

extern CLogContext g_theLog;

namespace
{
// The resolution's working buffer holds this many characters at most.
constexpr size_t kMaxAddressChars = 8191;

const char* const kIndexPageNames[] = {
    "index.html",     "index.htm",     "index.shtml",  "index.xhtml",   "index.cfm",     "index.cgi",
    "index.aspx",     "index.asp",     "index.jsp",    "index.php3",    "index.php4",    "index.php5",
    "index.php",      "default.html",  "default.htm",  "default.shtml", "default.xhtml", "default.aspx",
    "default.asp",    "overview.html", "overview.php", "home.html",     "home.htm",      "homepage.htm",
    "main/home.aspx", "home.aspx",     "home",         "index",
};

struct SchemeName
{
    const char* name;
    uint8_t scheme;
};

constexpr SchemeName kSchemeNames[] = {
    {"ftp", CLink::schemeFtp},     {"http", CLink::schemeHttp},
    {"https", CLink::schemeHttp},  {"file", CLink::schemeFile},
    {"news", CLink::schemeNews},   {"mailto", CLink::schemeMailto},
    {"socks", CLink::schemeSocks}, {"javascript", CLink::schemeJavascript},
    {"res", CLink::schemeRes},     {"data", CLink::schemeData},
    {"about", CLink::schemeAbout}, {"upload", CLink::schemeUpload},
};

// Drops ignored and repeated query parameters. The query stays exactly as
// written unless something was dropped; then the kept parameters follow the
// '?' in ascending name order. Wide or, for an ASCII address, UTF-8 text
// (whose byte order is the characters' order).
template <class Text> void RewriteQuery(Text& buffer)
{
    using Char = typename Text::value_type;
    const size_t question = buffer.find(Char('?'));
    if (question == Text::npos)
        return;
    struct Parameter
    {
        Text value;
        bool keep;
    };
    std::map<Text, Parameter> parameters;
    for (const utfstring& name : g_thePrefs.m_ignoredParams.m_value)
    {
        if constexpr (std::is_same_v<Char, char>)
            parameters.emplace(OsToUtf8(Utf8ToOs(name)), Parameter{Text(), false});
        else
            parameters.emplace(Utf8ToOs(name), Parameter{Text(), false});
    }

    bool changed = false;
    size_t start = question + 1;
    while (start <= buffer.size())
    {
        size_t end = buffer.find(Char('&'), start);
        if (end == Text::npos)
            end = buffer.size();
        const Text piece = buffer.substr(start, end - start);
        const size_t equals = piece.find(Char('='));
        if (equals != Text::npos)
        {
            const auto inserted =
                parameters.emplace(piece.substr(0, equals), Parameter{piece.substr(equals + 1), true});
            if (!inserted.second)
                changed = true;
        }
        start = end + 1;
    }
    if (!changed)
        return;
    Text query;
    for (const auto& [name, parameter] : parameters)
    {
        if (!parameter.keep)
            continue;
        if (!query.empty())
            query += Char('&');
        query += name;
        query += Char('=');
        query += parameter.value;
    }
    buffer.resize(question + 1);
    buffer += query;
}

// Whether the address ends with the name, or with the name and a '/',
// ignoring case: only then can the name's first occurrence be one that
// ends the address.
bool EndsWithIndexName(std::string_view url, std::string_view name)
{
    if (!url.empty() && url.back() == '/')
        url.remove_suffix(1);
    return url.size() >= name.size() && EqualsIgnoringAsciiCase(url.substr(url.size() - name.size()), name);
}

// The index-page or folder address that may reach the same page as the
// address; empty when there is none.
utfstring AliasCandidate(const utfstring& url)
{
    for (const char* name : kIndexPageNames)
    {
        // Every link found is looked at: most end with none of the names.
        if (!EndsWithIndexName(url.c_str(), name))
            continue;
        const char* found = StrStrI(url.c_str(), name);
        if (!found || found == url.c_str() || found[-1] != '/')
            continue;
        const char* after = found + strlen(name);
        if (*after == 0 || (after[0] == '/' && after[1] == 0))
            return url.substr(0, static_cast<size_t>(found - url.c_str()));
    }
    const size_t dot = url.rfind('.');
    const size_t slash = url.rfind('/');
    const bool dotAfterSlash = dot != utfstring::npos && (slash == utfstring::npos || dot > slash);
    if (!dotAfterSlash && !url.empty() && url.back() != '/')
        return url + '/';
    if (url.size() >= 10 && url.find(kStandardsHost) != utfstring::npos && dotAfterSlash)
        return url.substr(0, dot);
    return {};
}
} // namespace

// The default request of alias resolution: the browser control's header
// request.
static CPageHeaders DefaultHeaderRequest(const utfstring& url)
{
    return RequestHeadersThroughBrowser(url);
}

AliasHeaderRequest g_aliasHeaderRequest = &DefaultHeaderRequest;

uint8_t SchemeTypeOfName(std::string_view scheme)
{
    for (const SchemeName& entry : kSchemeNames)
        if (scheme == entry.name)
            return entry.scheme;
    return CLink::schemeOther;
}

namespace
{
// Whether every byte is an ASCII character other than NUL: such a text is
// the same in UTF-8 and wide.
bool IsPlainAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c != 0 && static_cast<unsigned char>(c) < 0x80; });
}

// Parses the UTF-8 address against the base (each thread keeps the last
// base parsed: a page's links share it) and sets the scheme type.
CUrlParser ParseAgainstBase(const utfstring& text, uint8_t& scheme, const CResolveBase& base)
{
    thread_local CParsedUrlBase parsedBase;
    CUrlParser parsed = !base.baseUrl.empty() ? CUrlParser(text.c_str(), parsedBase.Get(base.baseUrl))
                                              : CUrlParser(text.c_str(), nullptr);
    if (!parsed.m_scheme.empty())
        scheme = SchemeTypeOfName(parsed.m_scheme);
    else
        scheme = base.ownScheme;
    return parsed;
}

void ResolveAgainstBaseUrl(OsString& address, uint8_t& scheme, const CResolveBase& base)
{
    const CUrlParser parsed = ParseAgainstBase(OsToUtf8(address), scheme, base);
    if (parsed.IsValid())
        address = Utf8ToOs(parsed.m_href);
}

// The same for an address in UTF-8 that is its own wide form: the parsed
// address becomes what its way through wide text makes of it. The host of
// a web address is kept for the thread's next question about the address's
// site: a web address parsed from its text has the host it was parsed with.
void ResolveAgainstBaseUrlUtf8(utfstring& address, uint8_t& scheme, const CResolveBase& base)
{
    const CUrlParser parsed = ParseAgainstBase(address, scheme, base);
    if (!parsed.IsValid())
        return;
    if (!IsPlainAscii(parsed.m_href))
    {
        address = OsToUtf8(Utf8ToOs(parsed.m_href));
        return;
    }
    address = parsed.m_href;
    if (parsed.m_scheme == "http" || parsed.m_scheme == "https")
        CSite::KeepAddressParts(address, CSite::GetAddressParts(parsed));
}
} // namespace

CResolveBase CResolveBase::OfPage(const CPage* source)
{
    CResolveBase base;
    if (!source)
        return base;
    CCriticalSectionLock hold(g_theWeb.GetLock());
    if (source->m_baseLink)
        base.baseUrl = source->m_baseLink->Url();
    base.ownScheme = source->m_link ? source->m_link->m_scheme : static_cast<uint8_t>(CLink::schemeOther);
    return base;
}

void ResolveAgainstBase(OsString& address, uint8_t& scheme, const CPage* source)
{
    ResolveAgainstBaseUrl(address, scheme, CResolveBase::OfPage(source));
}

namespace
{
// The address as written, less the quotes around it, a leading "./" and
// the fragment (kept by form actions and script routes), limited to
// kMaxAddressChars characters, with its query rewritten.
template <class Text> void TrimAddress(Text& buffer, int type, const utfstring& raw)
{
    using Char = typename Text::value_type;
    if (!buffer.empty() && buffer[0] == Char('"'))
    {
        buffer.erase(0, 1);
        if (buffer.size() > kMaxAddressChars)
            buffer.resize(kMaxAddressChars);
        if (!buffer.empty() && buffer.back() == Char('"'))
            buffer.pop_back();
    }
    else if (buffer.size() > kMaxAddressChars)
        buffer.resize(kMaxAddressChars);
    if (buffer.size() >= 2 && buffer[0] == Char('.') && (buffer[1] == Char('/') || buffer[1] == Char('\\')))
        buffer.erase(0, 2);
    const size_t hash = buffer.find(Char('#'));
    if (hash != Text::npos && type != CLink::typeFormAction && !IsJavaScriptRoutingUrl(raw))
        buffer.resize(hash);
    RewriteQuery(buffer);
}
} // namespace

CResolvedAddress ResolveAddressText(const char* text, int type, const CResolveBase& base)
{
    while (*text == '\t' || *text == '\n' || *text == '\r' || *text == ' ')
        ++text;
    CResolvedAddress resolved;
    resolved.raw = text;
    resolved.scheme = CLink::schemeOther;
    const utfstring& raw = resolved.raw;

    if (raw.rfind("data:", 0) == 0)
    {
        resolved.scheme = CLink::schemeData;
        resolved.url = raw;
        return resolved;
    }
    if (IsPlainAscii(raw))
    {
        // Most addresses: the text is its own wide form, so it is trimmed
        // and resolved as UTF-8 without going through wide text.
        utfstring buffer = raw;
        TrimAddress(buffer, type, raw);
        ResolveAgainstBaseUrlUtf8(buffer, resolved.scheme, base);
        resolved.url = std::move(buffer);
        return resolved;
    }
    OsString buffer = Utf8ToOs(raw);
    TrimAddress(buffer, type, raw);
    ResolveAgainstBaseUrl(buffer, resolved.scheme, base);
    resolved.url = OsToUtf8(buffer);
    return resolved;
}

void CLink::InitFields(CPage* source, int type)
{
    m_position = 0;
    m_source = source;
    m_target = nullptr;
    m_type = static_cast<uint8_t>(type);
    m_dest = destNone;
    m_scheme = schemeOther;
    m_flags = flagExists;
    m_depth = source ? source->m_depth : 0;
    m_contextHash = 0;
}

void CLink::InitResolvedLink(CPage* source, const char* address, int type, const CResolvedAddress& resolved)
{
    InitFields(source, type);
    TakeAddress(resolved);
    ResolveDeferredAlias();
    Classify(address, type);
}

void CLink::InitLink(CPage* source, const char* address, int type, AliasCheck check)
{
    InitFields(source, type);
    switch (type)
    {
    case typeUnknown:
    {
        struct stat info;
        if (address[0] && stat(address, &info) == 0)
        {
            m_type = typeFile;
            InitFileAddress(address);
        }
        else
        {
            m_type = typeLink;
            ResolveAddress(address, check);
        }
        break;
    }
    case typeFile:
        InitFileAddress(address);
        break;
    case typeBlock:
        SetPooled(m_url, address);
        SetPooled(m_rawUrl, address);
        break;
    case typeUserPage:
        SetPooled(m_url, "");
        SetPooled(m_rawUrl, "");
        break;
    default:
        ResolveAddress(address, check);
        break;
    }
    Classify(address, type);
}

void CLink::Classify(const char* text, int givenType)
{
    // Only what the crawl makes pages for has a destination.
    if (!IsCrawled())
        return;

    if (givenType == typeRobotsTxt)
    {
        m_dest = destOnSite;
        return;
    }
    if (!m_source)
    {
        m_dest = destHome;
        return;
    }
    const bool route = IsJavaScriptRoutingUrl(text);
    if (text[0] == '#' && !route)
    {
        m_dest = destSamePage;
        return;
    }
    CSite* site = m_source->m_site;
    if (!site || !site->IsOnSite(*this))
    {
        m_dest = destOffSite;
        const CLink* home = site ? site->GetHomeLink() : nullptr;
        g_theLog.Log(kLogTrace, "CLink::InitLink %.255hs destOffSite site=%hs\n", text,
                     home ? home->Url().c_str() : "");
        return;
    }
    const CLink* home = site->GetHomeLink();
    if (home && home->m_dest == destOffSite)
    {
        m_dest = destOffSite;
        return;
    }
    if (m_source->m_link && IsSameUrl(*m_source->m_link) && !route)
        m_dest = destSamePage;
    else if (home && IsSameUrl(*home))
        m_dest = destHome;
    else
        m_dest = destOnSite;
}

void CLink::InitFileAddress(const char* text)
{
    m_flags &= static_cast<uint8_t>(~flagExists);
    char resolved[PATH_MAX];
    if (text[0] && realpath(text, resolved))
    {
        struct stat info;
        if (stat(resolved, &info) == 0)
            m_flags |= flagExists;
        const size_t length = strlen(text);
        const size_t resolvedLength = strlen(resolved);
        if (text[length - 1] == '/' && resolvedLength + 1 < sizeof resolved &&
            !(resolvedLength > 0 && resolved[resolvedLength - 1] == '/'))
        {
            resolved[resolvedLength] = '/';
            resolved[resolvedLength + 1] = 0;
        }
        const CUrlParser parsed = CUrlParser::FromPath(resolved);
        if (parsed.IsValid())
            SetPooled(m_url, parsed.m_href);
    }
    SetPooled(m_rawUrl, text);
    m_scheme = schemeFile;
}

void CLink::ResolveAddress(const char* text, AliasCheck check)
{
    // The source page's base is read under the web lock, as the page's
    // base link may change on the thread that parses it.
    TakeAddress(ResolveAddressText(text, m_type, CResolveBase::OfPage(m_source)));
    if (check == AliasCheck::Now)
        ResolveDeferredAlias();
}

void CLink::TakeAddress(const CResolvedAddress& resolved)
{
    SetPooled(m_url, resolved.url);
    SetPooled(m_rawUrl, resolved.raw);
    m_scheme = resolved.scheme;
}

bool CLink::ResolvesAhead(int type)
{
    return type != typeUnknown && type != typeFile && type != typeBlock && type != typeUserPage;
}

void CLink::ResolveDeferredAlias()
{
    if (g_theWeb.m_traverseMode != TraverseMode::Idle || g_theWeb.m_importInProgress)
        ResolveAlias();
}

void CLink::ResolveAlias()
{
    if (const CLink* known = g_theWeb.FindLink(*this))
    {
        AssignPooledString(m_url, known->m_url);
        AssignPooledString(m_aliasUrl, known->m_aliasUrl);
        return;
    }
    const utfstring url = Url();
    if (url.find('?') != utfstring::npos)
        return;

    bool onHomeSite = true;
    if (const CSite* home = g_theWeb.GetHomeSite())
    {
        onHomeSite = home->IsOnSite(*this);
        if (home->IsBlockedByRobots(*this))
            return;
    }
    if (g_theWeb.IsBlocked(*this) || m_scheme != schemeHttp || !onHomeSite || m_type == typeImage)
        return;

    const utfstring candidate = AliasCandidate(url);
    if (candidate.empty())
        return;

    CSite* site = m_source ? m_source->m_site : nullptr;
    const int32_t state = site ? site->m_aliasState.load() : 0;
    if (state == 2)
        return;
    if (state == 1)
    {
        SetPooled(m_aliasUrl, candidate);
        return;
    }

    g_theLog.Log(kLogTrace, "****resolving alias %hs and %hs\n", candidate.c_str(), url.c_str());
    g_theWeb.WaitBetweenPages(*this, 0);
    CPageHeaders candidateHeaders = g_aliasHeaderRequest(candidate);
    const CPageHeaders urlHeaders = g_aliasHeaderRequest(url);
    if (urlHeaders.GetStatus() >= 300 && urlHeaders.GetStatus() <= 399)
        candidateHeaders.SetStatus(200);

    // Two failures (both missing, both timed out) say nothing about the
    // pages: equal statuses and empty ETags there are no sign of one page.
    const auto answered = [](const CPageHeaders& headers)
    { return headers.GetStatus() >= 200 && headers.GetStatus() <= 399; };
    const bool sameEtag =
        url.find(kStandardsHost) != utfstring::npos || candidateHeaders.m_etag == urlHeaders.m_etag;
    const bool same = answered(candidateHeaders) && answered(urlHeaders) &&
                      candidateHeaders.GetStatus() == urlHeaders.GetStatus() &&
                      candidateHeaders.m_contentLength == urlHeaders.m_contentLength && sameEtag &&
                      (candidateHeaders.m_flags & CPageHeaders::kFlagIbmHttpServer) == 0;
    if (same)
    {
        SetPooled(m_aliasUrl, candidate);
        if (site)
            site->m_aliasState.store(1);
        g_theLog.Log(kLogTrace, "****resolved alias %hs and %hs\n", candidate.c_str(), url.c_str());
    }
    else
    {
        g_theLog.Log(kLogTrace, "didn't alias %hs status=%d,len=%ld and %hs status=%d,len=%ld\n",
                     candidate.c_str(), candidateHeaders.GetStatus(),
                     static_cast<long>(candidateHeaders.m_contentLength), url.c_str(), urlHeaders.GetStatus(),
                     static_cast<long>(urlHeaders.m_contentLength));
        if (site)
            site->m_aliasState.store(2);
    }
}
