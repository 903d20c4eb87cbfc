/*
 * Keeps a template's XML document together with its parameters and a compiled stylesheet made from
 * it on demand. The stylesheet points at the document but must not free it, so it is released
 * through FreeStylesheet, which cuts that link first. Load drops the old stylesheet,
 * RegisterNamespaces adjusts the tree, and Compile then builds and caches the result, so changes
 * to the tree have to come before Compile.
 */
#include "Foundation/Xml/XslDoc.h"

#include "Foundation/Error.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlErrorCapture.h"
#include "Foundation/Xml/XslSafety.h"

#include <libxml/xpathInternals.h>
#include <libxslt/xslt.h>

#include <cerrno>
#include <cstdio>

namespace
{

// The stylesheet's own document belongs to the CXmlDoc part: it is detached
// before the compiled stylesheet is freed.
void FreeStylesheet(xsltStylesheetPtr stylesheet)
{
    if (!stylesheet)
        return;
    stylesheet->doc = nullptr;
    xsltFreeStylesheet(stylesheet);
}

} // namespace

CXslDoc::~CXslDoc()
{
    FreeStylesheet(m_stylesheet);
    m_stylesheet = nullptr;
    m_params.clear();
}

void CXslDoc::Load(const OsString& path, bool allowNetwork)
{
    // The old stylesheet refers to the document that is about to be replaced, so it goes first.
    FreeStylesheet(m_stylesheet);
    m_stylesheet = nullptr;
    LoadDoc(path, allowNetwork);
}

void CXslDoc::RegisterNamespaces()
{
    RegisterNamespace(L"xsl", kXslNamespace);
    RegisterNamespace(L"my", kTemplateNamespace);
    const CXmlNode root = SelectSingleNode(L"/xsl:stylesheet");
    if (root.IsEmpty())
        return;
    for (xmlNsPtr ns = root.GetNode()->nsDef; ns; ns = ns->next)
    {
        if (!ns->prefix || xmlStrcmp(ns->prefix, reinterpret_cast<const xmlChar*>("exslt-xp")) != 0)
            continue;
        xmlChar* common = xmlStrdup(reinterpret_cast<const xmlChar*>(kExsltCommonNamespace));
        if (!common)
            throw CMemFullError::GetSafeError(__FILE__, __LINE__);
        // The namespace node owns its href and frees it with the tree, so the new address has to
        // be a libxml2 allocation. The copy is made first, so a failed allocation leaves the old
        // address in place.
        xmlFree(const_cast<xmlChar*>(ns->href));
        ns->href = common;
    }
}

void CXslDoc::SetParam(const OsString& name, const utfstring& value)
{
    m_params[OsToUtf8(name)] = Param{value, false};
}

void CXslDoc::SetParamLong(const OsString& name, long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%ld", value);
    m_params[OsToUtf8(name)] = Param{text, true};
}

xsltStylesheetPtr CXslDoc::Compile()
{
    // A document loaded or built again since the last compilation is
    // compiled afresh.
    if (m_stylesheet && m_stylesheet->doc == m_doc)
        return m_stylesheet;
    FreeStylesheet(m_stylesheet);
    m_stylesheet = nullptr;
    PrepareXsltSafety();
    // Discards a refusal left over from earlier work on this thread, so that the one read after
    // compiling belongs to this document.
    TakeRefusedNetworkLoad();
    // Cleared so that the code thrown below is not a leftover; when it is still 0 after a failure,
    // EINVAL stands in.
    errno = 0;
    if (m_doc)
    {
        CXmlErrorCapture xmlErrors;
        CXsltMessages messages;
        m_stylesheet = xsltParseStylesheetDoc(m_doc);
        if (!m_stylesheet || m_stylesheet->errors > 0)
        {
            FreeStylesheet(m_stylesheet);
            m_stylesheet = nullptr;
            g_theLog.Log(kLogError, "CXslDoc::Compile() failed: %hs\n",
                         (messages.First().empty() ? xmlErrors.FirstMessage() : messages.First()).c_str());
        }
        // Compiling may have used the document's private pointer; the
        // wrapper's link back must hold for node queries.
        m_doc->_private = this;
    }
    const std::string refused = TakeRefusedNetworkLoad();
    if (!m_stylesheet && !refused.empty())
        throw new CXslAccessRefusedError(XslRefusal::ReadNetwork, refused, EACCES, __FILE__, __LINE__);
    if (!m_stylesheet)
        throw new CXslTransformError(errno ? errno : EINVAL, __FILE__, __LINE__);
    return m_stylesheet;
}
