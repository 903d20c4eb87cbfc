#pragma once
// The engine's parsed address: a record of the components of a URL, filled by
// a parser that follows the WHATWG URL Standard, with these choices of ours:
//  - "ldap" is a special scheme besides ftp, file, http, https, ws and wss;
//  - the query is held with its "?" and the fragment with its "#", and an
//    empty query or fragment is the same as none;
//  - escapes that the parser writes use lower-case hexadecimal digits;
//  - hosts get no IDNA processing: a domain is percent-decoded, must be valid
//    UTF-8, and only ASCII A-Z are lowered;
//  - only the first validation message is kept, and only in modes other than 0.
// A record is complete when its constructor returns. The host, origin and
// extension caches fill on first request, so a record read by several threads
// must be filled first or guarded by its owner.
#include "Platform/StringTypes.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class CUrlParseState;

class CUrlParser
{
public:
    enum ErrorCode : uint32_t
    {
        kOk = 0,
        kValidationError = 1,  // parsed, with at least one validation error
        kNoScheme = 2,         // no scheme and no usable base
        kInvalidUtf8 = 3,      // the input, or a decoded host, is not valid UTF-8
        kInvalidChar = 4,      // bad scheme character under a state override; "@" before an empty host
        kHostFailure = 5,      // empty or unclosed host, forbidden host character
        kIPv6Failure = 6,      // malformed IPv6 address
        kIPv4Failure = 7,      // malformed IPv4 address, also as the tail of an IPv6 address
        kPortFailure = 8,      // non-digit in the port, or a port of 65536 or more
        kPointerOutOfRange = 9 // internal guard of the main loop
    };

    enum Mode : int
    {
        kModeQuiet = 0,     // no messages are stored (every engine caller)
        kModeForgiving = 1, // messages stored; a few known inputs are forgiven
        kModeBase = 2,      // messages stored; the record of a base text
        kModeLocalPath = 3  // messages stored; records built from local paths
    };

    enum HostKind : uint8_t
    {
        kHostIPv4 = 1,
        kHostIPv6 = 2
    };

    // Serialisation flags.
    enum : unsigned
    {
        kSerializeSchemeAndAuthority = 1,
        kSerializeCredentials = 2,
        kSerializeFragment = 4,
        kSerializeDecoded = 16,
        kSerializeHref = 7
    };

    // Results of IsPotentiallyTrustworthy.
    enum : int
    {
        kNotTrustworthy = 0,
        kTrustworthyScheme = 1,
        kTrustworthyLocal = 2
    };

    CUrlParser() = default;
    // Parses input (UTF-8, never null) against base (UTF-8, or null for none).
    // The caller reads the error code and the fields; below 2 means usable.
    CUrlParser(const char* input, const char* base, int mode = kModeQuiet);
    // Parses input against a base parsed before (ParseBase), so that the
    // links of one page share one parse of its base. The result is the one
    // the base's text would give; a base that did not parse is no base.
    CUrlParser(std::string_view input, const CUrlParser& base, int mode = kModeQuiet);
    CUrlParser(CUrlParser&& other) noexcept;
    CUrlParser& operator=(CUrlParser&& other) noexcept;
    CUrlParser(const CUrlParser&) = delete;
    CUrlParser& operator=(const CUrlParser&) = delete;
    ~CUrlParser() = default;

    // The file URL of an absolute local path ("file://" and the path, not
    // escaped first), parsed in mode 3. FromPath and FromPathUtf8 take UTF-8.
    static CUrlParser FromFilePath(const OsString& path);
    static CUrlParser FromPath(const char* path);
    static CUrlParser FromPathUtf8(const char* path);

    // The record of a base text, as the constructors parse it.
    static CUrlParser ParseBase(std::string_view base);

    // The constructors' body: clears the record and parses into it.
    static void Parse(CUrlParser& record, const char* input, const char* base, int mode);
    static void Parse(CUrlParser& record, std::string_view input, const CUrlParser& base, int mode);
    // The basic parser. stateOverride is a state number (0 for none);
    // excludeFragment serialises the href without the fragment. True when
    // the code ends below 2.
    static bool BasicParse(std::string_view input, CUrlParser& record, const CUrlParser* base,
                           int stateOverride = 0, bool excludeFragment = false);

    bool IsValid() const { return m_errorCode < kNoScheme; }
    bool HasHost() const { return m_host.has_value(); }
    // The host text, or the empty text when there is none.
    const utfstring& HostText() const;

    // The address as text; flags as the enumeration above.
    utfstring Serialize(unsigned flags) const;
    // "/" and the segments joined by "/", or the opaque path.
    utfstring GetPathname() const;
    // The host followed by ":" and the port when there is a port; cached.
    const utfstring& GetHost() const;
    // The serialised origin, "null" for an opaque one; cached.
    const utfstring& GetOrigin() const;
    // 0 not trustworthy, 1 by scheme or about:blank/srcdoc, 2 local host or file.
    int IsPotentiallyTrustworthy() const;

    // The record's fields. Components are UTF-8 and already percent-encoded.
    utfstring m_href;   // serialisation with flags 7; empty after a failure
    utfstring m_scheme; // lower-case, without ":"
    utfstring m_username;
    utfstring m_password;
    std::optional<utfstring> m_host; // none: no host; empty: the empty host
    utfstring m_port;                // digits; empty when none or the default port
    std::vector<utfstring> m_path;   // segments (empty for an opaque path)
    bool m_opaquePath = false;
    utfstring m_pathText;          // the opaque path, or GetPathname() after a parse
    utfstring m_query;             // empty, or "?" and the query
    utfstring m_fragment;          // empty, or "#" and the fragment
    utfstring m_validationMessage; // the first message, in modes other than 0
    uint32_t m_errorCode = kOk;
    int32_t m_mode = kModeQuiet;
    uint8_t m_hostKind = 0; // HostKind flags
    mutable utfstring m_originCache;
    mutable utfstring m_hostCache;
    mutable utfstring m_extensionCache; // filled by the file-type code

private:
    friend class CUrlParseState;
    void Clear();
};

// The text of every opaque origin.
inline constexpr std::string_view kUrlNullOrigin = "null";

// The local path of a file URL, percent-decoded; empty for any other address
// and for a path that decodes to a zero byte.
utfstring FileUrlToPath(const char* url);
