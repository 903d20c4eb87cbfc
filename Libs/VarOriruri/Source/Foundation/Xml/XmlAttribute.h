#pragma once
// Setting an attribute on an element of a large document with as little
// work as libxml2 allows, leaving the same tree xmlSetProp leaves.
#include <libxml/tree.h>

// Sets the attribute as xmlSetProp does: an attribute of that name without
// a namespace gets the new value in its place, else a new one is added
// last. A new attribute's value is interned in the document's dictionary,
// when the document has one and internValue is set: for short values that
// repeat (numbers), which then take no allocation of their own. A name
// with a prefix goes to xmlSetProp. Returns the attribute, null when
// memory ran out.
xmlAttrPtr SetPlainAttribute(xmlNodePtr element, const xmlChar* name, const xmlChar* value, bool internValue);
