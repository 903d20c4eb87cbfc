// Building a URL record: construction, the basic parser's clean-up and main
// loop, validation messages and the records of local paths.
#include "WebAccess/Url/UrlParser.h"

#include "Foundation/Text/TextConversion.h"
#include "WebAccess/Url/PercentEncoding.h"
#include "WebAccess/Url/UrlParseState.h"

#include <array>
#include <cstring>

namespace
{

void AppendUtf8(utfstring& out, std::u32string_view text)
{
    for (const char32_t c : text)
        out += CodePointToUtf8(c);
}

// Departure: the inputs that mode 1 forgives, compared with the cleaned
// input; the standard fails or changes them, the engine keeps them as given.
constexpr std::array<std::u32string_view, 19> kForgivenInputs = {
    U"file:test",
    U"file:/",
    U"file:/example.com/",
    U"file:",
    U"file://C|/foo/bar",
    U"ws:/example.com/",
    U"wss:example.com/",
    U"wss:/example.com/",
    U"gopher:/example.com/",
    U"gopher:example.com/",
    U"http://a:@www.example.com",
    U"http://user:pass@foo:21/bar;par?b#c",
    U"http://:b@www.example.com",
    U"http://a:b@c:29/d",
    U"http://%25DOMAIN:foobar@foodomain.com/",
    U"http://@www.example.com",
    U"http://www.example.com:b@c/",
    U"http://192.168.0.257/",
    U"http://%30%78%63%30%2e%30%32%35%30.01",
};

} // namespace

CUrlParser::CUrlParser(const char* input, const char* base, int mode)
{
    Parse(*this, input, base, mode);
}

CUrlParser::CUrlParser(std::string_view input, const CUrlParser& base, int mode)
{
    Parse(*this, input, base, mode);
}

CUrlParser::CUrlParser(CUrlParser&& other) noexcept
{
    *this = std::move(other);
}

CUrlParser& CUrlParser::operator=(CUrlParser&& other) noexcept
{
    if (this == &other)
        return *this;
    m_href = std::move(other.m_href);
    m_scheme = std::move(other.m_scheme);
    m_username = std::move(other.m_username);
    m_password = std::move(other.m_password);
    m_host = std::move(other.m_host);
    m_port = std::move(other.m_port);
    m_path = std::move(other.m_path);
    m_opaquePath = other.m_opaquePath;
    m_pathText = std::move(other.m_pathText);
    m_query = std::move(other.m_query);
    m_fragment = std::move(other.m_fragment);
    m_validationMessage = std::move(other.m_validationMessage);
    m_errorCode = other.m_errorCode;
    m_mode = other.m_mode;
    m_hostKind = other.m_hostKind;
    m_originCache = std::move(other.m_originCache);
    m_hostCache = std::move(other.m_hostCache);
    m_extensionCache = std::move(other.m_extensionCache);
    other.Clear();
    return *this;
}

void CUrlParser::Clear()
{
    m_href.clear();
    m_scheme.clear();
    m_username.clear();
    m_password.clear();
    m_host.reset();
    m_port.clear();
    m_path.clear();
    m_opaquePath = false;
    m_pathText.clear();
    m_query.clear();
    m_fragment.clear();
    m_validationMessage.clear();
    m_errorCode = kOk;
    m_mode = kModeQuiet;
    m_hostKind = 0;
    m_originCache.clear();
    m_hostCache.clear();
    m_extensionCache.clear();
}

// The API URL parser (https://url.spec.whatwg.org/#api-url-parser): the base is parsed first and a
// base that fails is no base.
void CUrlParser::Parse(CUrlParser& record, const char* input, const char* base, int mode)
{
    record.Clear();
    record.m_mode = mode;
    if (!input)
        input = "";
    if (!base)
    {
        BasicParse(input, record, nullptr);
        return;
    }
    Parse(record, input, ParseBase(base), mode);
}

// A base that does not parse is no usable base: absolute inputs still parse,
// relative ones fail with code 2 as they would without a base.
void CUrlParser::Parse(CUrlParser& record, std::string_view input, const CUrlParser& base, int mode)
{
    record.Clear();
    record.m_mode = mode;
    BasicParse(input, record, base.IsValid() ? &base : nullptr);
}

CUrlParser CUrlParser::ParseBase(std::string_view base)
{
    CUrlParser record;
    record.m_mode = kModeBase;
    BasicParse(base, record, nullptr);
    return record;
}

bool CUrlParser::BasicParse(std::string_view input, CUrlParser& record, const CUrlParser* base,
                            int stateOverride, bool excludeFragment)
{
    if (stateOverride == 0 && ParsePlainUrl(input, record, base, excludeFragment))
        return true;
    return ParseUrlStepByStep(input, record, base, stateOverride, excludeFragment);
}

bool ParseUrlStepByStep(std::string_view input, CUrlParser& record, const CUrlParser* base, int stateOverride,
                        bool excludeFragment)
{
    // A parse never starts another while it runs, but a caller's own code
    // might (a base parsed inside a parse), so the per-thread buffers are
    // lent to one parse at a time.
    thread_local CUrlParseBuffers threadBuffers;
    CUrlParseBuffers ownBuffers;
    CUrlParseBuffers& buffers = threadBuffers.inUse ? ownBuffers : threadBuffers;
    buffers.inUse = true;
    struct CRelease
    {
        CUrlParseBuffers& buffers;
        ~CRelease() { buffers.inUse = false; }
    } release{buffers};
    CUrlParseState state(record, base, stateOverride, buffers);
    state.Run(input, excludeFragment);
    if (record.m_mode == CUrlParser::kModeForgiving && record.m_errorCode != CUrlParser::kOk)
    {
        for (const std::u32string_view forgiven : kForgivenInputs)
        {
            if (state.Input() == forgiven)
            {
                record.m_errorCode = CUrlParser::kOk;
                break;
            }
        }
    }
    return record.m_errorCode < CUrlParser::kNoScheme;
}

CUrlParser CUrlParser::FromFilePath(const OsString& path)
{
    const utfstring text = "file://" + OsToUtf8(path);
    CUrlParser record;
    Parse(record, text.c_str(), nullptr, kModeLocalPath);
    return record;
}

CUrlParser CUrlParser::FromPath(const char* path)
{
    return FromFilePath(Utf8ToOs(path ? path : ""));
}

CUrlParser CUrlParser::FromPathUtf8(const char* path)
{
    return FromPath(path);
}

void CUrlParseState::ValidationError(const char* format, std::u32string_view arg)
{
    if (m_url.m_errorCode == CUrlParser::kOk)
        m_url.m_errorCode = CUrlParser::kValidationError;
    if (!StoresMessages())
        return;
    // The formats hold at most one placeholder: "%.50ls" (at most 50 code
    // points) or "%3.3ls" (exactly three columns, padded on the left).
    utfstring message;
    const char* placeholder = std::strchr(format, '%');
    if (!placeholder)
    {
        m_url.m_validationMessage = format;
        return;
    }
    message.assign(format, placeholder);
    if (std::strncmp(placeholder, "%3.3ls", 6) == 0)
    {
        arg = arg.substr(0, 3);
        message.append(3 - arg.size(), ' ');
        AppendUtf8(message, arg);
        message += placeholder + 6;
    }
    else
    {
        AppendUtf8(message, arg.substr(0, 50));
        message += placeholder + 6;
    }
    m_url.m_validationMessage = std::move(message);
}

// The basic URL parser (https://url.spec.whatwg.org/#concept-basic-url-parser), steps 1 to 10.
// Departure: input that is not well-formed UTF-8 fails at once (code
// kInvalidUtf8) instead of being decoded with replacement characters.
uint32_t CUrlParseState::Run(std::string_view input, bool excludeFragment)
{
    // Most inputs are ASCII: their bytes are their code points, widened into
    // the reused buffer in one pass that also notes tabs and line breaks.
    m_input.resize(input.size());
    char32_t* out = m_input.data();
    bool mayHaveTabOrNewline = false;
    size_t ascii = 0;
    for (; ascii < input.size(); ++ascii)
    {
        const auto byte = static_cast<unsigned char>(input[ascii]);
        if (byte >= 0x80)
            break;
        mayHaveTabOrNewline |= byte == '\t' || byte == '\n' || byte == '\r';
        out[ascii] = byte;
    }
    if (ascii != input.size())
    {
        if (!IsValidUtf8(input))
        {
            ValidationError("Invalid UTF-8 sequence");
            return Fail(CUrlParser::kInvalidUtf8);
        }
        // The input is well-formed, so decoding replaces nothing.
        m_input = DecodeUtf8(input);
        for (const char c : input.substr(ascii))
            mayHaveTabOrNewline |= c == '\t' || c == '\n' || c == '\r';
    }

    // Trailing white space and controls go first, then leading ones.
    while (!m_input.empty() && m_input.back() < 0x21)
    {
        ValidationError("Trailing white space or control characters");
        m_input.pop_back();
    }
    size_t leading = 0;
    while (leading < m_input.size() && m_input[leading] < 0x21)
    {
        ValidationError("Leading white space or control characters");
        ++leading;
    }
    bool hasTabOrNewline = false;
    for (size_t i = leading; mayHaveTabOrNewline && i < m_input.size() && !hasTabOrNewline; ++i)
        hasTabOrNewline = m_input[i] == '\t' || m_input[i] == '\n' || m_input[i] == '\r';
    if (hasTabOrNewline)
        ValidationError("Must not contain tabs or newlines");
    if (leading || hasTabOrNewline)
    {
        size_t out = 0;
        for (size_t i = leading; i < m_input.size(); ++i)
        {
            const char32_t c = m_input[i];
            if (c != '\t' && c != '\n' && c != '\r')
                m_input[out++] = c;
        }
        m_input.resize(out);
    }
    m_length = m_input.size();
    m_input.push_back(kEof);

    m_state = m_override ? m_override : kSchemeStart;
    if (m_override)
        m_special = IsSpecialScheme(m_url.m_scheme);
    m_pointer = 0;
    const auto length = static_cast<ptrdiff_t>(m_length);
    for (;;)
    {
        if (const uint32_t code = Step(m_input[m_pointer]))
            return code;
        if (m_state == kEnd)
            break;
        if (m_restart)
        {
            m_restart = false;
            m_pointer = 0;
            continue;
        }
        if (m_pointer < -1 || m_pointer > length)
            return Fail(CUrlParser::kPointerOutOfRange);
        if (m_pointer == length)
            break;
        ++m_pointer;
    }
    Finish(excludeFragment);
    return m_url.m_errorCode;
}

void CUrlParseState::Finish(bool excludeFragment)
{
    // The query and fragment carry their "?" and "#" from the moment their
    // state begins; one that stayed empty is the same as none.
    if (m_url.m_query.size() == 1)
        m_url.m_query.clear();
    if (m_url.m_fragment.size() == 1)
        m_url.m_fragment.clear();
    if (!m_url.m_opaquePath)
        m_url.m_pathText = m_url.GetPathname();
    m_url.m_href = m_url.Serialize(excludeFragment ? 3u : unsigned{CUrlParser::kSerializeHref});
}
