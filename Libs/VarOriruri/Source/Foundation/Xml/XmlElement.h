#pragma once
// A node handle that also knows whether its node is an element. Attribute
// operations act on the element and do nothing when there is none.
#include "Foundation/Xml/XmlNode.h"

#include <cstdint>

class CXmlDoc;

class CXmlElement : public CXmlNode
{
public:
    CXmlElement() = default;
    // The document's root element.
    explicit CXmlElement(const CXmlDoc& doc);
    ~CXmlElement() override { m_element = nullptr; }

    static CXmlElement FromNode(const CXmlNode& node);
    // The first element in document order whose id attribute is exactly id.
    static CXmlElement GetElementById(const CXmlDoc& doc, const utfstring& id);
    // A new unattached element without a namespace; a namespace text given
    // is written as an ordinary attribute named "xmlns".
    static CXmlElement CreateElement(CXmlDoc& doc, const OsString& name,
                                     const OsString* namespaceText = nullptr);

    xmlNodePtr GetElement() const { return m_element; }
    bool IsElement() const { return m_element != nullptr; }

    void SetAttribute(const OsString& name, const char* value) const;
    void SetAttributeW(const OsString& name, const OsString& value) const;
    void SetAttributeUtf8(const OsString& name, const utfstring& value) const;
    void SetAttributeInt(const OsString& name, uint32_t value) const;
    void SetAttributeLong(const OsString& name, int64_t value) const;
    // The same with the name in UTF-8.
    void SetAttributeLong(const char* name, int64_t value) const;
    // Name and value in UTF-8; the value ends at its first NUL (none makes
    // an attribute without a value node, as xmlSetProp does).
    void SetAttributeUtf8(const char* name, const char* value) const;
    // Six decimals, as "%f" writes them.
    void SetAttributeDouble(const OsString& name, double value) const;

    // False when there is no element or no such attribute.
    bool GetAttribute(const OsString& name, utfstring& value) const;
    bool GetAttributeLong(const OsString& name, long& value) const;

private:
    explicit CXmlElement(xmlNodePtr node);

    xmlNodePtr m_element = nullptr;
};
