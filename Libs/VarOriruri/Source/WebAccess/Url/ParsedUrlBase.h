#pragma once
// The parsed record of the base text last asked for: the links of one page
// are resolved against one base, which is parsed once for all of them.
#include "WebAccess/Url/UrlParser.h"

#include <string_view>

class CParsedUrlBase
{
public:
    // The record of the base text, parsed again only when the text differs
    // from the last one. The reference stays valid until the next call.
    const CUrlParser& Get(std::string_view text)
    {
        if (!m_parsed || text != m_text)
        {
            m_record = CUrlParser::ParseBase(text);
            m_text.assign(text);
            m_parsed = true;
        }
        return m_record;
    }

private:
    utfstring m_text;
    CUrlParser m_record;
    bool m_parsed = false;
};
