#include "Foundation/Xml/XmlElement.h"

#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Platform/WinPort.h"

#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace
{

const xmlChar* Xml(const utfstring& text)
{
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

// A text node's own fields that libxml2 lets hold short text (its parser
// keeps text there in its compact mode): a node whose content points at them
// is freed, copied and appended to as any other.
constexpr size_t kInlineTextBytes = sizeof(xmlNode::properties) + sizeof(xmlNode::nsDef);
static_assert(offsetof(xmlNode, nsDef) == offsetof(xmlNode, properties) + sizeof(xmlNode::properties));

xmlChar* InlineText(xmlNodePtr text)
{
    return reinterpret_cast<xmlChar*>(&text->properties);
}

// The length of an attribute's value when it goes into its text node
// itself: a short value (most are: numbers, roles, classes) of an unprefixed
// attribute (never an ID in a document without a DTD, as xml:id is) in ASCII
// (which libxml2 would not check again when it replaces a value). Others
// (and no value at all) take xmlSetProp's own way.
std::optional<size_t> InlineValueLength(const char* name, const char* value)
{
    if (!value || std::strchr(name, ':'))
        return std::nullopt;
    for (size_t i = 0; i < kInlineTextBytes; ++i)
    {
        const auto byte = static_cast<unsigned char>(value[i]);
        if (byte == 0)
            return i;
        if (byte >= 0x80)
            return std::nullopt;
    }
    return std::nullopt;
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
        SetAttributeUtf8(OsToUtf8(name).c_str(), value.c_str());
}

void CXmlElement::SetAttributeUtf8(const char* name, const char* value) const
{
    if (!m_element)
        return;
    const xmlChar* const xmlName = reinterpret_cast<const xmlChar*>(name);
    const std::optional<size_t> length = InlineValueLength(name, value);
    if (!length)
    {
        xmlSetProp(m_element, xmlName, reinterpret_cast<const xmlChar*>(value));
        return;
    }
    // The attribute emptied, or made, as xmlSetProp would, then given a
    // text node that holds the value itself.
    const xmlAttrPtr attribute = xmlSetProp(m_element, xmlName, nullptr);
    const xmlNodePtr text = attribute ? xmlNewDocText(m_element->doc, nullptr) : nullptr;
    if (!text)
        return;
    std::memcpy(InlineText(text), value, *length + 1);
    text->content = InlineText(text);
    text->parent = reinterpret_cast<xmlNodePtr>(attribute);
    attribute->children = text;
    attribute->last = text;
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
    SetAttributeUtf8(name, digits);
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
