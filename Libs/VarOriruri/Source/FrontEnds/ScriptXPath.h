#pragma once
// The few XPath and node operations the script behaviour analysis uses, over
// libxml2. Every text that comes from a page goes into an expression only as
// a quoted XPath string literal made by Literal, never pasted raw.
#include "Platform/StringTypes.h"

#include <libxml/tree.h>

#include <string_view>
#include <vector>

namespace ScriptXPath
{

// The nodes of the expression evaluated from the context node, in document
// order; none when the expression does not compile or gives no node set.
std::vector<xmlNodePtr> SelectNodes(xmlNodePtr context, const utfstring& expression);
// The first of them in document order, or null.
xmlNodePtr SelectSingleNode(xmlNodePtr context, const utfstring& expression);

// Text content of the node and its descendants (empty for null).
utfstring GetText(xmlNodePtr node);
// The element's name (empty for null).
utfstring GetName(xmlNodePtr node);
bool GetAttribute(xmlNodePtr element, const char* name, utfstring& value);
// Sets or replaces an attribute of an element.
void SetAttribute(xmlNodePtr element, const utfstring& name, const utfstring& value);

// The first element in the document whose id attribute equals the text.
xmlNodePtr GetElementById(xmlDocPtr document, const utfstring& id);

// The text as an XPath string literal: quoted with apostrophes, or with
// double quotes when it holds an apostrophe, or as a concat() of both kinds
// when it holds both.
utfstring Literal(std::string_view text);

} // namespace ScriptXPath
