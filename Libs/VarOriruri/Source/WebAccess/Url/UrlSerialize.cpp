// Turning a parsed URL back into text: the href and the map-title forms, the
// path, the host with its port, the origin, the trustworthiness test, and the
// local path of a file URL.
#include "WebAccess/Url/PercentEncoding.h"
#include "WebAccess/Url/UrlParser.h"

namespace
{

const utfstring kEmptyText;

} // namespace

const utfstring& CUrlParser::HostText() const
{
    return m_host ? *m_host : kEmptyText;
}

// The URL path serializer (https://url.spec.whatwg.org/#url-path-serializer).
utfstring CUrlParser::GetPathname() const
{
    if (m_opaquePath)
        return m_pathText;
    utfstring out;
    size_t length = 0;
    for (const utfstring& segment : m_path)
        length += segment.size() + 1;
    out.reserve(length);
    for (const utfstring& segment : m_path)
    {
        out.push_back('/');
        out += segment;
    }
    return out;
}

// The URL serializer (https://url.spec.whatwg.org/#concept-url-serializer); flags leave parts out.
utfstring CUrlParser::Serialize(unsigned flags) const
{
    utfstring out;
    out.reserve(m_scheme.size() + m_username.size() + m_password.size() + HostText().size() + m_port.size() +
                m_pathText.size() + m_query.size() + m_fragment.size() + 16);
    if (flags & kSerializeSchemeAndAuthority)
    {
        out += m_scheme;
        out.push_back(':');
        if (m_host)
        {
            out += "//";
            if ((flags & kSerializeCredentials) && (!m_username.empty() || !m_password.empty()))
            {
                out += m_username;
                if (!m_password.empty())
                {
                    out.push_back(':');
                    out += m_password;
                }
                out.push_back('@');
            }
            out += *m_host;
            if (!m_port.empty())
            {
                out.push_back(':');
                out += m_port;
            }
        }
    }
    // Without a host, a path that begins with an empty segment would read
    // back as an authority: "/." keeps it a path.
    if (!m_host && !m_opaquePath && m_path.size() > 1 && m_path[0].empty())
        out += "/.";
    // After a parse the path text already holds the serialised path.
    if (m_opaquePath || !m_pathText.empty())
    {
        out += m_pathText;
    }
    else
    {
        for (const utfstring& segment : m_path)
        {
            out.push_back('/');
            out += segment;
        }
    }
    out += m_query;
    if (flags & kSerializeFragment)
        out += m_fragment;
    if (flags & kSerializeDecoded)
        return PercentDecode(out);
    return out;
}

const utfstring& CUrlParser::GetHost() const
{
    if (m_hostCache.empty() && m_host)
    {
        m_hostCache = *m_host;
        if (!m_port.empty())
        {
            m_hostCache.push_back(':');
            m_hostCache += m_port;
        }
    }
    return m_hostCache;
}

// The ASCII serialization of the URL's origin (https://url.spec.whatwg.org/#concept-url-origin,
// https://html.spec.whatwg.org/multipage/browsers.html#ascii-serialisation-of-an-origin).
const utfstring& CUrlParser::GetOrigin() const
{
    if (!m_originCache.empty())
        return m_originCache;
    if (m_scheme.empty() || m_errorCode >= kNoScheme)
    {
        m_originCache = kUrlNullOrigin;
    }
    else if (m_scheme == "blob")
    {
        const CUrlParser inner(GetPathname().c_str(), nullptr, kModeQuiet);
        if (inner.IsValid() &&
            (inner.m_scheme == "http" || inner.m_scheme == "https" || inner.m_scheme == "file"))
            m_originCache = inner.GetOrigin();
        else
            m_originCache = kUrlNullOrigin;
    }
    else if (m_scheme == "ftp" || m_scheme == "http" || m_scheme == "https" || m_scheme == "ws" ||
             m_scheme == "wss")
    {
        m_originCache = m_scheme + "://" + HostText();
        if (!m_port.empty())
        {
            m_originCache.push_back(':');
            m_originCache += m_port;
        }
    }
    else
    {
        m_originCache = kUrlNullOrigin;
    }
    return m_originCache;
}

// Is a URL potentially trustworthy? (Secure Contexts,
// https://w3c.github.io/webappsec-secure-contexts/#is-url-trustworthy).
int CUrlParser::IsPotentiallyTrustworthy() const
{
    if (m_errorCode >= kNoScheme)
        return kNotTrustworthy;
    if (m_href == "about:blank" || m_href == "about:srcdoc")
        return kTrustworthyScheme;
    if (m_scheme == "data")
        return kTrustworthyScheme;
    if (GetOrigin() == kUrlNullOrigin && m_scheme != "file")
        return kNotTrustworthy;
    if (m_scheme == "https" || m_scheme == "wss")
        return kTrustworthyScheme;
    const utfstring& host = HostText();
    if (host == "127.0.0.1" || host == "[::1]" || host == "localhost")
        return kTrustworthyLocal;
    if (m_scheme == "file")
        return kTrustworthyLocal;
    return kNotTrustworthy;
}

utfstring FileUrlToPath(const char* url)
{
    const CUrlParser parsed(url ? url : "", nullptr, CUrlParser::kModeQuiet);
    if (parsed.m_scheme != "file")
        return {};
    utfstring path = PercentDecode(parsed.m_pathText.empty() ? parsed.GetPathname() : parsed.m_pathText);
    // An escaped zero byte would cut the path short in every file call.
    if (path.find('\0') != utfstring::npos)
        return {};
    return path;
}
