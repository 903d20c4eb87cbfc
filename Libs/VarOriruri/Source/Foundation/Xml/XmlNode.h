#pragma once
// A handle to one node of a libxml2 document. It owns nothing: a node lives as
// long as its document. Names, XPath expressions and wide texts pass as
// OsString; text comes back as UTF-8 unless an operation says otherwise.
#include "Platform/StringTypes.h"

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <cstdint>

class CXmlDoc;
class CXmlNodeList;

class CXmlNode
{
public:
    CXmlNode() = default;
    explicit CXmlNode(xmlNodePtr node) : m_node(node) {}
    CXmlNode(const CXmlNode&) = default;
    CXmlNode& operator=(const CXmlNode&) = default;
    virtual ~CXmlNode() { m_node = nullptr; }

    // The document node itself.
    static CXmlNode FromDoc(const CXmlDoc& doc);
    // New unattached nodes in the document.
    static CXmlNode CreateComment(CXmlDoc& doc, const OsString& text);
    static CXmlNode CreateProcessingInstruction(CXmlDoc& doc, const OsString& target,
                                                const OsString& content);

    xmlNodePtr GetNode() const { return m_node; }
    bool IsEmpty() const { return m_node == nullptr; }

    CXmlNode GetFirstChild() const;
    CXmlNode GetParent() const;
    utfstring GetName() const;
    // libxml2's node type: 1 element, 3 text, 7 processing instruction,
    // 8 comment, 9 document; 0 for an empty node.
    int GetNodeType() const;
    // The text content of the node and all its descendants.
    utfstring GetText() const;
    // The node and its subtree, indented, without an XML declaration.
    utfstring GetXml() const;

    // Attaches the node as the last child and returns it as attached. Under a
    // document node without a root element an element becomes the root. A
    // node of another document is copied (deeply) first and stays where it
    // was. Nothing happens (an empty node comes back) when either handle is
    // empty or the node is this node or one of its ancestors.
    CXmlNode AppendChild(const CXmlNode& child) const;
    // Adds to the last child when that is a text node, else appends one.
    void AppendText(const utfstring& text) const;
    void AppendTextW(const OsString& text) const;

    // Queries relative to this node. SelectSingleNode and EvalString use the
    // document's own XPath context (with its registered prefixes) and leave
    // this node as its current node; SelectNodes uses a fresh context, so
    // registered prefixes do not apply there. Failures give an empty node,
    // an empty list or the default; nothing throws.
    CXmlNode SelectSingleNode(const OsString& xpath) const;
    // The same for an expression compiled beforehand (null for one that did
    // not compile, which finds nothing).
    CXmlNode SelectSingleNode(xmlXPathCompExprPtr compiled) const;
    CXmlNodeList SelectNodes(const OsString& xpath) const;
    // Unlinks and frees every node the expression selects (document and
    // namespace nodes excepted); returns how many were removed.
    int RemoveNodes(const OsString& xpath) const;

    // Text of the node found by SelectSingleNode, or the default when none is
    // found (a found but empty node gives the empty text).
    OsString GetValue(const OsString& xpath, const OsString& defaultValue) const;
    utfstring GetValueUtf8(const utfstring& xpath, const utfstring& defaultValue) const;
    utfstring GetValueOr(const utfstring& xpath, const utfstring& defaultValue) const;
    utfstring GetValueOr(const OsString& xpath, const utfstring& defaultValue) const;
    // The found node's text as a number; the default when nothing is found
    // or the text is empty, 0 when the text is not a number.
    double GetDouble(const OsString& xpath, double defaultValue) const;
    int64_t GetInt64(const OsString& xpath, int64_t defaultValue) const;

    // Any expression: a number comes back as "%.2f", anything else as its
    // XPath string value; the empty text when it cannot be evaluated.
    utfstring EvalString(const OsString& xpath) const;
    // The same for expressions compiled beforehand (null for one that did
    // not compile, which gives the empty text or nought).
    utfstring EvalString(xmlXPathCompExprPtr compiled) const;
    int64_t EvalInt64(const OsString& xpath) const;
    int64_t EvalInt64(xmlXPathCompExprPtr compiled) const;

    // The value of name="value" in the node's text content (the data of a
    // processing instruction); empty when absent or not closed.
    OsString GetPseudoAttribute(const OsString& name) const;

protected:
    xmlNodePtr m_node = nullptr;
};

// The node that stands for no node.
extern const CXmlNode EmptyXmlNode;
