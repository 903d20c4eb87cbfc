// SetPlainAttribute leaves the tree xmlSetProp leaves, in documents with a
// dictionary and without, and its interned values survive later changes
// and the document's freeing (the sanitizer build checks the frees).
#include "Foundation/Xml/XmlAttribute.h"
#include "Foundation/Xml/XmlDoc.h"

#include <gtest/gtest.h>

#include <libxml/xpath.h>

#include <string>
#include <vector>

namespace
{

const xmlChar* X(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

std::string Dump(xmlDocPtr doc)
{
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &text, &size);
    std::string dumped(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
    xmlFree(text);
    return dumped;
}

struct AttributeCase
{
    const char* name;
    const char* value;
    bool intern;
};

// An element with the attributes the case sets, each through the setter.
std::string Build(bool dictionary, const std::vector<AttributeCase>& sets, bool plain)
{
    CXmlDoc doc;
    if (dictionary)
        doc.NewDocWithDictionary();
    else
        doc.NewDoc();
    xmlNodePtr root = xmlNewDocNode(doc.GetDoc(), nullptr, X("doc"), nullptr);
    xmlDocSetRootElement(doc.GetDoc(), root);
    xmlNewNs(root, X("http://www.w3.org/1999/xlink"), X("xlink"));
    for (const AttributeCase& set : sets)
    {
        if (plain)
            EXPECT_NE(SetPlainAttribute(root, X(set.name), X(set.value), set.intern), nullptr) << set.name;
        else
            xmlSetProp(root, X(set.name), X(set.value));
    }
    return Dump(doc.GetDoc());
}

} // namespace

TEST(XmlAttribute, LeavesTheTreeXmlSetPropLeaves)
{
    const std::vector<std::vector<AttributeCase>> cases{
        // New attributes, interned or not, in order.
        {{"qvx-line", "12", true}, {"qvx-col", "3", true}, {"href", "a b", false}},
        // A second value for a name replaces the first in its place.
        {{"qvx-line", "12", true}, {"class", "x", false}, {"qvx-line", "13", true}},
        {{"id", "one", false}, {"id", "two", true}},
        // Prefixed names go through xmlSetProp, bound or not.
        {{"xml:lang", "en", true}, {"xlink:href", "#a", true}, {"other:name", "v", true}},
        // Empty values and values with markup characters.
        {{"empty", "", true}, {"text", "<&\"'>", true}},
    };
    for (const bool dictionary : {true, false})
        for (const auto& sets : cases)
            EXPECT_EQ(Build(dictionary, sets, true), Build(dictionary, sets, false))
                << dictionary << " " << sets.front().name;
}

TEST(XmlAttribute, InternedValuesSurviveChangesAndXPath)
{
    CXmlDoc doc;
    doc.NewDocWithDictionary();
    xmlNodePtr root = xmlNewDocNode(doc.GetDoc(), nullptr, X("doc"), nullptr);
    xmlDocSetRootElement(doc.GetDoc(), root);
    for (int i = 0; i < 3; ++i)
    {
        xmlNodePtr child = xmlNewChild(root, nullptr, X("p"), nullptr);
        SetPlainAttribute(child, X("qvx-line"), X("7"), true);
    }
    // The same number on each element is one string of the dictionary.
    xmlNodePtr first = root->children;
    EXPECT_EQ(first->properties->children->content, first->next->properties->children->content);
    EXPECT_EQ(xmlDictOwns(doc.GetDoc()->dict, first->properties->children->content), 1);
    // Replaced, appended to and read: the dictionary's string is left alone.
    xmlSetProp(first, X("qvx-line"), X("8"));
    xmlNodeAddContent(first->next->properties->children, X("0"));
    xmlNodeSetContent(first->next->next->properties->children, X("9"));
    EXPECT_EQ(doc.SelectNodes(L"/doc/p[@qvx-line = '7']").GetCount(), 0);
    EXPECT_EQ(doc.SelectNodes(L"/doc/p[@qvx-line = '8']").GetCount(), 1);
    EXPECT_EQ(doc.SelectNodes(L"/doc/p[@qvx-line = '70']").GetCount(), 1);
    EXPECT_EQ(doc.SelectNodes(L"/doc/p[@qvx-line = '9']").GetCount(), 1);
    // Copied into a document without a dictionary, and removed.
    xmlDocPtr other = xmlNewDoc(X("1.0"));
    xmlDocSetRootElement(other, xmlDocCopyNode(root, other, 1));
    xmlNodePtr last = root->last;
    xmlUnlinkNode(last);
    xmlFreeNode(last);
    EXPECT_NE(Dump(other).find("qvx-line=\"9\""), std::string::npos);
    xmlFreeDoc(other);
}
