#include "Foundation/Xml/XmlElement.h"

#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Platform/WinPort.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace
{

const xmlChar* Xml(const utfstring& text)
{
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

xmlNodePtr ElementOrNull(xmlNodePtr node)
{
    return node && node->type == XML_ELEMENT_NODE ? node : nullptr;
}

// Depth-first in document order, without recursion (documents may be deep).
xmlNodePtr FindById(xmlNodePtr root, const utfstring& id)
{
    static const xmlChar kId[] = "id";
    xmlNodePtr node = root;
    while (node)
    {
        if (node->type == XML_ELEMENT_NODE)
        {
            if (xmlChar* value = xmlGetNoNsProp(node, kId))
            {
                const bool match = id == reinterpret_cast<const char*>(value);
                xmlFree(value);
                if (match)
                    return node;
            }
            if (node->children)
            {
                node = node->children;
                continue;
            }
        }
        while (node && node != root && !node->next)
            node = node->parent;
        if (!node || node == root)
            return nullptr;
        node = node->next;
    }
    return nullptr;
}

} // namespace

CXmlElement::CXmlElement(xmlNodePtr node) : CXmlNode(node), m_element(ElementOrNull(node)) {}

CXmlElement::CXmlElement(const CXmlDoc& doc)
    : CXmlElement(doc.GetDoc() ? xmlDocGetRootElement(doc.GetDoc()) : nullptr)
{
}

CXmlElement CXmlElement::FromNode(const CXmlNode& node)
{
    return CXmlElement(node.GetNode());
}

CXmlElement CXmlElement::GetElementById(const CXmlDoc& doc, const utfstring& id)
{
    if (!doc.GetDoc())
        return CXmlElement();
    return CXmlElement(FindById(xmlDocGetRootElement(doc.GetDoc()), id));
}

CXmlElement CXmlElement::CreateElement(CXmlDoc& doc, const OsString& name, const OsString* namespaceText)
{
    if (!doc.GetDoc())
        return CXmlElement();
    const CXmlElement element(xmlNewDocNode(doc.GetDoc(), nullptr, Xml(OsToUtf8(name)), nullptr));
    if (namespaceText)
        element.SetAttributeW(L"xmlns", *namespaceText);
    return element;
}

void CXmlElement::SetAttribute(const OsString& name, const char* value) const
{
    SetAttributeUtf8(name, value ? value : "");
}

void CXmlElement::SetAttributeW(const OsString& name, const OsString& value) const
{
    SetAttributeUtf8(name, OsToUtf8(value));
}

void CXmlElement::SetAttributeUtf8(const OsString& name, const utfstring& value) const
{
    if (m_element)
        xmlSetProp(m_element, Xml(OsToUtf8(name)), Xml(value));
}

void CXmlElement::SetAttributeInt(const OsString& name, uint32_t value) const
{
    SetAttributeLong(name, value);
}

void CXmlElement::SetAttributeLong(const OsString& name, int64_t value) const
{
    if (m_element)
        SetAttributeLong(OsToUtf8(name).c_str(), value);
}

void CXmlElement::SetAttributeLong(const char* name, int64_t value) const
{
    if (!m_element)
        return;
    // The digits as std::to_string writes them, without a string.
    char digits[24];
    *std::to_chars(digits, digits + sizeof digits - 1, value).ptr = '\0';
    xmlSetProp(m_element, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(digits));
}

void CXmlElement::SetAttributeDouble(const OsString& name, double value) const
{
    char buffer[512];
    FormatBuffer(buffer, sizeof buffer, sizeof buffer, "%f", value);
    SetAttributeUtf8(name, buffer);
}

bool CXmlElement::GetAttribute(const OsString& name, utfstring& value) const
{
    if (!m_element)
        return false;
    xmlChar* text = xmlGetProp(m_element, Xml(OsToUtf8(name)));
    if (!text)
        return false;
    value = reinterpret_cast<const char*>(text);
    xmlFree(text);
    return true;
}

bool CXmlElement::GetAttributeLong(const OsString& name, long& value) const
{
    utfstring text;
    if (!GetAttribute(name, text))
        return false;
    value = std::strtol(text.c_str(), nullptr, 10);
    return true;
}
