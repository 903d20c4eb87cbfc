#include "Foundation/Xml/XPathExpressionCache.h"

#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlErrorCapture.h"

xmlXPathCompExprPtr CXPathExpressionCache::Get(const OsString& xpath)
{
    const auto found = m_compiled.find(xpath);
    if (found != m_compiled.end())
        return found->second.get();
    // Compiled without a context: the steps keep names and prefixes, which
    // each evaluation resolves against the context it runs in.
    const CXmlErrorCapture quiet;
    const utfstring text = OsToUtf8(xpath);
    std::unique_ptr<xmlXPathCompExpr, Free> compiled(
        xmlXPathCompile(reinterpret_cast<const xmlChar*>(text.c_str())));
    return m_compiled.emplace(xpath, std::move(compiled)).first->second.get();
}
