#pragma once
// An XPath context of its own on a document, with the namespaces registered
// on the document's wrapper: while the document is left unchanged, several
// threads may query it at once, each through a context of its own.
#include "Foundation/Xml/XmlNodeList.h"
#include "Platform/WinPort.h"

#include <libxml/xpath.h>

#include <memory>

class CXmlDoc;

class CXPathContext
{
public:
    explicit CXPathContext(const CXmlDoc& document);

    CXPathContext(const CXPathContext&) = delete;
    CXPathContext& operator=(const CXPathContext&) = delete;

    // Null when the document has none or libxml2 made none.
    xmlXPathContextPtr Get() const { return m_context.get(); }
    // The expression evaluated from the document node, as
    // CXmlDoc::SelectNodes does; an empty list when it fails.
    CXmlNodeList SelectNodes(const OsString& xpath) const;
    // The same for an expression compiled beforehand (null for one that did
    // not compile, which yields an empty list).
    CXmlNodeList SelectNodes(xmlXPathCompExprPtr compiled) const;

private:
    struct Free
    {
        void operator()(xmlXPathContextPtr context) const { xmlXPathFreeContext(context); }
    };
    std::unique_ptr<xmlXPathContext, Free> m_context;
};
