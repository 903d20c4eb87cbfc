// Addresses prepared for HTML attributes.
#include "Foundation/Text/Escaping.h"
#include "WebAccess/Url/UrlParser.h"

// A null address counts as empty. A local-file link starting with "/" is parsed as a path,
// anything else as an address without a base.
utfstring HtmlEscapeUrl(const char* address, int linkKind)
{
    const char* text = address ? address : "";
    const CUrlParser url = linkKind == kLinkKindLocalFile && text[0] == '/' ? CUrlParser::FromPath(text)
                                                                            : CUrlParser(text, nullptr);
    // Without a scheme the original text is escaped instead of the parsed form, so relative
    // addresses keep their wording.
    if (url.m_errorCode == CUrlParser::kNoScheme)
        return HtmlEscape(text);
    return HtmlEscape(url.m_href.c_str());
}
