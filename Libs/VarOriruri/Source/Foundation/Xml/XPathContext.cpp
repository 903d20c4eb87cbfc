/*
 * Gives a document a separate libxml2 evaluation context that shares its tree but has its own
 * namespace table, filled from the wrapper's context. Both forms of SelectNodes then start at the
 * document node with libxml2's errors captured.
 */
#include "Foundation/Xml/XPathContext.h"

#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XPathDescendantSteps.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XmlErrorCapture.h"

#include <libxml/hash.h>
#include <libxml/xpathInternals.h>

namespace
{

void CopyNamespace(void* uri, void* target, const xmlChar* prefix)
{
    // xmlHashScan passes the stored URI as payload and the prefix as key; registering copies the
    // URI, so the two tables share no strings.
    xmlXPathRegisterNs(static_cast<xmlXPathContextPtr>(target), prefix, static_cast<const xmlChar*>(uri));
}

} // namespace

CXPathContext::CXPathContext(const CXmlDoc& document)
{
    if (!document.GetDoc() || !document.GetContext())
        return;
    m_context.reset(xmlXPathNewContext(document.GetDoc()));
    const xmlXPathContextPtr source = document.GetContext();
    if (m_context && source->nsHash)
        xmlHashScan(source->nsHash, CopyNamespace, m_context.get());
}

CXmlNodeList CXPathContext::SelectNodes(const OsString& xpath) const
{
    if (!m_context)
        return CXmlNodeList();
    // Set before each evaluation, as the context keeps whatever node was last put in it.
    m_context->node = reinterpret_cast<xmlNodePtr>(m_context->doc);
    CXmlErrorCapture quiet;
    return CXmlNodeList(EvalWithDescendantSteps(OsToUtf8(xpath), m_context.get()));
}

CXmlNodeList CXPathContext::SelectNodes(xmlXPathCompExprPtr compiled) const
{
    // The compiled expression is not freed here, so the caller can run it again.
    if (!m_context || !compiled)
        return CXmlNodeList();
    m_context->node = reinterpret_cast<xmlNodePtr>(m_context->doc);
    // An evaluation from the text starts at depth nought too.
    m_context->depth = 0;
    CXmlErrorCapture quiet;
    return CXmlNodeList(xmlXPathCompiledEval(compiled, m_context.get()));
}
