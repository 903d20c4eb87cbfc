#pragma once
// A bare libxml2 annotated copy for the script front end's tests: root
// "doc", optionally the qvx-window element the HTML validator writes, and
// the document-building operations of the page validator (element prefix
// "qvx-", qvx-line and qvx-col, at most 500 open elements). RunScript wraps
// a script in qvx-script and closes what the script left open, as the
// script validator does.
#include "Foundation/Text/TextConversion.h"
#include "FrontEnds/JavaScript.h"
#include "FrontEnds/ScriptBehaviour.h"
#include "FrontEnds/ScriptTreeBuilder.h"

#include <libxml/tree.h>

#include <sstream>
#include <string>

class ScriptTreeDocument : public CScriptTreeBuilder
{
public:
    explicit ScriptTreeDocument(bool withWindow = true)
    {
        m_doc = xmlNewDoc(BAD_CAST "1.0");
        m_root = xmlNewDocNode(m_doc, nullptr, BAD_CAST "doc", nullptr);
        xmlDocSetRootElement(m_doc, m_root);
        m_current = m_root;
        if (withWindow)
        {
            StartElement(L"window", 1, 1);
            StartElement(L"screen", 1, 1);
            EndCurrentElement();
            EndCurrentElement();
        }
    }
    ~ScriptTreeDocument() override { xmlFreeDoc(m_doc); }
    ScriptTreeDocument(const ScriptTreeDocument&) = delete;
    ScriptTreeDocument& operator=(const ScriptTreeDocument&) = delete;

    // An element of the page's markup with an id, under the root.
    xmlNodePtr AddElement(const char* name, const char* id)
    {
        xmlNodePtr element = xmlNewChild(m_root, nullptr, BAD_CAST name, nullptr);
        xmlSetProp(element, BAD_CAST "id", BAD_CAST id);
        return element;
    }

    // One script parsed into a new qvx-script element under the current node.
    xmlNodePtr RunScript(const std::string& text, int line = 1, int column = 1)
    {
        m_line = line;
        m_column = column;
        StartElement(L"script", 1, 1);
        xmlNodePtr script = m_current;
        const int depth = m_open;
        std::istringstream input(text);
        CJavaScript javaScript(nullptr, input, this);
        m_script = script;
        javaScript.Parse(1);
        m_script = nullptr;
        while (m_open + m_dropped > depth)
            EndCurrentElement();
        EndCurrentElement();
        return script;
    }

    void StartElement(const OsString& name, int line, int column) override
    {
        if (m_open >= 500)
        {
            ++m_dropped;
            return;
        }
        const std::string full = "qvx-" + OsToUtf8(name);
        m_current = xmlNewChild(m_current, nullptr, BAD_CAST full.c_str(), nullptr);
        ++m_open;
        SetPosition(line, column);
    }
    void EndCurrentElement() override
    {
        if (m_dropped > 0)
        {
            --m_dropped;
            return;
        }
        // The script never closes more than it opened.
        if (m_current == m_root || m_current == m_script)
        {
            ++m_overClosed;
            return;
        }
        m_current = m_current->parent;
        --m_open;
    }
    void SetAttribute(const OsString& name, const OsString& value) override
    {
        if (m_dropped == 0)
            xmlSetProp(m_current, BAD_CAST OsToUtf8(name).c_str(), BAD_CAST OsToUtf8(value).c_str());
    }
    void AppendText(const OsString& text) override
    {
        if (m_dropped == 0)
        {
            const std::string utf8 = OsToUtf8(text);
            xmlNodeAddContentLen(m_current, BAD_CAST utf8.data(), static_cast<int>(utf8.size()));
        }
    }
    void SetPosition(int line, int column) override
    {
        if (m_dropped > 0 || m_current == m_root)
            return;
        xmlSetProp(m_current, BAD_CAST "qvx-line", BAD_CAST std::to_string(line).c_str());
        xmlSetProp(m_current, BAD_CAST "qvx-col", BAD_CAST std::to_string(column).c_str());
    }
    int GetCurrentLine() const override { return m_line; }
    int GetCurrentColumn() const override { return m_column; }
    ScriptBehaviourState* GetScriptState() override { return &state; }
    xmlNodePtr GetCurrentNode() override { return m_current; }
    xmlDocPtr GetXmlDoc() override { return m_doc; }

    xmlNodePtr Root() const { return m_root; }
    xmlNodePtr Current() const { return m_current; }
    int OpenCount() const { return m_open; }
    // Closes asked for by a script beyond what it opened.
    int OverClosed() const { return m_overClosed; }

    ScriptBehaviourState state;

private:
    xmlDocPtr m_doc = nullptr;
    xmlNodePtr m_root = nullptr;
    xmlNodePtr m_current = nullptr;
    int m_open = 0;
    int m_dropped = 0;
    int m_overClosed = 0;
    xmlNodePtr m_script = nullptr;
    int m_line = 1;
    int m_column = 1;
};

// A short form of a subtree for comparisons: an element is its name without
// "qvx-", its attributes other than the position in brackets, then either
// ":text" when it holds only text or its children in parentheses; text among
// elements is quoted, line ends written as \n.
inline std::string CompactTree(xmlNodePtr node)
{
    auto escape = [](std::string text)
    {
        std::string out;
        for (char c : text)
            out += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
        return out;
    };
    if (node->type == XML_TEXT_NODE)
        return "\"" + escape(reinterpret_cast<const char*>(node->content)) + "\"";
    std::string name = reinterpret_cast<const char*>(node->name);
    if (name.rfind("qvx-", 0) == 0)
        name = name.substr(4);
    for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
    {
        const std::string key = reinterpret_cast<const char*>(attribute->name);
        if (key == "qvx-line" || key == "qvx-col")
            continue;
        xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
        name += "[" + key + "=" + (value ? reinterpret_cast<const char*>(value) : "") + "]";
        xmlFree(value);
    }
    bool hasElements = false;
    for (xmlNodePtr child = node->children; child; child = child->next)
        hasElements = hasElements || child->type == XML_ELEMENT_NODE;
    if (!hasElements)
    {
        xmlChar* text = xmlNodeGetContent(node);
        std::string content = text ? reinterpret_cast<const char*>(text) : "";
        xmlFree(text);
        return content.empty() ? name : name + ":" + escape(content);
    }
    std::string out = name + "(";
    bool first = true;
    for (xmlNodePtr child = node->children; child; child = child->next)
    {
        if (child->type != XML_ELEMENT_NODE && child->type != XML_TEXT_NODE)
            continue;
        out += (first ? "" : " ") + CompactTree(child);
        first = false;
    }
    return out + ")";
}
