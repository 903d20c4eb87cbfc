#pragma once
// The attribute an XPath step "@name" selects on an element: the one of that
// name with no namespace prefix.
#include <libxml/tree.h>

#include <cstring>

inline xmlAttrPtr FindUnprefixedAttribute(xmlNodePtr element, const char* name)
{
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next)
        if (attribute->type == XML_ATTRIBUTE_NODE &&
            std::strcmp(reinterpret_cast<const char*>(attribute->name), name) == 0 &&
            (!attribute->ns || !attribute->ns->prefix))
            return attribute;
    return nullptr;
}
