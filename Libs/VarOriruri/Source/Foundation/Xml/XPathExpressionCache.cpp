#include "Foundation/Xml/XPathExpressionCache.h"

#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XPathDescendantSteps.h"
#include "Foundation/Xml/XmlErrorCapture.h"

#include <cwctype>

xmlXPathCompExprPtr CXPathExpressionCache::Get(const OsString& xpath)
{
    const auto found = m_compiled.find(xpath);
    if (found == m_compiled.end())
    {
        CEntry entry{Compile(xpath), MayReorder(xpath)};
        return m_compiled.emplace(xpath, std::move(entry)).first->second.m_compiled.get();
    }
    CEntry& entry = found->second;
    if (entry.m_afresh && entry.m_compiled)
        entry.m_compiled = Compile(xpath);
    return entry.m_compiled.get();
}

bool CXPathExpressionCache::MayReorder(const OsString& xpath)
{
    if (xpath.find(L'|') == OsString::npos)
        return false;
    for (size_t close = xpath.find(L')'); close != OsString::npos; close = xpath.find(L')', close + 1))
    {
        size_t next = close + 1;
        while (next < xpath.size() && std::iswspace(static_cast<wint_t>(xpath[next])))
            ++next;
        if (next < xpath.size() && xpath[next] == L'[')
            return true;
    }
    return false;
}

std::unique_ptr<xmlXPathCompExpr, CXPathExpressionCache::Free>
CXPathExpressionCache::Compile(const OsString& xpath)
{
    // Compiled without a context: the steps keep names and prefixes, which
    // each evaluation resolves against the context it runs in. Its "//"
    // steps take the descendant walk where that selects the same nodes.
    const CXmlErrorCapture quiet;
    return std::unique_ptr<xmlXPathCompExpr, Free>(CompileWithDescendantSteps(OsToUtf8(xpath), nullptr));
}
