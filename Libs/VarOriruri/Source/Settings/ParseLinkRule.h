#pragma once
// A link-parsing rule: where the annotated copy of a page holds links
// (an XPath selecting elements and an expression giving each address) and
// what kind of link they make. Page checking applies every one to every
// page, in file order.
#include "Foundation/LogContext.h"
#include "Platform/StringTypes.h"
#include "Settings/Rule.h"

#include <cstdint>
#include <unordered_map>

class CParseLinkRule
{
public:
    uint8_t m_linkType = 0;
    int32_t m_srcdoc = 0;
    uint8_t m_parseInline = 0;
    int64_t m_maxDepth = 12;
    utfstring m_ruleId;
    utfstring m_nodePath;
    utfstring m_valueExpr;
    utfstring m_expectedMimeType;
    // Context name to XPath, evaluated at each link's element.
    std::unordered_map<utfstring, utfstring> m_contexts;
    RuleFilterKeys m_filterKeys{};
    CLogTimer m_timer;
};
