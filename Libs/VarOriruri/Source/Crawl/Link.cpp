/*
 * Creates the crawl's links, answers questions about them, makes their index keys and stores them.
 * The address texts and the label are entries of the shared string pool, held from construction
 * until the destructor gives them back. The type, scheme and destination set on a link decide what
 * IsPage, IsResource and IsMapLink answer, while getters such as GetHost and GetPath parse the
 * resolved address anew at each call. IsSameUrl and IndexKey both follow a site's case rule, but
 * each finds that site in its own way. Read and Write share one field order, to which later
 * schemas only added at the end.
 */
#include "Crawl/Link.h"

#include "Crawl/LinkText.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/Text/AsciiCase.h"
#include "Foundation/Text/StringSearch.h"
#include "Foundation/Text/TextConversion.h"
#include "Platform/AppHost.h"
#include "WebAccess/Url/UrlParser.h"

#include <cstring>

namespace
{
CPersistentClass<CLink> s_linkClass;

// The length a text counts with in IsSameUrl: up to its first '#' under the
// fragment rule, less one final '/'.
size_t EffectiveLength(const utfstring& text, bool wholeText)
{
    size_t length = text.size();
    if (!wholeText)
    {
        const size_t hash = text.find('#');
        if (hash != utfstring::npos)
            length = hash;
    }
    if (length > 0 && text[length - 1] == '/')
        --length;
    return length;
}

bool SamePrefix(const utfstring& a, const utfstring& b, bool wholeText, bool ignoreCase)
{
    const size_t length = EffectiveLength(a, wholeText);
    // Unequal lengths end the comparison here, so memcmp below never reads past the shorter text.
    if (length != EffectiveLength(b, wholeText))
        return false;
    if (!ignoreCase)
        return memcmp(a.data(), b.data(), length) == 0;
    return EqualsIgnoringAsciiCase(std::string_view(a).substr(0, length),
                                   std::string_view(b).substr(0, length));
}

CUrlParser ParseUrl(const utfstring& url)
{
    return CUrlParser(url.c_str(), nullptr);
}
} // namespace

// All four fields point at the pool's empty entry from the start, so the text views can
// dereference them on a link that was never filled.
CLink::CLink()
    : m_url(SharedStringPool().Empty()), m_rawUrl(SharedStringPool().Empty()),
      m_aliasUrl(SharedStringPool().Empty()), m_label(SharedStringPool().Empty())
{
}

// These constructors delegate to the plain one, so the destructor gives the
// strings back when InitLink throws.
CLink::CLink(CPage* source, const char* address, int type) : CLink()
{
    InitLink(source, address ? address : "", type);
}

CLink::CLink(CPage* source, const char* address, int type, AliasCheck check) : CLink()
{
    InitLink(source, address ? address : "", type, check);
}

CLink::CLink(CPage* source, const char* address, int type, const CResolvedAddress& resolved) : CLink()
{
    InitResolvedLink(source, address ? address : "", type, resolved);
}

CLink::CLink(CPage* source, const wchar_t* address, int type) : CLink()
{
    InitLink(source, OsToUtf8(address ? address : L"").c_str(), type);
}

CLink::~CLink()
{
    // An exception leaving a destructor would end the program, so a failure to unindex is
    // swallowed and the strings are still released. Unindexing comes first, while the link still
    // has its addresses. It is skipped when the host is not initialised or is terminating.
    try
    {
        const int32_t state = AppGetState();
        if (state != kHostUninitialised && state != kHostTerminating)
            g_theWeb.UnindexLink(this);
    }
    catch (...)
    {
    }
    ReleaseStrings();
}

void CLink::ReleaseStrings()
{
    SharedPool& pool = SharedStringPool();
    for (PooledString* field : {&m_label, &m_aliasUrl, &m_rawUrl, &m_url})
    {
        // Each field goes back to the empty entry, so it does not keep pointing at an entry this
        // link has given up.
        pool.Release(*field);
        *field = pool.Empty();
    }
}

void CLink::SetPooled(PooledString& field, std::string_view text)
{
    SharedStringPool().Assign(field, text.data(), static_cast<ptrdiff_t>(text.size()));
}

// The copy starts from the empty link and is not classified again: destination and scheme are
// taken over even if the new type would have led to others. Its index generation stays 0, as the
// copy itself has not been put in the index.
std::unique_ptr<CLink> CLink::CopyWithKind(const CLink& other, int type)
{
    auto link = std::make_unique<CLink>();
    link->m_source = other.m_source;
    link->m_target = other.m_target;
    link->m_position = other.m_position;
    link->m_depth = other.m_depth;
    link->m_type = static_cast<uint8_t>(type);
    link->m_dest = other.m_dest;
    link->m_scheme = other.m_scheme;
    link->m_flags = other.m_flags;
    link->m_contextHash = other.m_contextHash;
    AssignPooledString(link->m_url, other.m_url);
    AssignPooledString(link->m_rawUrl, other.m_rawUrl);
    AssignPooledString(link->m_aliasUrl, other.m_aliasUrl);
    return link;
}

bool CLink::IsPage() const
{
    switch (m_type)
    {
    case typeUserPage:
    case typePage:
    case typeLinkElement:
    case typeRobotsTxt:
    case typeFormAction:
    case typeCanonical:
    case typeSrcDoc:
        return true;
    // Links and frames can carry any address, so the scheme decides: a typeLink to a mailto
    // address is no page. The types above count as pages whatever their scheme.
    case typeLink:
    case typeFrame:
        return IsPageScheme(m_scheme);
    default:
        return false;
    }
}

bool CLink::IsResource() const
{
    switch (m_type)
    {
    case typeImage:
    case typeSpecial:
    case typeStyleSheet:
        return IsPageScheme(m_scheme);
    default:
        return false;
    }
}

bool CLink::IsMapLink() const
{
    // When all sites are crawled, every page link belongs in the map, link elements and blocked or
    // excluded addresses included.
    if (g_theWeb.m_scope == CrawlScope::AllSites)
        return IsPage();
    if (m_type == typeLinkElement || !IsPage())
        return false;
    return m_dest != destBlockedBySite && m_dest != destExcluded;
}

bool CLink::IsSameUrl(const CLink& other) const
{
    if (m_scheme != other.m_scheme)
        return false;
    // For form actions and script-routed addresses the part after '#' counts, so "/#/a" and "/#/b"
    // differ; otherwise both are cut at the '#' and match.
    const bool whole =
        m_type == typeFormAction || IsJavaScriptRoutingUrl(Url()) || IsJavaScriptRoutingUrl(other.Url());
    const bool ignoreCase = !m_source || !m_source->m_site || m_source->m_site->m_ignoreCase;
    if (SamePrefix(other.Url(), Url(), whole, ignoreCase))
        return true;
    // An empty alias means there is none; it is left out so that it cannot match another empty
    // text.
    if (!AliasUrl().empty() && SamePrefix(other.Url(), AliasUrl(), whole, ignoreCase))
        return true;
    if (!other.AliasUrl().empty())
    {
        if (SamePrefix(other.AliasUrl(), Url(), whole, ignoreCase))
            return true;
        if (SamePrefix(other.AliasUrl(), AliasUrl(), whole, ignoreCase))
            return true;
    }
    return !RawUrl().empty() && SamePrefix(other.Url(), RawUrl(), whole, ignoreCase);
}

// The source page's site decides first, then the home site if the address lies on it. With
// neither, case is ignored.
bool CLink::IgnoresCase() const
{
    if (m_source && m_source->m_site)
        return m_source->m_site->m_ignoreCase;
    if (const CSite* home = g_theWeb.GetHomeSite(); home && home->IsOnSite(*this))
        return home->m_ignoreCase;
    return true;
}

utfstring CLink::GetIndexKey(std::string_view address) const
{
    utfstring made;
    // The key may be a view into the local text, so it is copied before that text goes.
    return utfstring(IndexKey(address, made));
}

std::string_view CLink::IndexKey(std::string_view address, utfstring& made) const
{
    // Lowering the case changes none of the bytes that call for a parse.
    bool needsParse = false;
    bool hasUpper = false;
    for (const char c : address)
    {
        if (c == ' ' || c == '%' || static_cast<unsigned char>(c) > 0x80)
        {
            needsParse = true;
            // Stopping early may miss a capital further on, which does no harm: a text to be
            // parsed is copied and folded below whatever hasUpper says.
            break;
        }
        hasUpper = hasUpper || (c >= 'A' && c <= 'Z');
    }
    const bool foldCase = IgnoresCase();
    if (!needsParse && !(foldCase && hasUpper))
        return address;
    made = foldCase ? ToLowerAscii(address) : utfstring(address);
    if (needsParse)
    {
        const CUrlParser parsed = ParseUrl(made);
        // If the parse fails, the key stays the text as folded, so an invalid address still has a
        // key.
        if (parsed.IsValid())
            made = parsed.m_href;
    }
    return made;
}

void CLink::ResolveTarget()
{
    // A target already set is kept, and a link the crawl would not fetch is not looked up.
    if (!m_target && IsCrawled())
        m_target = g_theWeb.FindPage(*this);
}

utfstring CLink::GetServerUrl() const
{
    const CUrlParser parsed = ParseUrl(Url());
    if (!parsed.IsValid())
        return {};
    return parsed.m_scheme + "://" + parsed.GetHost();
}

utfstring CLink::GetHost() const
{
    const CUrlParser parsed = ParseUrl(Url());
    if (!parsed.IsValid())
        return {};
    return parsed.HostText();
}

utfstring CLink::GetPath() const
{
    const CUrlParser parsed = ParseUrl(Url());
    if (!parsed.IsValid())
        return {};
    return parsed.GetPathname();
}

utfstring CLink::GetLocalPath() const
{
    if (m_scheme != schemeFile)
        return {};
    return FileUrlToPath(Url().c_str());
}

utfstring CLink::GetFileName() const
{
    const utfstring path = GetPath();
    const size_t slash = path.rfind('/');
    // "/a/b.htm" gives "b.htm", and a path that ends in '/' gives an empty name.
    return slash == utfstring::npos ? path : path.substr(slash + 1);
}

utfstring CLink::GetExtension() const
{
    const utfstring path = GetPath();
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot before the last '/' belongs to a folder: "/v1.2/index" has no extension, while
    // "/a.tar.gz" gives "gz", without the dot.
    if (dot == utfstring::npos || (slash != utfstring::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

// Each schema added fields at the end, so an older record stops at its return and the later fields
// keep the values they had. A new field has to go last, here and in Write, with a higher kSchema.
void CLink::Read(CObjIStream& in)
{
    const uint16_t schema = in.GetStoredSchema(this);
    in.ReadObject(); // always none
    m_source = in.ReadObjectOf<CPage>();
    m_target = in.ReadObjectOf<CPage>();
    m_type = static_cast<uint8_t>(in.ReadShort());
    m_dest = static_cast<uint8_t>(in.ReadShort());
    m_scheme = static_cast<uint8_t>(in.ReadShort());
    m_depth = in.ReadInt();
    // This assigns the whole flag byte, so it must run before flagIgnored is added below.
    m_flags = in.ReadByte() ? flagExists : 0;
    SetPooled(m_url, in.ReadStringUtf8());
    SetPooled(m_rawUrl, in.ReadStringUtf8());
    in.ReadByte(); // always '/'
    if (schema < 2)
        return;
    if (in.ReadByte())
        m_flags |= flagIgnored;
    if (schema < 3)
        return;
    SetPooled(m_aliasUrl, in.ReadStringUtf8());
    if (schema < 4)
        return;
    m_position = static_cast<uint64_t>(in.ReadInt64());
    if (schema < 5)
        return;
    SetPooled(m_label, in.ReadStringUtf8());
    m_contextHash = static_cast<uint32_t>(in.ReadInt());
}

void CLink::Write(CObjOStream& out)
{
    // This null object and the '/' further down carry nothing, but Read consumes both, so leaving
    // one out would shift every field after it.
    out.WriteObject(nullptr);
    out.WriteObject(m_source);
    out.WriteObject(m_target);
    out.WriteShort(m_type);
    out.WriteShort(m_dest);
    out.WriteShort(m_scheme);
    out.WriteInt(m_depth);
    out.WriteByte(HasFlag(flagExists) ? 1 : 0);
    out.WriteStringUtf8(Url());
    out.WriteStringUtf8(RawUrl());
    out.WriteByte('/');
    out.WriteByte(HasFlag(flagIgnored) ? 1 : 0);
    out.WriteStringUtf8(AliasUrl());
    out.WriteInt64(static_cast<int64_t>(m_position));
    out.WriteStringUtf8(Label());
    out.WriteInt(static_cast<int32_t>(m_contextHash));
}
