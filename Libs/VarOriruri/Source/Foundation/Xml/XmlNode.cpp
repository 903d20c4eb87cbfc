/*
 * Puts libxml2's tree calls and XPath queries behind a light node handle. Single-node, value and
 * Eval queries go through EvaluateOnDocContext, which borrows the XPath context of the document's
 * wrapper and changes its current node, so handles to one document share that state. SelectNodes,
 * and RemoveNodes through it, build a fresh context instead. FirstOfNodeSet and StringOf turn a
 * null evaluation into an empty node or text, so a failed query comes back as an ordinary value
 * that the getters replace with their default.
 */
#include "Foundation/Xml/XmlNode.h"

#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XPathDescendantSteps.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XmlErrorCapture.h"
#include "Foundation/Xml/XmlNodeList.h"
#include "Platform/WinPort.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstdlib>
#include <memory>

const CXmlNode EmptyXmlNode;

namespace
{

// The pointer borrows the string's bytes. A temporary passed here lives until the end of the full
// expression, so it suits calls that copy the text before they return.
const xmlChar* Xml(const utfstring& text)
{
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

// Takes a string libxml2 allocated and frees it.
utfstring TakeXmlString(xmlChar* text)
{
    if (!text)
        return {};
    utfstring result(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return result;
}

// Freeing a result releases the set but not the element, attribute or text nodes it lists, so such
// a node stays usable after the result is gone.
struct XPathObjectFree
{
    void operator()(xmlXPathObjectPtr object) const { xmlXPathFreeObject(object); }
};
using XPathObject = std::unique_ptr<xmlXPathObject, XPathObjectFree>;

struct XPathContextFree
{
    void operator()(xmlXPathContextPtr context) const { xmlXPathFreeContext(context); }
};

// The XPath context of the wrapper of the node's document, if any.
xmlXPathContextPtr ContextOf(xmlNodePtr node)
{
    if (!node || !node->doc)
        return nullptr;
    const CXmlDoc* doc = CXmlDoc::FromXmlDoc(node->doc);
    return doc ? doc->GetContext() : nullptr;
}

// Evaluates on the document's own context with the node as current node
// (which stays so). Null when there is no context or evaluation fails.
XPathObject EvaluateOnDocContext(xmlNodePtr node, const OsString& xpath)
{
    xmlXPathContextPtr context = ContextOf(node);
    if (!context)
        return nullptr;
    context->node = node;
    CXmlErrorCapture quiet;
    return XPathObject(EvalWithDescendantSteps(OsToUtf8(xpath), context));
}

XPathObject EvaluateOnDocContext(xmlNodePtr node, xmlXPathCompExprPtr compiled)
{
    xmlXPathContextPtr context = ContextOf(node);
    if (!context || !compiled)
        return nullptr;
    context->node = node;
    // An evaluation from the text starts at depth nought too.
    context->depth = 0;
    CXmlErrorCapture quiet;
    return XPathObject(xmlXPathCompiledEval(compiled, context));
}

// An evaluation's value as EvalString gives it: a number as "%.2f",
// anything else as its string value; the empty text for none.
utfstring StringOf(const XPathObject& result)
{
    if (!result)
        return {};
    if (result->type == XPATH_NUMBER)
    {
        char buffer[512];
        // The largest double has 309 digits before the point, so with sign, point and decimals it
        // still fits in 512 bytes. The number 2.5 comes back as 2.50.
        FormatBuffer(buffer, sizeof buffer, sizeof buffer, "%.2f", result->floatval);
        return buffer;
    }
    return TakeXmlString(xmlXPathCastToString(result.get()));
}

xmlNodePtr FirstOfNodeSet(const XPathObject& result)
{
    if (!result || result->type != XPATH_NODESET || !result->nodesetval || result->nodesetval->nodeNr == 0)
        return nullptr;
    return result->nodesetval->nodeTab[0];
}

utfstring NodeText(xmlNodePtr node)
{
    return node ? TakeXmlString(xmlNodeGetContent(node)) : utfstring();
}

utfstring Serialise(xmlNodePtr node)
{
    if (!node)
        return {};
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer)
        return {};
    xmlNodeDump(buffer, node->doc, node, 0, 1);
    utfstring result(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return result;
}

// Starts at the node itself, so a node counts as its own ancestor here. AppendChild relies on this
// to refuse a link that would close the tree into a loop.
bool IsSelfOrAncestor(xmlNodePtr candidate, xmlNodePtr node)
{
    for (; node; node = node->parent)
        if (node == candidate)
            return true;
    return false;
}

} // namespace

// An xmlDoc begins with the same fields as an xmlNode, such as type, children and doc, which is
// what makes the cast workable. Check the type before touching fields beyond that shared part.
CXmlNode CXmlNode::FromDoc(const CXmlDoc& doc)
{
    return CXmlNode(reinterpret_cast<xmlNodePtr>(doc.GetDoc()));
}

// The new node hangs in no tree and the handle does not free it. Freeing a document frees what is
// linked into it, so attach the node to give it an owner.
CXmlNode CXmlNode::CreateComment(CXmlDoc& doc, const OsString& text)
{
    if (!doc.GetDoc())
        return CXmlNode();
    return CXmlNode(xmlNewDocComment(doc.GetDoc(), Xml(OsToUtf8(text))));
}

CXmlNode CXmlNode::CreateProcessingInstruction(CXmlDoc& doc, const OsString& target, const OsString& content)
{
    if (!doc.GetDoc())
        return CXmlNode();
    return CXmlNode(xmlNewDocPI(doc.GetDoc(), Xml(OsToUtf8(target)), Xml(OsToUtf8(content))));
}

CXmlNode CXmlNode::GetFirstChild() const
{
    return CXmlNode(m_node ? m_node->children : nullptr);
}

CXmlNode CXmlNode::GetParent() const
{
    return CXmlNode(m_node ? m_node->parent : nullptr);
}

utfstring CXmlNode::GetName() const
{
    if (!m_node || !m_node->name)
        return {};
    return reinterpret_cast<const char*>(m_node->name);
}

int CXmlNode::GetNodeType() const
{
    return m_node ? static_cast<int>(m_node->type) : 0;
}

utfstring CXmlNode::GetText() const
{
    return NodeText(m_node);
}

utfstring CXmlNode::GetXml() const
{
    return Serialise(m_node);
}

// Go on with the returned handle rather than the argument: a node from another document is copied,
// and merging adjacent text frees the node passed in, which leaves the argument's handle dangling.
CXmlNode CXmlNode::AppendChild(const CXmlNode& child) const
{
    xmlNodePtr node = child.m_node;
    if (!m_node || !node || node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE)
        return CXmlNode();
    if (IsSelfOrAncestor(node, m_node))
        return CXmlNode();
    xmlDocPtr doc = m_node->type == XML_DOCUMENT_NODE ? reinterpret_cast<xmlDocPtr>(m_node) : m_node->doc;
    if (node->doc != doc)
    {
        // The argument stays in its own document; this one gets a copy.
        node = xmlDocCopyNode(node, doc, 1);
        if (!node)
            return CXmlNode();
    }
    else
        xmlUnlinkNode(node);

    if (m_node->type == XML_DOCUMENT_NODE && node->type == XML_ELEMENT_NODE && !xmlDocGetRootElement(doc))
    {
        xmlDocSetRootElement(doc, node);
        return CXmlNode(node);
    }
    // Adjacent text is merged, in which case the merged node comes back.
    return CXmlNode(xmlAddChild(m_node, node));
}

void CXmlNode::AppendText(const utfstring& text) const
{
    if (!m_node)
        return;
    if (m_node->last && m_node->last->type == XML_TEXT_NODE)
    {
        xmlNodeAddContentLen(m_node->last, Xml(text), static_cast<int>(text.size()));
        return;
    }
    xmlNodePtr textNode = xmlNewDocTextLen(m_node->doc, Xml(text), static_cast<int>(text.size()));
    // The tree owns the text node only once xmlAddChild succeeds; after a failure it is still ours
    // to free.
    if (textNode && !xmlAddChild(m_node, textNode))
        xmlFreeNode(textNode);
}

void CXmlNode::AppendTextW(const OsString& text) const
{
    AppendText(OsToUtf8(text));
}

CXmlNode CXmlNode::SelectSingleNode(const OsString& xpath) const
{
    return CXmlNode(FirstOfNodeSet(EvaluateOnDocContext(m_node, xpath)));
}

CXmlNode CXmlNode::SelectSingleNode(xmlXPathCompExprPtr compiled) const
{
    return CXmlNode(FirstOfNodeSet(EvaluateOnDocContext(m_node, compiled)));
}

CXmlNodeList CXmlNode::SelectNodes(const OsString& xpath) const
{
    if (!m_node || !m_node->doc)
        return CXmlNodeList();
    // The result does not need the context that made it, so the context can go at the end of this
    // call while the returned list takes over the result.
    std::unique_ptr<xmlXPathContext, XPathContextFree> context(xmlXPathNewContext(m_node->doc));
    if (!context)
        return CXmlNodeList();
    context->node = m_node;
    CXmlErrorCapture quiet;
    return CXmlNodeList(EvalWithDescendantSteps(OsToUtf8(xpath), context.get()));
}

int CXmlNode::RemoveNodes(const OsString& xpath) const
{
    const CXmlNodeList list = SelectNodes(xpath);
    xmlXPathObjectPtr result = list.GetResult();
    if (!result || result->type != XPATH_NODESET || !result->nodesetval)
        return 0;
    xmlNodeSetPtr set = result->nodesetval;
    int removed = 0;
    // Last to first: descendants come after their ancestors in document
    // order, so no node is freed before the nodes inside it.
    for (int i = set->nodeNr - 1; i >= 0; --i)
    {
        xmlNodePtr node = set->nodeTab[i];
        // A namespace entry is an xmlNs structure rather than a tree node, so the unlink and free
        // below must not see it.
        if (!node || node->type == XML_NAMESPACE_DECL || node->type == XML_DOCUMENT_NODE ||
            node->type == XML_HTML_DOCUMENT_NODE)
            continue;
        xmlUnlinkNode(node);
        xmlFreeNode(node);
        // Clears the entry so that the result keeps no pointer to freed memory. Other handles to
        // the removed node or its descendants are invalid from here on.
        set->nodeTab[i] = nullptr;
        ++removed;
    }
    return removed;
}

OsString CXmlNode::GetValue(const OsString& xpath, const OsString& defaultValue) const
{
    const CXmlNode found = SelectSingleNode(xpath);
    return found.IsEmpty() ? defaultValue : Utf8ToOs(found.GetText());
}

utfstring CXmlNode::GetValueUtf8(const utfstring& xpath, const utfstring& defaultValue) const
{
    return OsToUtf8(GetValue(Utf8ToOs(xpath), Utf8ToOs(defaultValue)));
}

utfstring CXmlNode::GetValueOr(const utfstring& xpath, const utfstring& defaultValue) const
{
    return GetValueOr(Utf8ToOs(xpath), defaultValue);
}

utfstring CXmlNode::GetValueOr(const OsString& xpath, const utfstring& defaultValue) const
{
    const CXmlNode found = SelectSingleNode(xpath);
    return found.IsEmpty() ? defaultValue : found.GetText();
}

double CXmlNode::GetDouble(const OsString& xpath, double defaultValue) const
{
    const utfstring text = NodeText(SelectSingleNode(xpath).m_node);
    // strtod reads the leading number and ignores what follows, so the text 12.5cm gives 12.5.
    return text.empty() ? defaultValue : std::strtod(text.c_str(), nullptr);
}

int64_t CXmlNode::GetInt64(const OsString& xpath, int64_t defaultValue) const
{
    const utfstring text = NodeText(SelectSingleNode(xpath).m_node);
    return text.empty() ? defaultValue : std::atoll(text.c_str());
}

utfstring CXmlNode::EvalString(const OsString& xpath) const
{
    return StringOf(EvaluateOnDocContext(m_node, xpath));
}

utfstring CXmlNode::EvalString(xmlXPathCompExprPtr compiled) const
{
    return StringOf(EvaluateOnDocContext(m_node, compiled));
}
int64_t CXmlNode::EvalInt64(const OsString& xpath) const
{
    // The number is first rounded to two decimals and then cut at the point: 2.99 gives 2, while
    // 2.999 becomes 3.00 and gives 3.
    return std::atoll(EvalString(xpath).c_str());
}

int64_t CXmlNode::EvalInt64(xmlXPathCompExprPtr compiled) const
{
    return std::atoll(EvalString(compiled).c_str());
}

OsString CXmlNode::GetPseudoAttribute(const OsString& name) const
{
    const utfstring text = GetText();
    if (text.empty())
        return {};
    const size_t start = text.find(OsToUtf8(name) + "=\"");
    if (start == utfstring::npos)
        return {};
    // The 2 skips the equals sign and the opening quote. In type="text/xsl" href="a.xsl" the name
    // href starts at 16, so its value starts at 16 + 4 + 2 = 22 and ends before the quote at 27.
    const size_t valueStart = start + OsToUtf8(name).size() + 2;
    const size_t valueEnd = text.find('"', valueStart);
    if (valueEnd == utfstring::npos)
        return {};
    return Utf8ToOs(std::string_view(text).substr(valueStart, valueEnd - valueStart));
}
