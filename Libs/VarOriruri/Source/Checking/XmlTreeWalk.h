#pragma once
// Walking the copy's tree through libxml2 itself, for the passes that visit
// every element of a page (accessible names, table headers, text classes).
#include "Platform/StringTypes.h"

#include <libxml/tree.h>

// The node after this one in document order, staying below the root;
// null at the end.
inline xmlNodePtr NextInDocumentOrder(xmlNodePtr node, xmlNodePtr root)
{
    if (node->children && node->type == XML_ELEMENT_NODE)
        return node->children;
    while (node && node != root && !node->next)
        node = node->parent;
    return node && node != root ? node->next : nullptr;
}

// Whether the node name is the name: compared in line, since most names of
// an element's attributes differ from the one asked for at their first byte.
inline bool IsXmlName(const xmlChar* nodeName, const char* name)
{
    const auto* wanted = reinterpret_cast<const xmlChar*>(name);
    while (*nodeName == *wanted)
    {
        if (*nodeName == 0)
            return true;
        ++nodeName;
        ++wanted;
    }
    return false;
}

// The attribute's value, as xmlGetProp gives it; empty when the element has
// none. The passes ask every element for several attributes: the common
// case, an attribute of the element holding one text, is read in place
// without copying it through libxml2.
inline utfstring GetNodeAttribute(xmlNodePtr element, const char* name)
{
    if (element && element->type == XML_ELEMENT_NODE && name)
    {
        const xmlAttr* found = element->properties;
        while (found && !IsXmlName(found->name, name))
            found = found->next;
        // Not found, xmlGetProp also looks for a default in the document's
        // type definition: that case is left to it.
        if (!found && (!element->doc || !element->doc->intSubset))
            return {};
        const xmlNode* text = found ? found->children : nullptr;
        if (text && !text->next && (text->type == XML_TEXT_NODE || text->type == XML_CDATA_SECTION_NODE))
            return text->content ? utfstring(reinterpret_cast<const char*>(text->content)) : utfstring();
    }
    xmlChar* value = xmlGetProp(element, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return {};
    utfstring text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// The attribute an XPath "@name" step selects on the element: the first of
// that name without a namespace prefix; null when there is none.
inline xmlAttrPtr FindUnprefixedAttribute(xmlNodePtr element, const char* name)
{
    if (!element || element->type != XML_ELEMENT_NODE || !name)
        return nullptr;
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next)
        if ((!attribute->ns || !attribute->ns->prefix) && IsXmlName(attribute->name, name))
            return attribute;
    return nullptr;
}

// The string value of that attribute, as the XPath "@name" gives it; the
// fallback when the element has none.
inline utfstring GetUnprefixedAttribute(xmlNodePtr element, const char* name, const utfstring& fallback = {})
{
    const xmlAttrPtr attribute = FindUnprefixedAttribute(element, name);
    if (!attribute)
        return fallback;
    xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attribute));
    if (!value)
        return {};
    utfstring text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}
