// The URL parser's state handlers. Each works as the WHATWG URL Standard's
// state of the same name; a handler returns 0, or the failure code that
// ends the parse.
#include "WebAccess/Url/PercentEncoding.h"
#include "WebAccess/Url/UrlHost.h"
#include "WebAccess/Url/UrlParseState.h"

#include <algorithm>

namespace
{

// The scheme buffer holds only ASCII.
utfstring AsciiText(std::u32string_view text)
{
    return utfstring(text.begin(), text.end());
}

bool IsWindowsDriveLetter(std::u32string_view s)
{
    return s.size() == 2 && IsAsciiAlpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

// Appends the run of plain characters that starts at the pointer and leaves
// the pointer on its last character.
template <typename Table>
inline void CopyPlainRun(const Table& table, const char32_t* begin, ptrdiff_t& pointer, utfstring& out)
{
    const char32_t* first = begin + pointer;
    const char32_t* p = first + 1;
    while (table(*p))
        ++p;
    const size_t old = out.size();
    out.resize(old + static_cast<size_t>(p - first));
    char* o = out.data() + old;
    for (const char32_t* q = first; q < p; ++q)
        *o++ = static_cast<char>(*q);
    pointer = p - begin - 1;
}

} // namespace

// One turn of the basic URL parser's main loop (https://url.spec.whatwg.org/#concept-basic-url-parser,
// step 10): the state machine on the code point at the pointer.
uint32_t CUrlParseState::Step(char32_t c)
{
    switch (m_state)
    {
    case kSchemeStart:
        return SchemeStart(c);
    case kScheme:
        return Scheme(c);
    case kNoScheme:
        return NoScheme(c);
    case kSpecialRelativeOrAuthority:
        return SpecialRelativeOrAuthority(c);
    case kPathOrAuthority:
        return PathOrAuthority(c);
    case kRelative:
        return Relative(c);
    case kRelativeSlash:
        return RelativeSlash(c);
    case kSpecialAuthoritySlashes:
        return SpecialAuthoritySlashes(c);
    case kSpecialAuthorityIgnoreSlashes:
        return SpecialAuthorityIgnoreSlashes(c);
    case kAuthority:
        return Authority(c);
    case kHost:
    case kHostname:
        return Host(c);
    case kPort:
        return Port(c);
    case kFile:
        return File(c);
    case kFileSlash:
        return FileSlash(c);
    case kFileHost:
        return FileHost(c);
    case kPathStart:
        return PathStart(c);
    case kPath:
        return Path(c);
    case kOpaquePath:
        return OpaquePath(c);
    case kQuery:
        return Query(c);
    case kFragment:
        return Fragment(c);
    default:
        m_state = kEnd;
        return 0;
    }
}

void CUrlParseState::SetScheme(std::u32string_view scheme)
{
    m_url.m_scheme = AsciiText(scheme);
    m_special = IsSpecialScheme(m_url.m_scheme);
}

bool CUrlParseState::StartsWithWindowsDriveLetter(ptrdiff_t at) const
{
    if (at < 0 || static_cast<size_t>(at) + 2 > m_length)
        return false;
    if (!IsAsciiAlpha(m_input[at]) || (m_input[at + 1] != ':' && m_input[at + 1] != '|'))
        return false;
    if (static_cast<size_t>(at) + 2 == m_length)
        return true;
    const char32_t third = m_input[at + 2];
    return third == '/' || third == '\\' || third == '?' || third == '#';
}

// Shorten a URL's path (https://url.spec.whatwg.org/#shorten-a-urls-path).
void CUrlParseState::ShortenPath()
{
    auto& path = m_url.m_path;
    if (m_url.m_scheme == "file" && path.size() == 1 && IsWindowsDriveLetter(path[0]))
        return;
    if (!path.empty())
        path.pop_back();
}

void CUrlParseState::CopyAuthorityFromBase()
{
    m_url.m_username = m_base->m_username;
    m_url.m_password = m_base->m_password;
    m_url.m_host = m_base->m_host;
    m_url.m_port = m_base->m_port;
}

void CUrlParseState::CheckCodePoint(char32_t c, const char* badChar, const char* badEscape)
{
    if (c == '%')
    {
        if (!IsAsciiHexDigit(m_input[m_pointer + 1]) || !IsAsciiHexDigit(m_input[m_pointer + 2]))
            ValidationError(badEscape, At());
    }
    else if (!IsUrlCodePoint(c))
    {
        ValidationError(badChar, At());
    }
}

// Host parsing of the buffer (https://url.spec.whatwg.org/#concept-host-parser) and the host
// state's storing of the result.
uint32_t CUrlParseState::ParseAndStoreHost(bool notSpecial)
{
    utfstring host;
    const uint32_t code = ParseHost(*this, m_buffer, host, notSpecial);
    if (code != 0)
    {
        // A decoded domain that is not UTF-8 ends the parse without a message.
        if (code != CUrlParser::kInvalidUtf8)
            ValidationError("Invalid hostname %.50ls", m_buffer);
        return Fail(code);
    }
    m_url.m_host = std::move(host);
    return 0;
}

// The scheme start state of the basic URL parser (https://url.spec.whatwg.org/#scheme-start-state).
// Steps: 1 (ASCII alpha), 2 (no state override), 3 (failure).
uint32_t CUrlParseState::SchemeStart(char32_t c)
{
    if (IsAsciiAlpha(c))
    {
        m_buffer.push_back(LowerAsciiCodePoint(c));
        m_state = kScheme;
    }
    else if (!m_override)
    {
        m_state = kNoScheme;
        --m_pointer;
    }
    else
    {
        ValidationError("Unexpected char %.50ls in URL", At());
        return Fail(CUrlParser::kInvalidChar);
    }
    return 0;
}

// The scheme state of the basic URL parser (https://url.spec.whatwg.org/#scheme-state).
// Steps: 1 (scheme code points), 2 (":", with 2.1 the override checks), 3
// (no state override: start over in the no scheme state), 4 (failure).
// Departure: a run of scheme code points is taken at once (same result).
uint32_t CUrlParseState::Scheme(char32_t c)
{
    if (IsAsciiAlpha(c) || IsAsciiDigit(c) || c == '+' || c == '-' || c == '.')
    {
        const char32_t* first = At();
        const char32_t* p = first + 1;
        while (IsAsciiAlpha(*p) || IsAsciiDigit(*p) || *p == '+' || *p == '-' || *p == '.')
            ++p;
        const size_t old = m_buffer.size();
        m_buffer.resize(old + static_cast<size_t>(p - first));
        std::transform(first, p, m_buffer.begin() + static_cast<ptrdiff_t>(old), LowerAsciiCodePoint);
        m_pointer = p - m_input.data() - 1;
        return 0;
    }
    if (c == ':')
    {
        if (m_override)
        {
            const utfstring candidate = AsciiText(m_buffer);
            const bool candidateSpecial = IsSpecialScheme(candidate);
            const bool hasCredentials = !m_url.m_username.empty() || !m_url.m_password.empty();
            if (m_special != candidateSpecial ||
                ((hasCredentials || !m_url.m_port.empty()) && candidate == "file") ||
                (m_url.m_scheme == "file" && m_url.m_host && m_url.m_host->empty()))
            {
                m_state = kEnd;
                return 0;
            }
        }
        SetScheme(m_buffer);
        if (m_override)
        {
            const int defaultPort = DefaultPort(m_url.m_scheme);
            if (defaultPort >= 0 && m_url.m_port == std::to_string(defaultPort))
                m_url.m_port.clear();
            m_state = kEnd;
            return 0;
        }
        m_buffer.clear();
        if (m_url.m_scheme == "file")
        {
            if (m_input[m_pointer + 1] != '/' || m_input[m_pointer + 2] != '/')
                ValidationError("Expected // at %.50ls in URL", Remaining());
            m_state = kFile;
        }
        else if (m_special && m_base && m_base->m_scheme == m_url.m_scheme)
        {
            m_state = kSpecialRelativeOrAuthority;
        }
        else if (m_special)
        {
            m_state = kSpecialAuthoritySlashes;
        }
        else if (RemainingStartsWith('/'))
        {
            m_state = kPathOrAuthority;
            ++m_pointer;
        }
        else
        {
            m_url.m_pathText.clear();
            m_url.m_opaquePath = true;
            m_state = kOpaquePath;
        }
        return 0;
    }
    if (!m_override)
    {
        m_buffer.clear();
        m_state = kNoScheme;
        m_restart = true;
        return 0;
    }
    ValidationError("Unexpected char %.50ls in URL", At());
    return Fail(CUrlParser::kInvalidChar);
}

// The no scheme state of the basic URL parser (https://url.spec.whatwg.org/#no-scheme-state).
uint32_t CUrlParseState::NoScheme(char32_t c)
{
    if (!m_base || (m_base->m_opaquePath && c != '#'))
    {
        ValidationError("No scheme and no relative base URL");
        return Fail(CUrlParser::kNoScheme);
    }
    if (m_base->m_opaquePath && c == '#')
    {
        m_url.m_scheme = m_base->m_scheme;
        m_special = IsSpecialScheme(m_url.m_scheme);
        m_url.m_path = m_base->m_path;
        m_url.m_opaquePath = m_base->m_opaquePath;
        m_url.m_pathText = m_base->m_pathText;
        m_url.m_query = m_base->m_query;
        m_url.m_fragment = "#";
        m_state = kFragment;
    }
    else
    {
        m_state = m_base->m_scheme == "file" ? kFile : kRelative;
        --m_pointer;
    }
    return 0;
}

// The special relative or authority state of the basic URL parser
// (https://url.spec.whatwg.org/#special-relative-or-authority-state).
uint32_t CUrlParseState::SpecialRelativeOrAuthority(char32_t c)
{
    if (c == '/' && RemainingStartsWith('/'))
    {
        m_state = kSpecialAuthorityIgnoreSlashes;
        ++m_pointer;
    }
    else
    {
        ValidationError("Expected //");
        m_state = kRelative;
        --m_pointer;
    }
    return 0;
}

// The path or authority state of the basic URL parser (https://url.spec.whatwg.org/#path-or-authority-state).
uint32_t CUrlParseState::PathOrAuthority(char32_t c)
{
    if (c == '/')
    {
        m_state = kAuthority;
    }
    else
    {
        m_state = kPath;
        --m_pointer;
    }
    return 0;
}

// The relative state of the basic URL parser (https://url.spec.whatwg.org/#relative-state).
uint32_t CUrlParseState::Relative(char32_t c)
{
    m_url.m_scheme = m_base->m_scheme;
    m_special = IsSpecialScheme(m_url.m_scheme);
    if (c == '/')
    {
        m_state = kRelativeSlash;
    }
    else if (m_special && c == '\\')
    {
        ValidationError("Expected /, but got \\");
        m_state = kRelativeSlash;
    }
    else
    {
        // The base's path is never opaque here (the no scheme state fails
        // then), so the path text is the segments' and is written when the
        // parse finishes; the query is the base's only until one is read.
        CopyAuthorityFromBase();
        m_url.m_opaquePath = false;
        const auto& basePath = m_base->m_path;
        if (c == '?')
        {
            m_url.m_path = basePath;
            m_url.m_query = "?";
            m_state = kQuery;
        }
        else if (c == '#')
        {
            m_url.m_path = basePath;
            m_url.m_query = m_base->m_query;
            m_url.m_fragment = "#";
            m_state = kFragment;
        }
        else if (c != kEof)
        {
            // The base's path shortened, without copying the segment it drops.
            if (m_url.m_scheme == "file" && basePath.size() == 1 && IsWindowsDriveLetter(basePath[0]))
                m_url.m_path = basePath;
            else if (!basePath.empty())
            {
                m_url.m_path.reserve(basePath.size() + 2);
                m_url.m_path.assign(basePath.begin(), basePath.end() - 1);
            }
            m_state = kPath;
            --m_pointer;
        }
        else
        {
            m_url.m_path = basePath;
            m_url.m_query = m_base->m_query;
        }
    }
    return 0;
}

// The relative slash state of the basic URL parser (https://url.spec.whatwg.org/#relative-slash-state).
uint32_t CUrlParseState::RelativeSlash(char32_t c)
{
    if (m_special && (c == '/' || c == '\\'))
    {
        if (c == '\\')
            ValidationError("Expected /, but got \\");
        m_state = kSpecialAuthorityIgnoreSlashes;
    }
    else if (c == '/')
    {
        m_state = kAuthority;
    }
    else
    {
        CopyAuthorityFromBase();
        m_state = kPath;
        --m_pointer;
    }
    return 0;
}

// The special authority slashes state of the basic URL parser
// (https://url.spec.whatwg.org/#special-authority-slashes-state).
uint32_t CUrlParseState::SpecialAuthoritySlashes(char32_t c)
{
    if (c == '/' && RemainingStartsWith('/'))
    {
        m_state = kSpecialAuthorityIgnoreSlashes;
        ++m_pointer;
    }
    else
    {
        ValidationError("Expected /, but got %.50ls", At());
        m_state = kSpecialAuthorityIgnoreSlashes;
        --m_pointer;
    }
    return 0;
}

// The special authority ignore slashes state of the basic URL parser
// (https://url.spec.whatwg.org/#special-authority-ignore-slashes-state).
uint32_t CUrlParseState::SpecialAuthorityIgnoreSlashes(char32_t c)
{
    if (c != '/' && c != '\\')
    {
        m_state = kAuthority;
        --m_pointer;
    }
    else
    {
        ValidationError("Expected authority, but got %.50ls", At());
    }
    return 0;
}

// The authority state of the basic URL parser (https://url.spec.whatwg.org/#authority-state).
uint32_t CUrlParseState::Authority(char32_t c)
{
    if (c == '@')
    {
        ValidationError("@ unexpected");
        if (m_atSignSeen)
            m_buffer.insert(0, U"%40");
        m_atSignSeen = true;
        for (const char32_t codePoint : m_buffer)
        {
            if (codePoint == ':' && !m_passwordTokenSeen)
            {
                m_passwordTokenSeen = true;
                continue;
            }
            AppendPercentEncoded(m_passwordTokenSeen ? m_url.m_password : m_url.m_username, codePoint,
                                 kEncodeUserinfo);
        }
        m_buffer.clear();
    }
    else if (c == kEof || c == '/' || c == '?' || c == '#' || (m_special && c == '\\'))
    {
        if (m_atSignSeen && m_buffer.empty())
        {
            ValidationError("@ unexpected");
            return Fail(CUrlParser::kInvalidChar);
        }
        m_pointer -= static_cast<ptrdiff_t>(m_buffer.size()) + 1;
        m_buffer.clear();
        m_state = kHost;
    }
    else
    {
        // Gather the run up to the next "@" or the end of the authority.
        const char32_t* first = At();
        const char32_t* p = first + 1;
        while (*p != '@' && *p != kEof && *p != '/' && *p != '?' && *p != '#' && (*p != '\\' || !m_special))
            ++p;
        m_buffer.append(first, p);
        m_pointer = p - m_input.data() - 1;
    }
    return 0;
}

// The host state of the basic URL parser (https://url.spec.whatwg.org/#host-state).
// Steps: 1 (override on a file URL), 2 (":" outside brackets: 2.1 empty
// buffer, 2.2 hostname override, 2.3-2.4 host parsing, port state), 3 (end
// of the host: 3.1 special and empty, 3.2 override with credentials or port,
// 3.3-3.5 host parsing, path start state), 4 (brackets and the buffer).
// Departure: step 4 appends the run up to the next code point the state
// looks at in one go (same result).
uint32_t CUrlParseState::Host(char32_t c)
{
    if (m_override && m_url.m_scheme == "file")
    {
        --m_pointer;
        m_state = kFileHost;
    }
    else if (c == ':' && !m_insideBrackets)
    {
        if (m_buffer.empty())
        {
            ValidationError("Expected hostname %.50ls", m_buffer);
            return Fail(CUrlParser::kHostFailure);
        }
        if (m_override == kHostname)
        {
            m_state = kEnd;
            return 0;
        }
        if (const uint32_t code = ParseAndStoreHost(!m_special))
            return code;
        m_buffer.clear();
        m_state = kPort;
    }
    else if (c == kEof || c == '/' || c == '?' || c == '#' || (m_special && c == '\\'))
    {
        --m_pointer;
        if (m_special && m_buffer.empty())
        {
            ValidationError("Empty hostname %.50ls", m_buffer);
            return Fail(CUrlParser::kHostFailure);
        }
        if (m_override && m_buffer.empty() &&
            (!m_url.m_username.empty() || !m_url.m_password.empty() || !m_url.m_port.empty()))
        {
            m_state = kEnd;
            return 0;
        }
        if (const uint32_t code = ParseAndStoreHost(!m_special))
            return code;
        m_buffer.clear();
        m_state = m_override ? kEnd : kPathStart;
    }
    else
    {
        if (c == '[')
            m_insideBrackets = true;
        else if (c == ']')
            m_insideBrackets = false;
        // The character and those up to the next one that this state looks at.
        const char32_t* first = At();
        const char32_t* p = first + 1;
        while (*p != ':' && *p != '/' && *p != '?' && *p != '#' && *p != '\\' && *p != '[' && *p != ']' &&
               *p != kEof)
            ++p;
        m_buffer.append(first, p);
        m_pointer = p - m_input.data() - 1;
    }
    return 0;
}

// The port state of the basic URL parser (https://url.spec.whatwg.org/#port-state).
uint32_t CUrlParseState::Port(char32_t c)
{
    if (IsAsciiDigit(c))
    {
        m_buffer.push_back(c);
        return 0;
    }
    if (c == kEof || c == '/' || c == '?' || c == '#' || (m_special && c == '\\') || m_override)
    {
        if (!m_buffer.empty())
        {
            uint32_t port = 0;
            for (const char32_t digit : m_buffer)
            {
                port = port * 10 + (digit - '0');
                if (port > 65535)
                {
                    ValidationError("Port number must be less than 65536");
                    return Fail(CUrlParser::kPortFailure);
                }
            }
            if (static_cast<int>(port) == DefaultPort(m_url.m_scheme))
                m_url.m_port.clear();
            else
                m_url.m_port = std::to_string(port);
            m_buffer.clear();
        }
        if (m_override)
        {
            m_state = kEnd;
            return 0;
        }
        m_state = kPathStart;
        --m_pointer;
        return 0;
    }
    ValidationError("Unexpected character %.50ls in port number", At());
    return Fail(CUrlParser::kPortFailure);
}

// The file state of the basic URL parser (https://url.spec.whatwg.org/#file-state).
uint32_t CUrlParseState::File(char32_t c)
{
    m_url.m_scheme = "file";
    m_special = true;
    m_url.m_host.emplace();
    if (c == '/' || c == '\\')
    {
        if (c == '\\')
            ValidationError("Unexpected \\ in path");
        m_state = kFileSlash;
    }
    else if (m_base && m_base->m_scheme == "file")
    {
        m_url.m_host = m_base->m_host;
        m_url.m_path = m_base->m_path;
        m_url.m_opaquePath = m_base->m_opaquePath;
        m_url.m_pathText = m_base->m_pathText;
        m_url.m_query = m_base->m_query;
        if (c == '?')
        {
            m_url.m_query = "?";
            m_state = kQuery;
        }
        else if (c == '#')
        {
            m_url.m_fragment = "#";
            m_state = kFragment;
        }
        else if (c != kEof)
        {
            m_url.m_query.clear();
            if (StartsWithWindowsDriveLetter(m_pointer))
            {
                ValidationError("Unexpected character in file url");
                m_url.m_path.clear();
                m_url.m_opaquePath = false;
            }
            else
            {
                ShortenPath();
            }
            m_state = kPath;
            --m_pointer;
        }
    }
    else
    {
        m_state = kPath;
        --m_pointer;
    }
    return 0;
}

// The file slash state of the basic URL parser (https://url.spec.whatwg.org/#file-slash-state).
uint32_t CUrlParseState::FileSlash(char32_t c)
{
    if (c == '/' || c == '\\')
    {
        if (c == '\\')
            ValidationError("Unexpected \\ in path");
        m_state = kFileHost;
        return 0;
    }
    if (m_base && m_base->m_scheme == "file")
    {
        m_url.m_host = m_base->m_host;
        if (!StartsWithWindowsDriveLetter(m_pointer) && !m_base->m_path.empty() &&
            IsNormalizedWindowsDriveLetter(m_base->m_path[0]))
            m_url.m_path.push_back(m_base->m_path[0]);
    }
    m_state = kPath;
    --m_pointer;
    return 0;
}

// The file host state of the basic URL parser (https://url.spec.whatwg.org/#file-host-state).
uint32_t CUrlParseState::FileHost(char32_t c)
{
    if (c != kEof && c != '/' && c != '\\' && c != '?' && c != '#')
    {
        m_buffer.push_back(c);
        return 0;
    }
    --m_pointer;
    if (!m_override && IsWindowsDriveLetter(m_buffer))
    {
        // The drive letter is the path's first segment, not a host.
        ValidationError("Invalid Windows file URL %.50ls", m_buffer);
        m_segment = AsciiText(m_buffer);
        m_buffer.clear();
        m_state = kPath;
    }
    else if (m_buffer.empty())
    {
        m_url.m_host.emplace();
        m_state = m_override ? kEnd : kPathStart;
    }
    else
    {
        if (const uint32_t code = ParseAndStoreHost(!m_special))
            return code;
        if (*m_url.m_host == "localhost")
            m_url.m_host->clear();
        m_buffer.clear();
        m_state = m_override ? kEnd : kPathStart;
    }
    return 0;
}

// The path start state of the basic URL parser (https://url.spec.whatwg.org/#path-start-state).
uint32_t CUrlParseState::PathStart(char32_t c)
{
    if (m_special)
    {
        if (c == '\\')
            ValidationError("Unexpected \\ in path");
        m_state = kPath;
        if (c != '/' && c != '\\')
            --m_pointer;
    }
    else if (!m_override && c == '?')
    {
        m_url.m_query = "?";
        m_state = kQuery;
    }
    else if (!m_override && c == '#')
    {
        m_url.m_fragment = "#";
        m_state = kFragment;
    }
    else if (c != kEof)
    {
        m_state = kPath;
        if (c != '/')
            --m_pointer;
    }
    else if (m_override && !m_url.m_host)
    {
        m_url.m_path.emplace_back();
    }
    return 0;
}

// The path state of the basic URL parser (https://url.spec.whatwg.org/#path-state).
uint32_t CUrlParseState::Path(char32_t c)
{
    if (kPlainInPath(c))
    {
        CopyPlainRun(kPlainInPath, m_input.data(), m_pointer, m_segment);
        return 0;
    }
    const bool slash = c == '/' || (m_special && c == '\\');
    if (!(c == kEof || slash || (!m_override && (c == '?' || c == '#'))))
    {
        CheckCodePoint(c, "Unexpected character %.50ls in path", "Invalid path percent encode %3.3ls");
        AppendPercentEncoded(m_segment, c, kEncodePath);
        return 0;
    }
    if (c == '\\' && m_special)
        ValidationError("Unexpected \\ in path");
    auto& path = m_url.m_path;
    if (IsDoubleDotSegment(m_segment))
    {
        ShortenPath();
        if (!slash)
            path.emplace_back();
    }
    else if (IsSingleDotSegment(m_segment))
    {
        if (!slash)
            path.emplace_back();
    }
    else
    {
        if (path.empty() && IsWindowsDriveLetter(m_segment) && m_url.m_scheme == "file")
            m_segment[1] = ':';
        if (path.capacity() == 0)
            path.reserve(4);
        path.push_back(m_segment);
    }
    m_segment.clear();
    if (c == '?')
    {
        m_url.m_query = "?";
        m_state = kQuery;
    }
    else if (c == '#')
    {
        m_url.m_fragment = "#";
        m_state = kFragment;
    }
    return 0;
}

// The cannot be a base url path state of the basic URL parser
// (https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state).
uint32_t CUrlParseState::OpaquePath(char32_t c)
{
    if (c == '?')
    {
        m_url.m_query = "?";
        m_state = kQuery;
    }
    else if (c == '#')
    {
        m_url.m_fragment = "#";
        m_state = kFragment;
    }
    else if (c == ' ' && (RemainingStartsWith('?') || RemainingStartsWith('#')))
    {
        // A space before the query or fragment is escaped, so that the href,
        // which drops an empty query or fragment, reads back to the same path.
        CheckCodePoint(c, "Unexpected character %.50ls in path", "Invalid path percent encode %3.3ls");
        m_url.m_pathText += "%20";
    }
    else if (c != kEof)
    {
        CheckCodePoint(c, "Unexpected character %.50ls in path", "Invalid path percent encode %3.3ls");
        AppendPercentEncoded(m_url.m_pathText, c, kEncodeC0Control);
    }
    return 0;
}

// The query state of the basic URL parser (https://url.spec.whatwg.org/#query-state).
// Departure: the query is always encoded as UTF-8 (the encoding argument
// of the standard is not taken).
uint32_t CUrlParseState::Query(char32_t c)
{
    if (c == kEof)
        return 0;
    if (c == '#' && !m_override)
    {
        m_url.m_fragment = "#";
        m_state = kFragment;
        return 0;
    }
    if (kPlainInQuery(c))
    {
        CopyPlainRun(kPlainInQuery, m_input.data(), m_pointer, m_url.m_query);
        return 0;
    }
    CheckCodePoint(c, "Unexpected character %.50ls in query string", "Invalid scheme percent encode %3.3ls");
    AppendPercentEncoded(m_url.m_query, c, m_special ? kEncodeSpecialQuery : kEncodeQuery);
    return 0;
}

// The fragment state of the basic URL parser (https://url.spec.whatwg.org/#fragment-state).
uint32_t CUrlParseState::Fragment(char32_t c)
{
    if (c == kEof)
        return 0;
    if (kPlainInFragment(c))
    {
        CopyPlainRun(kPlainInFragment, m_input.data(), m_pointer, m_url.m_fragment);
        return 0;
    }
    CheckCodePoint(c, "Illegal character %.50ls in fragment", "Invalid fragment percent encode %3.3ls");
    AppendPercentEncoded(m_url.m_fragment, c, kEncodeFragment);
    return 0;
}
