// The basic URL parser's common case in one pass over the bytes. Nearly every
// link of a crawl is an ASCII http(s) address or a link relative to one in
// which every character stands as it is: for those, the states that the
// state machine would walk one code point at a time reduce to splitting the
// text at its delimiters. Whatever needs more (credentials, a number-like
// host that is not a plain dotted quad, escapes to write, a backslash, white
// space, anything that earns a validation message) is left to the state
// machine, so the two give one record.
#include "Foundation/Text/AsciiCase.h"
#include "WebAccess/Url/PercentEncoding.h"
#include "WebAccess/Url/UrlHost.h"
#include "WebAccess/Url/UrlParseState.h"

#include <vector>

namespace
{

constexpr size_t kDeclined = std::string_view::npos;

bool IsPlain(const CPlainTable& table, char c)
{
    return table(static_cast<unsigned char>(c));
}

// "%" and two hex digits: the parser keeps it as it is, without a message.
bool IsEscapeAt(std::string_view text, size_t at)
{
    return at + 2 < text.size() && text[at] == '%' &&
           IsAsciiHexDigit(static_cast<unsigned char>(text[at + 1])) &&
           IsAsciiHexDigit(static_cast<unsigned char>(text[at + 2]));
}

bool IsSchemeCharacter(char c)
{
    return IsAsciiAlpha(static_cast<unsigned char>(c)) || IsAsciiDigit(static_cast<unsigned char>(c)) ||
           c == '+' || c == '-' || c == '.';
}

// The scheme state (https://url.spec.whatwg.org/#scheme-state): the length
// of the scheme before the ":" that ends it, or 0 when the text has none
// (the no scheme state follows).
size_t SchemeLength(std::string_view text)
{
    if (text.empty() || !IsAsciiAlpha(static_cast<unsigned char>(text[0])))
        return 0;
    size_t i = 1;
    while (i < text.size() && IsSchemeCharacter(text[i]))
        ++i;
    return i < text.size() && text[i] == ':' ? i : 0;
}

// A dotted quad in the IPv4 serializer's own form: four decimal parts of
// 0-255 without leading zeros. Other number-like hosts go to the IPv4 parser.
bool IsPlainDottedQuad(std::string_view host)
{
    int parts = 0;
    size_t i = 0;
    while (i <= host.size())
    {
        const size_t start = i;
        unsigned value = 0;
        while (i < host.size() && IsAsciiDigit(static_cast<unsigned char>(host[i])) && i - start < 3)
            value = value * 10 + static_cast<unsigned>(host[i++] - '0');
        const size_t length = i - start;
        if (length == 0 || value > 255 || (length > 1 && host[start] == '0'))
            return false;
        ++parts;
        if (i == host.size())
            break;
        if (host[i] != '.')
            return false;
        ++i;
    }
    return parts == 4;
}

// The host parser for a special scheme (https://url.spec.whatwg.org/#concept-host-parser)
// on a host of ASCII letters, digits, "-", "." and "_": the domain is the
// host lowered. False for any other host.
bool ParsePlainHost(std::string_view text, utfstring& host, uint8_t& kind)
{
    if (text.empty())
        return false;
    host.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!IsAsciiAlpha(c) && !IsAsciiDigit(c) && c != '-' && c != '.' && c != '_')
            return false;
        host[i] = LowerAscii(text[i]);
    }
    kind = 0;
    if (EndsInANumber(host))
    {
        if (!IsPlainDottedQuad(host))
            return false;
        kind = CUrlParser::kHostIPv4;
    }
    return true;
}

// The port state (https://url.spec.whatwg.org/#port-state) on one to five
// digits below 65536; the default port of the scheme is no port.
bool ParsePlainPort(std::string_view digits, std::string_view scheme, utfstring& port)
{
    if (digits.empty() || digits.size() > 5)
        return false;
    unsigned value = 0;
    for (const char c : digits)
    {
        if (!IsAsciiDigit(static_cast<unsigned char>(c)))
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 65535)
        return false;
    if (static_cast<int>(value) != DefaultPort(scheme))
        port = std::to_string(value);
    return true;
}

// The path state (https://url.spec.whatwg.org/#path-state) of a special
// scheme other than file, from the path's first character up to "?", "#"
// or the end: each segment is pushed, "." and ".." (in any escaped form)
// work as the state works them. Returns where the path ends, or kDeclined
// for a character that the state would escape or report; asWritten tells
// whether every segment was pushed as it stands (no dot segments).
size_t ParsePlainPath(std::string_view text, std::vector<utfstring>& path, bool& asWritten)
{
    asWritten = true;
    size_t start = 0;
    for (size_t i = 0;; ++i)
    {
        if (i < text.size() && IsPlain(kPlainInPath, text[i]))
            continue;
        if (i < text.size() && text[i] == '%')
        {
            if (!IsEscapeAt(text, i))
                return kDeclined;
            i += 2;
            continue;
        }
        const bool end = i == text.size() || text[i] == '?' || text[i] == '#';
        if (!end && text[i] != '/')
            return kDeclined;
        const std::string_view segment = text.substr(start, i - start);
        const bool mayBeDots = !segment.empty() && (segment[0] == '.' || segment[0] == '%');
        if (mayBeDots && IsDoubleDotSegment(segment))
        {
            asWritten = false;
            // Shorten the path, then keep a trailing slash.
            if (!path.empty())
                path.pop_back();
            if (end)
                path.emplace_back();
        }
        else if (mayBeDots && IsSingleDotSegment(segment))
        {
            asWritten = false;
            if (end)
                path.emplace_back();
        }
        else
        {
            path.emplace_back(segment);
        }
        if (end)
            return i;
        start = i + 1;
    }
}

// The query state (https://url.spec.whatwg.org/#query-state) or the fragment
// state (https://url.spec.whatwg.org/#fragment-state) from the "?" or "#" at
// from, up to a "#" (for the query) or the end: the part with its "?" or
// "#", or none when nothing follows it. Returns where the part ends, or
// kDeclined.
size_t ParsePlainPart(std::string_view text, size_t from, const CPlainTable& table, bool endsAtHash,
                      utfstring& part)
{
    size_t i = from + 1;
    while (i < text.size() && !(endsAtHash && text[i] == '#'))
    {
        if (IsPlain(table, text[i]))
            ++i;
        else if (IsEscapeAt(text, i))
            i += 3;
        else
            return kDeclined;
    }
    if (i > from + 1)
        part.assign(text.substr(from, i - from));
    return i;
}

// The query and fragment from the "?" or "#" at from (or the end).
bool ParsePlainQueryAndFragment(std::string_view text, size_t from, utfstring& query, utfstring& fragment)
{
    if (from < text.size() && text[from] == '?')
    {
        from = ParsePlainPart(text, from, kPlainInQuery, true, query);
        if (from == kDeclined)
            return false;
    }
    if (from < text.size())
        return ParsePlainPart(text, from, kPlainInFragment, false, fragment) != kDeclined;
    return true;
}

// The path, query and fragment stored, then the path text (serialised from
// the segments unless given) and the href that the end of a parse writes.
void Finish(CUrlParser& record, std::vector<utfstring> path, utfstring query, utfstring fragment,
            bool excludeFragment, utfstring pathText = {})
{
    record.m_path = std::move(path);
    record.m_query = std::move(query);
    record.m_fragment = std::move(fragment);
    record.m_pathText = pathText.empty() ? record.GetPathname() : std::move(pathText);
    record.m_href = record.Serialize(excludeFragment ? 3u : unsigned{CUrlParser::kSerializeHref});
}

// The parse of an absolute address: the special authority slashes state,
// the authority, host and port states, then the path start state.
bool ParsePlainAbsolute(std::string_view input, size_t schemeLength, CUrlParser& record, bool excludeFragment)
{
    utfstring scheme = ToLowerAscii(input.substr(0, schemeLength));
    if (!IsSpecialScheme(scheme) || scheme == "file")
        return false;
    // "//" and the host, not another slash (the ignore slashes state reports it).
    size_t at = schemeLength + 1;
    if (input.substr(at, 2) != "//" || input.substr(at + 2, 1) == "/")
        return false;
    at += 2;
    size_t authorityEnd = at;
    while (authorityEnd < input.size() && input[authorityEnd] != '/' && input[authorityEnd] != '?' &&
           input[authorityEnd] != '#')
        ++authorityEnd;
    const std::string_view authority = input.substr(at, authorityEnd - at);
    const size_t colon = authority.find(':');
    utfstring host;
    uint8_t hostKind = 0;
    utfstring port;
    if (!ParsePlainHost(authority.substr(0, colon), host, hostKind))
        return false;
    if (colon != std::string_view::npos && !ParsePlainPort(authority.substr(colon + 1), scheme, port))
        return false;

    // The path start state of a special URL: a "/" opens the path; anything
    // else is its first character.
    std::vector<utfstring> path;
    const size_t pathStart =
        authorityEnd < input.size() && input[authorityEnd] == '/' ? authorityEnd + 1 : authorityEnd;
    const std::string_view rest = input.substr(pathStart);
    path.reserve(4);
    bool asWritten = true;
    const size_t pathEnd = ParsePlainPath(rest, path, asWritten);
    utfstring query;
    utfstring fragment;
    if (pathEnd == kDeclined || !ParsePlainQueryAndFragment(rest, pathEnd, query, fragment))
        return false;

    record.m_scheme = std::move(scheme);
    record.m_host = std::move(host);
    record.m_hostKind = hostKind;
    record.m_port = std::move(port);
    // Segments taken as they stand serialise to the text they came from.
    utfstring pathText;
    if (asWritten)
        pathText.append("/").append(rest.substr(0, pathEnd));
    Finish(record, std::move(path), std::move(query), std::move(fragment), excludeFragment,
           std::move(pathText));
    return true;
}

// The parse of a link without a scheme against a base of a special scheme
// other than file: the no scheme, relative and relative slash states, then
// the path, query and fragment states.
bool ParsePlainRelative(std::string_view input, const CUrlParser& base, CUrlParser& record,
                        bool excludeFragment)
{
    if (input.empty() || !base.IsValid() || base.m_opaquePath || !base.m_host || base.m_scheme == "file" ||
        !IsSpecialScheme(base.m_scheme))
        return false;
    std::vector<utfstring> path;
    utfstring query;
    utfstring fragment;
    if (input[0] == '#')
    {
        // Everything but the fragment is the base's.
        if (!ParsePlainQueryAndFragment(input, 0, query, fragment))
            return false;
        path = base.m_path;
        query = base.m_query;
    }
    else if (input[0] == '?')
    {
        if (!ParsePlainQueryAndFragment(input, 0, query, fragment))
            return false;
        path = base.m_path;
    }
    else
    {
        // A path from the root, or the base's path without its last segment
        // followed by the link's; "//" opens an authority, left to the parser.
        const bool fromRoot = input[0] == '/';
        if (fromRoot && input.size() > 1 && input[1] == '/')
            return false;
        const std::string_view text = fromRoot ? input.substr(1) : input;
        path.reserve((fromRoot ? 0 : base.m_path.size()) + 2);
        if (!fromRoot && !base.m_path.empty())
            path.assign(base.m_path.begin(), base.m_path.end() - 1);
        bool asWritten = true;
        const size_t pathEnd = ParsePlainPath(text, path, asWritten);
        if (pathEnd == kDeclined || !ParsePlainQueryAndFragment(text, pathEnd, query, fragment))
            return false;
    }

    record.m_scheme = base.m_scheme;
    record.m_username = base.m_username;
    record.m_password = base.m_password;
    record.m_host = base.m_host;
    record.m_port = base.m_port;
    Finish(record, std::move(path), std::move(query), std::move(fragment), excludeFragment);
    return true;
}

} // namespace

bool ParsePlainUrl(std::string_view input, CUrlParser& record, const CUrlParser* base, bool excludeFragment)
{
    if (const size_t schemeLength = SchemeLength(input))
        return ParsePlainAbsolute(input, schemeLength, record, excludeFragment);
    return base && ParsePlainRelative(input, *base, record, excludeFragment);
}
