// Compiled expressions kept for a thread: they select what their text
// selects, are compiled once, and count the steps their text counts even
// where libxml2 reorders a compiled expression as it evaluates it.
#include "Foundation/Xml/XPathExpressionCache.h"
#include "Checking/XPathBudget.h"
#include "Foundation/Xml/XPathContext.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XmlNodeList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Many x elements, a few y elements in a subtree, and more x after them.
std::string Document()
{
    std::string xml = "<r>";
    for (int i = 0; i < 50; ++i)
        xml += "<x/>";
    xml += "<a><y/><y/><y/></a><b><x/><x/><x/><x/><x/></b></r>";
    return xml;
}

std::vector<xmlNodePtr> Nodes(const CXmlNodeList& list)
{
    std::vector<xmlNodePtr> nodes;
    for (int i = 0; i < list.GetCount(); ++i)
        nodes.push_back(list.GetItem(i).GetNode());
    return nodes;
}

// The steps one evaluation of the compiled expression counts.
unsigned long Steps(const CXPathContext& context, xmlXPathCompExprPtr compiled)
{
    const CXPathBudget budget(context.Get(), CXPathBudget::kRuleSteps);
    const CXmlNodeList result = context.SelectNodes(compiled);
    return budget.Used();
}

unsigned long TextSteps(const CXPathContext& context, const OsString& xpath)
{
    const CXPathBudget budget(context.Get(), CXPathBudget::kRuleSteps);
    const CXmlNodeList result = context.SelectNodes(xpath);
    return budget.Used();
}

class XPathExpressionCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { m_document.LoadXML(Document()); }

    CXmlDoc m_document;
    CXPathExpressionCache m_cache;
};

TEST_F(XPathExpressionCacheTest, KeepsAnExpressionAndSelectsWhatItsTextSelects)
{
    const CXPathContext context(m_document);
    const OsString xpath = L"//b/x | //y";
    const xmlXPathCompExprPtr compiled = m_cache.Get(xpath);
    ASSERT_NE(compiled, nullptr);
    EXPECT_EQ(m_cache.Get(xpath), compiled);
    const std::vector<xmlNodePtr> expected = Nodes(context.SelectNodes(xpath));
    EXPECT_EQ(expected.size(), 8u);
    EXPECT_EQ(Nodes(context.SelectNodes(compiled)), expected);
    EXPECT_EQ(Steps(context, compiled), TextSteps(context, xpath));
    // Kept from one document to the next.
    CXmlDoc other;
    other.LoadXML("<r><y/></r>");
    const CXPathContext otherContext(other);
    EXPECT_EQ(Nodes(otherContext.SelectNodes(m_cache.Get(xpath))).size(), 1u);
    EXPECT_EQ(Nodes(context.SelectNodes(m_cache.Get(xpath))), expected);
}

TEST_F(XPathExpressionCacheTest, AnExpressionThatDoesNotCompileSelectsNothing)
{
    const CXPathContext context(m_document);
    EXPECT_EQ(m_cache.Get(L"//x[@"), nullptr);
    EXPECT_EQ(m_cache.Get(L"//x[@"), nullptr);
    EXPECT_EQ(context.SelectNodes(nullptr).GetResult(), nullptr);
    EXPECT_EQ(context.SelectNodes(L"//x[@").GetResult(), nullptr);
}

TEST_F(XPathExpressionCacheTest, AnExpressionLibxmlReordersCountsTheStepsOfItsText)
{
    const CXPathContext context(m_document);
    for (const OsString xpath : {L"(//x | //y)[1]", L"(//x | //y)[last()]", L"//y[(preceding::x | //b)[1]]"})
    {
        const unsigned long expected = TextSteps(context, xpath);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Steps(context, m_cache.Get(xpath)), expected) << i;
        EXPECT_EQ(Nodes(context.SelectNodes(m_cache.Get(xpath))), Nodes(context.SelectNodes(xpath)));
    }
}

TEST(XPathExpressionCache, KnowsTheTextsLibxmlMayReorder)
{
    struct Case
    {
        const wchar_t* xpath;
        bool reorders;
    };
    const Case cases[] = {
        {L"(//a | //b)[1]", true},
        {L"( //a|//b ) \n\t [last()]", true},
        {L"id('x')[1] | //a", true},
        // Told apart by their text alone: literals count too.
        {L"//a[@x=')['] | //b", true},
        {L"//a | //b", false},
        {L"//a[@x='|']", false},
        {L"(//a)[1]", false},
        {L"//a[normalize-space(.)='']", false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(CXPathExpressionCache::MayReorder(test.xpath), test.reorders) << test.xpath;
}

} // namespace
