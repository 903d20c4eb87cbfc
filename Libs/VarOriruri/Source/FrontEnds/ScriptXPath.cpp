/*
 * Runs XPath queries over a libxml2 tree and copies the results into standard containers and
 * strings, so callers free nothing. Single-node and id lookups all pass through SelectNodes, which
 * sets up a new evaluation context for every query. The returned node pointers still belong to the
 * document and are valid only while their nodes exist.
 */
#include "FrontEnds/ScriptXPath.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>

namespace ScriptXPath
{
namespace
{

// These deleters let unique_ptr release libxml2 objects on every return path.
struct XPathContextFree
{
    void operator()(xmlXPathContextPtr context) const { xmlXPathFreeContext(context); }
};
struct XPathObjectFree
{
    void operator()(xmlXPathObjectPtr object) const { xmlXPathFreeObject(object); }
};
struct XmlCharFree
{
    void operator()(xmlChar* text) const { xmlFree(text); }
};

// libxml2 reports expression errors through the context's handler: quietly.
void IgnoreXPathError(void*, xmlErrorPtr) {}

// The pointer is good only as long as the string it came from.
const xmlChar* Chars(const utfstring& text)
{
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

} // namespace

std::vector<xmlNodePtr> SelectNodes(xmlNodePtr context, const utfstring& expression)
{
    std::vector<xmlNodePtr> nodes;
    if (!context || !context->doc)
        return nodes;
    const std::unique_ptr<xmlXPathContext, XPathContextFree> xpath(xmlXPathNewContext(context->doc));
    if (!xpath)
        return nodes;
    // Relative paths such as ".//qvx-expr" start from this node.
    xpath->node = context;
    xpath->error = IgnoreXPathError;
    const std::unique_ptr<xmlXPathObject, XPathObjectFree> result(
        xmlXPathEvalExpression(Chars(expression), xpath.get()));
    if (!result || result->type != XPATH_NODESET || !result->nodesetval)
        return nodes;
    xmlNodeSetPtr set = result->nodesetval;
    // An evaluated node set is not bound to be in document order, and SelectSingleNode relies on
    // the first entry being the earliest node.
    xmlXPathNodeSetSort(set);
    nodes.reserve(static_cast<size_t>(set->nodeNr));
    for (int i = 0; i < set->nodeNr; ++i)
        nodes.push_back(set->nodeTab[i]);
    return nodes;
}

xmlNodePtr SelectSingleNode(xmlNodePtr context, const utfstring& expression)
{
    const std::vector<xmlNodePtr> nodes = SelectNodes(context, expression);
    return nodes.empty() ? nullptr : nodes.front();
}

utfstring GetText(xmlNodePtr node)
{
    if (!node)
        return {};
    const std::unique_ptr<xmlChar, XmlCharFree> text(xmlNodeGetContent(node));
    return text ? utfstring(reinterpret_cast<const char*>(text.get())) : utfstring();
}

utfstring GetName(xmlNodePtr node)
{
    return node && node->name ? utfstring(reinterpret_cast<const char*>(node->name)) : utfstring();
}

// On false the value is left as it was. An attribute that is present but empty returns true with
// an empty text.
bool GetAttribute(xmlNodePtr element, const char* name, utfstring& value)
{
    if (!element || element->type != XML_ELEMENT_NODE)
        return false;
    const std::unique_ptr<xmlChar, XmlCharFree> text(
        xmlGetProp(element, reinterpret_cast<const xmlChar*>(name)));
    if (!text)
        return false;
    value = reinterpret_cast<const char*>(text.get());
    return true;
}

void SetAttribute(xmlNodePtr element, const utfstring& name, const utfstring& value)
{
    if (element && element->type == XML_ELEMENT_NODE)
        xmlSetProp(element, Chars(name), Chars(value));
}

xmlNodePtr GetElementById(xmlDocPtr document, const utfstring& id)
{
    if (!document)
        return nullptr;
    // A document node begins with the same fields as other nodes and its doc field points to
    // itself, so the cast gives SelectNodes a valid context. Comparing @id works without a DTD
    // that declares ids; of duplicates the first is returned.
    return SelectSingleNode(reinterpret_cast<xmlNodePtr>(document), "//*[ @id=" + Literal(id) + " ]");
}

// XPath 1.0 literals have no escape for their own quote character, hence the three forms. With
// both kinds, a'b"c is split at the apostrophe into concat('a', "'", 'b"c', ''): the runs may hold
// double quotes because apostrophes enclose them. An empty text gives ''.
utfstring Literal(std::string_view text)
{
    if (text.find('\'') == std::string_view::npos)
        return "'" + utfstring(text) + "'";
    if (text.find('"') == std::string_view::npos)
        return "\"" + utfstring(text) + "\"";
    // Both kinds of quote: join runs without apostrophes and lone apostrophes.
    utfstring out = "concat(";
    size_t start = 0;
    bool first = true;
    while (start < text.size())
    {
        const size_t apostrophe = text.find('\'', start);
        const size_t end = apostrophe == std::string_view::npos ? text.size() : apostrophe;
        if (end > start)
        {
            out += first ? "'" : ", '";
            out.append(text.substr(start, end - start));
            out += "'";
            first = false;
        }
        if (apostrophe == std::string_view::npos)
            break;
        out += first ? "\"'\"" : ", \"'\"";
        first = false;
        start = apostrophe + 1;
    }
    // concat() needs two arguments at least.
    out += ", '')";
    return out;
}

} // namespace ScriptXPath
