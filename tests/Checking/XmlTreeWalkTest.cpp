// The tree walk's attribute reading gives what libxml2's own xmlGetProp gives.
#include "Checking/XmlTreeWalk.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <memory>
#include <string>

namespace
{

struct DocFree
{
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

DocPtr ReadDocument(const std::string& text)
{
    return DocPtr(xmlReadMemory(text.data(), static_cast<int>(text.size()), "test.xml", nullptr, 0));
}

// What xmlGetProp gives, as GetNodeAttribute reports it.
utfstring ByLibxml(xmlNodePtr node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return {};
    utfstring text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

TEST(XmlTreeWalk, GetNodeAttributeGivesWhatXmlGetPropGives)
{
    const std::string plain =
        R"(<r xmlns:x="urn:x"><e a="one" b="" x:c="ns" c="second" d="t&amp;u"/><f/></r>)";
    const std::string typed = R"(<!DOCTYPE r [<!ATTLIST e k CDATA "kept"><!ENTITY w "word">]>)"
                              R"(<r><e a="&w; and more"/><g/></r>)";
    struct Case
    {
        const std::string* document;
        const char* element;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {&plain, "e", "a", "one"},          // one text, read in place
        {&plain, "e", "b", ""},             // present and empty
        {&plain, "e", "c", "ns"},           // the first of the name, in any namespace
        {&plain, "e", "d", "t&u"},          // a reference already expanded
        {&plain, "e", "zz", ""},            // missing
        {&plain, "f", "a", ""},             // no attributes at all
        {&typed, "e", "k", "kept"},         // a default of the type definition
        {&typed, "g", "k", ""},             // declared for another element
        {&typed, "e", "a", "word and more"} // more than one child: left to libxml2
    };
    for (const Case& test : cases)
    {
        const DocPtr doc = ReadDocument(*test.document);
        ASSERT_NE(doc, nullptr);
        xmlNodePtr element = xmlDocGetRootElement(doc.get())->children;
        while (element && (element->type != XML_ELEMENT_NODE ||
                           std::string(reinterpret_cast<const char*>(element->name)) != test.element))
            element = element->next;
        ASSERT_NE(element, nullptr) << test.element;
        const std::string label = std::string(test.element) + "/@" + test.name;
        EXPECT_EQ(GetNodeAttribute(element, test.name), test.expected) << label;
        EXPECT_EQ(GetNodeAttribute(element, test.name), ByLibxml(element, test.name)) << label;
    }
    // Other nodes have no attributes.
    const DocPtr doc = ReadDocument("<r>text</r>");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(GetNodeAttribute(xmlDocGetRootElement(doc.get())->children, "a"), "");
    EXPECT_EQ(GetNodeAttribute(nullptr, "a"), "");
}

} // namespace
