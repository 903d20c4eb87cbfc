#pragma once
// The owned result of an XPath query. The nodes themselves belong to their
// document: releasing the list never touches them, so a list may outlive
// nodes that were removed meanwhile.
#include "Foundation/Xml/XmlNode.h"

#include <libxml/xpath.h>

class CXmlNodeList
{
public:
    CXmlNodeList() = default;
    explicit CXmlNodeList(xmlXPathObjectPtr result) : m_result(result) {}
    virtual ~CXmlNodeList();

    CXmlNodeList(const CXmlNodeList&) = delete;
    CXmlNodeList& operator=(const CXmlNodeList&) = delete;
    CXmlNodeList(CXmlNodeList&& other) noexcept : m_result(other.m_result) { other.m_result = nullptr; }
    CXmlNodeList& operator=(CXmlNodeList&& other) noexcept;

    // The number of nodes of a node-set result; 0 for any other result.
    int GetCount() const;
    // The node at the index, or an empty node out of range.
    CXmlNode GetItem(int index) const;

    xmlXPathObjectPtr GetResult() const { return m_result; }

private:
    void Free();

    xmlXPathObjectPtr m_result = nullptr;
};
