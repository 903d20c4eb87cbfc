// libFuzzer target for the URL parser. Besides crashes, hangs and sanitizer
// reports it checks what every parse must keep:
//  - the constructor and the length-taking basic parser agree;
//  - a base parsed once resolves as the base's text does;
//  - the internal pointer guard never fires;
//  - a URL that parsed has a non-empty, valid UTF-8 href that parses again
//    to the same href (serialising is idempotent);
//  - the serialisation forms, origin, host and trustworthiness never fail;
//  - an input the one-pass path for plain addresses takes gets the state
//    machine's record, field for field.
// Input layout: the bytes before the first 0xFF are the input, the bytes after
// it the base (0xFF never occurs in UTF-8); the length picks the mode.
#include "Foundation/Text/TextConversion.h"
#include "WebAccess/Url/UrlParseState.h"
#include "WebAccess/Url/UrlParser.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <tuple>

namespace
{

void Check(bool condition, const char* what, const std::string& input, const std::string& href)
{
    if (condition)
        return;
    std::fprintf(stderr, "URL parser invariant broken: %s\ninput: %s\nhref: %s\n", what, input.c_str(),
                 href.c_str());
    std::abort();
}

auto Fields(const CUrlParser& url)
{
    return std::tie(url.m_href, url.m_scheme, url.m_username, url.m_password, url.m_host, url.m_port,
                    url.m_path, url.m_opaquePath, url.m_pathText, url.m_query, url.m_fragment,
                    url.m_validationMessage, url.m_errorCode, url.m_mode, url.m_hostKind);
}

void CheckPlainPath(const std::string& input, const CUrlParser* base, int mode)
{
    for (const bool excludeFragment : {false, true})
    {
        CUrlParser plain;
        plain.m_mode = mode;
        if (!ParsePlainUrl(input, plain, base, excludeFragment))
            return;
        CUrlParser stepByStep;
        stepByStep.m_mode = mode;
        ParseUrlStepByStep(input, stepByStep, base, 0, excludeFragment);
        Check(Fields(plain) == Fields(stepByStep), "plain path gives the state machine's record", input,
              plain.m_href + "\nstate machine: " + stepByStep.m_href);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t split = bytes.find('\xFF');
    const std::string input(bytes.substr(0, split));
    const bool hasBase = split != std::string_view::npos;
    const std::string base = hasBase ? std::string(bytes.substr(split + 1)) : std::string();
    const int mode = static_cast<int>(size % 4);

    // The whole text, zero code points included, through the basic parser.
    CUrlParser whole;
    CUrlParser::BasicParse(input, whole, nullptr);
    Check(whole.m_errorCode != CUrlParser::kPointerOutOfRange, "pointer guard", input, whole.m_href);

    const CUrlParser url(input.c_str(), hasBase ? base.c_str() : nullptr, mode);
    Check(url.m_errorCode != CUrlParser::kPointerOutOfRange, "pointer guard", input, url.m_href);
    if (!hasBase && input.find('\0') == std::string::npos)
    {
        Check(whole.m_href == url.m_href, "constructor and basic parser agree", input, url.m_href);
        Check(whole.m_errorCode >= 2 || url.m_errorCode < 2, "constructor and basic parser agree", input,
              url.m_href);
    }

    if (hasBase)
    {
        const CUrlParser parsedBase = CUrlParser::ParseBase(base);
        CheckPlainPath(input, parsedBase.IsValid() ? &parsedBase : nullptr, mode);
    }
    else
        CheckPlainPath(input, nullptr, mode);

    if (hasBase)
    {
        const CUrlParser viaParsedBase(input.c_str(), CUrlParser::ParseBase(base.c_str()), mode);
        Check(viaParsedBase.m_href == url.m_href && viaParsedBase.m_errorCode == url.m_errorCode &&
                  viaParsedBase.m_validationMessage == url.m_validationMessage,
              "a parsed base resolves as its text", input,
              url.m_href + "\nvia parsed base: " + viaParsedBase.m_href);
    }

    (void)url.GetOrigin();
    (void)url.GetHost();
    (void)url.IsPotentiallyTrustworthy();
    (void)url.Serialize(CUrlParser::kSerializeDecoded | CUrlParser::kSerializeSchemeAndAuthority);
    (void)FileUrlToPath(input.c_str());
    if (!url.IsValid())
    {
        Check(url.m_href.empty(), "no href after a failure", input, url.m_href);
        return 0;
    }
    Check(!url.m_href.empty(), "href after a success", input, url.m_href);
    Check(IsValidUtf8(std::string_view(url.m_href)), "href is UTF-8", input, url.m_href);
    const CUrlParser again(url.m_href.c_str(), nullptr);
    Check(again.IsValid(), "href parses again", input, url.m_href);
    Check(again.m_href == url.m_href, "href parses to itself", input,
          url.m_href + "\nagain: " + again.m_href);
    Check(again.GetOrigin() == url.GetOrigin(), "origin survives", input, url.m_href);
    return 0;
}
