#pragma once
// One libxml2 document with its XPath context. The document's private pointer
// refers back to this wrapper, so that nodes find the XPath context; a
// wrapper therefore never moves. Either part may be absent (an empty
// wrapper); both are freed with the wrapper, the context first.
//
// Loading never reaches the network unless a caller asks for it, and never
// loads external DTDs or substitutes external entities.
#include "Foundation/Xml/XmlNode.h"
#include "Foundation/Xml/XmlNodeList.h"
#include "Platform/StringTypes.h"

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <cstdint>

class CXslDoc;

class CXmlDoc
{
public:
    CXmlDoc() = default;
    virtual ~CXmlDoc();
    CXmlDoc(const CXmlDoc&) = delete;
    CXmlDoc& operator=(const CXmlDoc&) = delete;

    // An empty XML 1.0 document. Throws CMemFullError.
    void NewDoc();
    // The same, keeping each element and attribute name once, in a
    // dictionary of the document's own, rather than a copy a node: for
    // documents of many nodes and few names. Names are looked up in the
    // dictionary as nodes are made, so the document is built by one thread
    // at a time.
    void NewDocWithNameDictionary();
    // Parses the file. Throws CReadError with the path: with the errno of a
    // file that cannot be opened, else with the code for corrupt contents.
    void LoadDoc(const OsString& path, bool allowNetwork = false);
    // Parses the text. Throws CMsgError naming the first parser message when
    // the text is not well-formed XML, CMemFullError when memory ran out.
    void LoadXML(const utfstring& xml);
    void LoadXMLW(const OsString& xml);
    // Writes the whole document as UTF-8 with its XML declaration. The file
    // is replaced only once the new content is complete. Throws CWriteError.
    void SaveDoc(const OsString& path) const;
    // The root element and its subtree, indented, nothing outside the root.
    // The output is left alone when there is nothing to write.
    void GetXml(utfstring& xml) const;
    void Close();
    // Exchanges the documents (and their contexts) of two wrappers; each
    // document then refers back to its new wrapper.
    void Swap(CXmlDoc& other) noexcept;

    // The first node the expression selects from the document node, or an
    // empty node. Throws CError 22 for an expression that cannot be evaluated.
    CXmlNode SelectSingleNode(const OsString& xpath) const;
    // All nodes the expression selects; an empty list on any failure.
    CXmlNodeList SelectNodes(const OsString& xpath) const;
    // The same for an expression compiled beforehand (null for one that did
    // not compile, which yields an empty list).
    CXmlNodeList SelectNodes(xmlXPathCompExprPtr compiled) const;

    // Set (or replace) an attribute on the first node the expression
    // selects; nothing happens when none matches.
    void SetAttribute(const OsString& xpath, const OsString& name, const utfstring& value) const;
    void SetAttributeW(const OsString& xpath, const OsString& name, const OsString& value) const;
    void SetAttributeInt64(const OsString& xpath, const OsString& name, int64_t value) const;

    // Prefixes for later queries on the document's context.
    void RegisterNamespace(const OsString& prefix, const OsString& uri) const;
    // "xml" and "xlink".
    void RegisterXmlNamespaces() const;

    // Parses the fragment on its own (failures as LoadXML), then appends a
    // copy of its root element as the last child of the parent and returns
    // it; an empty node when the parent is empty.
    CXmlNode AppendXml(const CXmlNode& parent, const utfstring& fragment);

    // Applies the stylesheet to this document, or with a node to a document
    // holding only a copy of that node, and writes the result to the path:
    // a result whose root element is ZipPackage as that ZIP archive, any
    // other as the stylesheet's output settings say. The file is replaced
    // only once the new content is complete. Throws CXslTransformError when
    // the stylesheet does not compile, the transformation fails or it tried
    // something the engine refuses (writing files, creating folders, the
    // network); CWriteError when the result cannot be written.
    void TransformToFile(CXslDoc& stylesheet, const OsString& path, const CXmlNode& node = CXmlNode()) const;

    xmlDocPtr GetDoc() const { return m_doc; }
    xmlXPathContextPtr GetContext() const { return m_context; }

    // The wrapper of a libxml2 document, if it has one.
    static CXmlDoc* FromXmlDoc(xmlDocPtr doc);

protected:
    // Takes over a parsed document: creates its context and links it back.
    void Adopt(xmlDocPtr doc);

    xmlDocPtr m_doc = nullptr;
    xmlXPathContextPtr m_context = nullptr;
};
