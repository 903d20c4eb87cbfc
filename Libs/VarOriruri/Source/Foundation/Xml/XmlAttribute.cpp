#include "Foundation/Xml/XmlAttribute.h"

#include <libxml/dict.h>

#include <cstring>

xmlAttrPtr SetPlainAttribute(xmlNodePtr element, const xmlChar* name, const xmlChar* value, bool internValue)
{
    if (!element || element->type != XML_ELEMENT_NODE || !name || !value ||
        std::strchr(reinterpret_cast<const char*>(name), ':'))
        return xmlSetProp(element, name, value);
    // An attribute of the name already there keeps its place.
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next)
        if (!attribute->ns && xmlStrEqual(attribute->name, name))
            return xmlSetProp(element, name, value);
    const xmlDictPtr dict = element->doc ? element->doc->dict : nullptr;
    if (!internValue || !dict)
        return xmlNewProp(element, name, value);
    // As xmlNewProp builds it, with the text node's content in the
    // dictionary (libxml2 frees only what the dictionary does not own).
    const xmlChar* interned = xmlDictLookup(dict, value, -1);
    if (!interned)
        return nullptr;
    const xmlNodePtr text = xmlNewDocText(element->doc, nullptr);
    if (!text)
        return nullptr;
    const xmlAttrPtr attribute = xmlNewProp(element, name, nullptr);
    if (!attribute)
    {
        xmlFreeNode(text);
        return nullptr;
    }
    text->content = const_cast<xmlChar*>(interned);
    text->parent = reinterpret_cast<xmlNodePtr>(attribute);
    attribute->children = text;
    attribute->last = text;
    return attribute;
}
