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
    return table.Byte(static_cast<unsigned char>(c));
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

// What a character of a plain host is: a letter, digit, "-", "." or "_" has
// a kind (what the host parser does with it), any other none.
enum : uint8_t
{
    kHostKeeps = 1,   // a lower-case letter, "-", "." or "_"
    kHostLowers = 2,  // an upper-case letter
    kHostIsDigit = 4, // a digit: the host may end in a number
};

struct CHostCharacters
{
    uint8_t kind[256] = {};
    constexpr CHostCharacters()
    {
        for (int c = 'a'; c <= 'z'; ++c)
            kind[c] = kHostKeeps;
        for (int c = 'A'; c <= 'Z'; ++c)
            kind[c] = kHostLowers;
        for (int c = '0'; c <= '9'; ++c)
            kind[c] = kHostIsDigit;
        kind['-'] = kind['.'] = kind['_'] = kHostKeeps;
    }
};

constexpr CHostCharacters kHostCharacters;

// The host parser for a special scheme (https://url.spec.whatwg.org/#concept-host-parser)
// on the run of ASCII letters, digits, "-", "." and "_" from at: the domain
// is the run lowered. Returns where the run ends, or kDeclined when it is
// empty or a number-like host other than a plain dotted quad; asWritten
// tells whether the run had nothing to lower.
size_t ParsePlainHost(std::string_view input, size_t at, utfstring& host, uint8_t& kind, bool& asWritten)
{
    size_t end = at;
    uint8_t seen = 0;
    while (end < input.size())
    {
        const uint8_t character = kHostCharacters.kind[static_cast<unsigned char>(input[end])];
        if (character == 0)
            break;
        seen |= character;
        ++end;
    }
    if (end == at)
        return kDeclined;
    host.assign(input.substr(at, end - at));
    asWritten = (seen & kHostLowers) == 0;
    if (!asWritten)
        LowerAsciiInPlace(host);
    kind = 0;
    // A host that ends in a number has a digit.
    if ((seen & kHostIsDigit) != 0 && EndsInANumber(host))
    {
        if (!IsPlainDottedQuad(host))
            return kDeclined;
        kind = CUrlParser::kHostIPv4;
    }
    return end;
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
    size_t i = 0;
    for (;;)
    {
        while (i < text.size() && IsPlain(kPlainInPath, text[i]))
            ++i;
        if (i < text.size() && text[i] == '%')
        {
            if (!IsEscapeAt(text, i))
                return kDeclined;
            i += 3;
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
        start = ++i;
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

// The path, query and fragment stored, then the path text and the href that
// the end of a parse writes (each serialised from the record unless given).
void Finish(CUrlParser& record, std::vector<utfstring> path, utfstring query, utfstring fragment,
            bool excludeFragment, utfstring pathText = {}, std::string_view href = {})
{
    record.m_path = std::move(path);
    record.m_query = std::move(query);
    record.m_fragment = std::move(fragment);
    record.m_pathText = pathText.empty() ? record.GetPathname() : std::move(pathText);
    if (href.empty())
        record.m_href = record.Serialize(excludeFragment ? 3u : unsigned{CUrlParser::kSerializeHref});
    else
        record.m_href.assign(href);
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
    // The host, then ":" and the port, up to the "/", "?" or "#" that ends the authority.
    utfstring host;
    uint8_t hostKind = 0;
    bool hostAsWritten = true;
    const size_t hostEnd = ParsePlainHost(input, at, host, hostKind, hostAsWritten);
    if (hostEnd == kDeclined)
        return false;
    size_t authorityEnd = hostEnd;
    utfstring port;
    std::string_view portText;
    if (authorityEnd < input.size() && input[authorityEnd] == ':')
    {
        ++authorityEnd;
        while (authorityEnd < input.size() && IsAsciiDigit(static_cast<unsigned char>(input[authorityEnd])))
            ++authorityEnd;
        portText = input.substr(hostEnd + 1, authorityEnd - hostEnd - 1);
        if (!ParsePlainPort(portText, scheme, port))
            return false;
    }
    if (authorityEnd < input.size() && input[authorityEnd] != '/' && input[authorityEnd] != '?' &&
        input[authorityEnd] != '#')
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

    // Segments taken as they stand serialise to the text they came from. So
    // does the whole address when its scheme and host are lowered already,
    // a port is kept as written, a "/" opens the path and no "?" or "#"
    // stands without a query or fragment after it: the href is then the
    // input (up to its fragment when that is left out).
    utfstring pathText;
    std::string_view href;
    if (asWritten)
    {
        const bool slashOpensPath = pathStart > authorityEnd;
        if (slashOpensPath)
            pathText.assign(input.substr(authorityEnd, pathEnd + 1));
        else
            pathText.append("/").append(rest.substr(0, pathEnd));
        const size_t fragmentStart = pathStart + pathEnd + query.size();
        const bool partsAsWritten = fragmentStart + fragment.size() == input.size();
        if (slashOpensPath && partsAsWritten && port == portText && hostAsWritten &&
            input.substr(0, schemeLength) == scheme)
            href = excludeFragment ? input.substr(0, fragmentStart) : input;
    }
    record.m_scheme = std::move(scheme);
    record.m_host = std::move(host);
    record.m_hostKind = hostKind;
    record.m_port = std::move(port);
    Finish(record, std::move(path), std::move(query), std::move(fragment), excludeFragment,
           std::move(pathText), href);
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
