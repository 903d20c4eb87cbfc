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

// The attribute's value; empty when the element has none.
inline utfstring GetNodeAttribute(xmlNodePtr element, const char* name)
{
    xmlChar* value = xmlGetProp(element, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return {};
    utfstring text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}
