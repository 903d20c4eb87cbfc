#pragma once
// An SVG drawing kept as the text libxml2 writes for the same tree, written
// as it is drawn rather than built as a tree of nodes first: a site map
// draws tens of elements a page, and a tree of them took several times the
// text's memory and most of the drawing's time.
//
// Two texts are kept side by side: the indented one of GetXml (a map page
// embeds it) and the plain one of SaveDoc (the .svg file). They follow
// libxml2's serialiser: attributes in the order first set (setting one again
// replaces its value in place), an element without content closed as "/>",
// and no indentation inside an element whose content is text.
//
// Elements are written in document order: an attribute belongs to the
// element opened last, until it has content; text goes into the element
// opened last, which then takes no child elements.
#include "Foundation/Text/BlockText.h"
#include "Platform/StringTypes.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CSvgDocument
{
public:
    // An empty document to draw into, replacing what was drawn.
    void NewDoc();
    // No document at all.
    void Close();
    bool HasDocument() const { return m_open; }

    // Opens an element inside the innermost open one (the root when none is
    // open), with these namespace declarations written before its
    // attributes: pairs of prefix (empty for the default) and address.
    void OpenElement(std::string_view name,
                     const std::vector<std::pair<std::string, std::string>>& namespaces = {});
    void SetAttribute(std::string_view name, std::string_view value);
    // Text inside the element opened last (none when empty).
    void AddText(std::string_view text);
    void CloseElement();
    // How many elements are open, the root included.
    size_t Depth() const { return m_open ? m_stack.size() : 0; }

    // The root element and what it holds, indented, with every open element
    // closed; left as it was when there is no root.
    void GetXml(utfstring& xml) const;
    // Writes the document (XML declaration, then the root unindented) over
    // the file, which keeps its previous content when the write fails.
    void SaveDoc(const OsString& path) const;

private:
    struct Element
    {
        std::string name;
        // Whether its start tag is written yet; until then the attributes
        // wait here.
        bool started = false;
        // Whether its content is indented (element children only).
        bool indented = false;
        std::vector<std::pair<std::string, std::string>> namespaces;
        std::vector<std::pair<std::string, std::string>> attributes;
    };

    // "<name" with the element's namespaces and attributes, in both texts.
    void AppendStartTags(const Element& element);
    // The same text at the end of both.
    void AppendToBoth(std::string_view text);
    // Writes the start tag of the element opened last, when it is waiting.
    void StartPending(bool forText);
    // The end of the element in one of the texts: its whole tag when it
    // has no content, else its end tag.
    static void AppendEnd(std::string& out, const Element& element, size_t level, bool indentedText);
    // The ends of the open elements, innermost first, for either text.
    std::string Closing(bool indented) const;

    bool m_open = false;
    bool m_hasRoot = false;
    std::vector<Element> m_stack;
    CBlockText m_indented;
    CBlockText m_plain;
    // A tag or text written here first, then to the texts; kept for its
    // memory.
    std::string m_scratch;
};
