// The rules' expressions a check keeps compiled: a compiled expression
// selects, gives and counts what its text does through the document's own
// context, and the scope that keeps them is the thread's own and leaves
// none behind.
#include "Checking/RuleExpressionScope.h"
#include "Checking/XPathBudget.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XmlNodeList.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{

// Evaluates the same XPath expressions as text and in compiled form over one small document, and
// expects equal nodes, values and step counts. The fixture loads this document for each of its
// tests, and a CXPathExpressionCache turns a text into the compiled form that documents and nodes
// accept. The last test needs no document: it follows which cache CRuleExpressionScope makes
// current on a thread as scopes open and close.
constexpr char kDocument[] =
    "<doc><ul><li><a href='one.html' n='3'>One</a></li>"
    "<li><a href='two.html#top' n='4.5'>Two</a><ul><li><a href='three.html'>3</a></li>"
    "</ul></li></ul><td h='cell'><a role='link' href='four.html'>Four</a></td></doc>";

// Plain node pointers let two results be compared with ==, by identity and order. The nodes belong
// to the document, which has to outlive the vector.
std::vector<xmlNodePtr> Nodes(const CXmlNodeList& list)
{
    std::vector<xmlNodePtr> nodes;
    for (int i = 0; i < list.GetCount(); ++i)
        nodes.push_back(list.GetItem(i).GetNode());
    return nodes;
}

// Expressions as the link rules, link labels and statistics rules write
// them, with one that does not compile and one libxml2 may reorder.
const std::vector<OsString> kExpressions = {
    L"//a[ @href ]",
    L"@href",
    L"concat( substring-before( concat( @href, '#' ), '#' ), '!' )",
    L"@n * 2",
    L"count( ancestor::li )",
    L"self::*[ @role='link' ]",
    L"parent::li/parent::ul/parent::li/*[ not(self::ul) ]",
    L"ancestor::td/@h",
    L"(//a | //li)[1]",
    L"//a[",
};

class RuleExpressionScopeTest : public ::testing::Test
{
protected:
    void SetUp() override { m_document.LoadXML(kDocument); }

    CXmlDoc m_document;
};

TEST_F(RuleExpressionScopeTest, CompiledExpressionsGiveWhatTheirTextsGive)
{
    CXPathExpressionCache cache;
    const std::vector<xmlNodePtr> anchors = Nodes(m_document.SelectNodes(L"//a"));
    // Stops here if the anchors are missing, since the loop over them would otherwise compare
    // nothing and pass.
    ASSERT_EQ(anchors.size(), 4u);
    // The second round asks the same cache for the same texts again, so an expression that has
    // been evaluated before must still give the same results.
    for (int round = 0; round < 2; ++round)
        for (const OsString& xpath : kExpressions)
        {
            SCOPED_TRACE(OsToUtf8(xpath));
            unsigned long textSteps = 0;
            unsigned long compiledSteps = 0;
            std::vector<xmlNodePtr> byText;
            std::vector<xmlNodePtr> byCompiled;
            {
                // Each form runs under a budget of its own in its own block, so the steps of one
                // don't add to the other's.
                const CXPathBudget budget(m_document, CXPathBudget::kRuleSteps);
                byText = Nodes(m_document.SelectNodes(xpath));
                textSteps = budget.Used();
            }
            {
                const CXPathBudget budget(m_document, CXPathBudget::kRuleSteps);
                byCompiled = Nodes(m_document.SelectNodes(cache.Get(xpath)));
                compiledSteps = budget.Used();
            }
            EXPECT_EQ(byCompiled, byText);
            // Equal steps mean that a rule uses up its budget at the same point in either form.
            EXPECT_EQ(compiledSteps, textSteps);
            for (const xmlNodePtr anchor : anchors)
            {
                // Relative expressions need an anchor as context: @n * 2 is 6 on the first and 9
                // on the second. The last two have no n, so the product is NaN, and both forms
                // must turn that into the same values.
                const CXmlNode node(anchor);
                EXPECT_EQ(node.EvalString(cache.Get(xpath)), node.EvalString(xpath));
                EXPECT_EQ(node.EvalInt64(cache.Get(xpath)), node.EvalInt64(xpath));
                EXPECT_EQ(node.SelectSingleNode(cache.Get(xpath)).GetNode(),
                          node.SelectSingleNode(xpath).GetNode());
            }
        }
}

TEST_F(RuleExpressionScopeTest, NoCompiledExpressionFindsNothing)
{
    const CXmlNode anchor = m_document.SelectSingleNode(L"//a");
    // The cast picks the overload for compiled expressions.
    EXPECT_EQ(m_document.SelectNodes(static_cast<xmlXPathCompExprPtr>(nullptr)).GetCount(), 0);
    EXPECT_EQ(anchor.EvalString(static_cast<xmlXPathCompExprPtr>(nullptr)), "");
    EXPECT_EQ(anchor.EvalInt64(static_cast<xmlXPathCompExprPtr>(nullptr)), 0);
    EXPECT_TRUE(anchor.SelectSingleNode(static_cast<xmlXPathCompExprPtr>(nullptr)).IsEmpty());
    CXPathExpressionCache cache;
    EXPECT_TRUE(CXmlNode().SelectSingleNode(cache.Get(L"self::*")).IsEmpty());
    // A string literal needs nothing from the document, yet an empty node still gives an empty
    // string.
    EXPECT_EQ(CXmlNode().EvalString(cache.Get(L"'text'")), "");
}

TEST(RuleExpressionScope, IsTheThreadsOwnAndNestsAndLeavesNoneBehind)
{
    EXPECT_EQ(CRuleExpressionScope::Current(), nullptr);
    {
        const CRuleExpressionScope outer;
        CXPathExpressionCache* const outerCache = CRuleExpressionScope::Current();
        ASSERT_NE(outerCache, nullptr);
        // Starts as the outer cache, so a null afterwards can only have been written by the other
        // thread.
        CXPathExpressionCache* seenElsewhere = outerCache;
        std::thread([&seenElsewhere] { seenElsewhere = CRuleExpressionScope::Current(); }).join();
        EXPECT_EQ(seenElsewhere, nullptr);
        {
            const CRuleExpressionScope inner;
            EXPECT_NE(CRuleExpressionScope::Current(), nullptr);
            // A nested scope brings its own cache; the outer one is set aside and is current again
            // once the inner scope ends.
            EXPECT_NE(CRuleExpressionScope::Current(), outerCache);
        }
        EXPECT_EQ(CRuleExpressionScope::Current(), outerCache);
    }
    EXPECT_EQ(CRuleExpressionScope::Current(), nullptr);
}

} // namespace
