// Predicates of the shipped rule set that were rewritten so that libxml2
// evaluates them faster select exactly the nodes their former text
// selected: on hand-made edge cases and on many generated documents.
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XmlNodeList.h"
#include "Settings/Rule.h"
#include "Settings/RuleSet.h"
#include "Settings/RuleTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{

// A rule's predicate before its rewrite.
struct FormerPredicate
{
    const char* ruleId;
    const char* xpath;
};

// The nearest heading before a heading (in document order, its ancestors
// not counted) was found with a filter over every element before it.
const FormerPredicate kHeadingSkipped{
    "AccHeadingSkipped",
    "//h3[preceding::*[self::h1 or self::h2 or self::h3 or self::h4 or self::h5 or self::h6][1][self::h1]] | "
    "//h4[preceding::*[self::h1 or self::h2 or self::h3 or self::h4 or self::h5 or self::h6][1][self::h1 or "
    "self::h2]] | "
    "//h5[preceding::*[self::h1 or self::h2 or self::h3 or self::h4 or self::h5 or self::h6][1][self::h1 or "
    "self::h2 or self::h3]] | "
    "//h6[preceding::*[self::h1 or self::h2 or self::h3 or self::h4 or self::h5 or self::h6][1][self::h1 or "
    "self::h2 or self::h3 or self::h4]]"};

struct HeadingCase
{
    const char* name;
    const char* body;
    // The headings both texts select.
    int found;
};

const HeadingCase kHeadingCases[] = {
    {"no heading at all", "<p>text</p>", 0},
    {"no heading before the first", "<h3>a</h3><h4>b</h4>", 0},
    {"a level skipped", "<h1>a</h1><h3>b</h3>", 1},
    {"each level in turn", "<h1>a</h1><h2>b</h2><h3>c</h3><h4>d</h4><h5>e</h5><h6>f</h6>", 0},
    {"every kind of skip",
     "<h1>a</h1><h3>b</h3><h2>c</h2><h4>d</h4><h3>e</h3><h5>f</h5><h4>g</h4><h6>h</h6><h1>i</h1><h6>j</h6>",
     5},
    {"going back up is no skip", "<h1>a</h1><h2>b</h2><h3>c</h3><h2>d</h2><h1>e</h1><h2>f</h2>", 0},
    {"headings in different subtrees",
     "<div><section><h1>a</h1></section></div><main><div><p><h3>b</h3></p></div></main>", 1},
    {"a nearer heading deep in an earlier subtree",
     "<h1>a</h1><div><div><div><h2>b</h2></div></div></div><section><h3>c</h3></section>", 0},
    {"a later heading in an earlier subtree is nearer",
     "<div><h2>a</h2><div><h1>b</h1></div></div><div><h4>c</h4><h3>d</h3></div>", 1},
    {"an enclosing heading is not before its content", "<h1>a</h1><h2><span><h4>b</h4></span></h2>", 1},
    {"a heading inside an earlier heading counts",
     "<h1>a<span><h2>b</h2></span></h1><h3>c</h3><h1>d<h2>e</h2></h1><h4>f</h4>", 1},
    {"other elements named like headings are no headings",
     "<h1>a</h1><H2>b</H2><h7>c</h7><hh2>d</hh2><h3>e</h3>", 1},
    {"headings in a namespace are no headings",
     "<h1>a</h1><x:h2 xmlns:x='urn:x'>b</x:h2><h2 xmlns='urn:y'>c</h2><h3>d</h3>", 1},
    {"headings in a namespace are not checked",
     "<h1>a</h1><x:h3 xmlns:x='urn:x'>b</x:h3><h3 xmlns='urn:y'>c</h3>", 0},
    {"text, comments and instructions between",
     "<h2>a</h2>text<!-- <h3>x</h3> --><?pi <h5>?>more<h5>b</h5><![CDATA[<h4>]]><h6>c</h6>", 1},
    {"attributes do not count", "<h1 id='h2'>a</h1><p h2='h2'>b</p><h3 class='h2'>c</h3>", 1},
    {"many headings after one",
     "<h1>a</h1><h3>b</h3><h4>c</h4><h1>d</h1><h4>e</h4><h2>f</h2><h5>g</h5><h2>h</h2><h6>i</h6>", 4},
};

// The nodes an expression selects on the document, in the order given.
std::vector<xmlNodePtr> Selected(const CXmlDoc& document, const OsString& xpath)
{
    const CXmlNodeList list = document.SelectNodes(xpath);
    std::vector<xmlNodePtr> nodes;
    for (int i = 0; i < list.GetCount(); ++i)
        nodes.push_back(list.GetItem(i).GetNode());
    return nodes;
}

// A document of nested sections with headings of any level, some of them
// inside headings or other elements, drawn from the generator.
std::string GeneratedBody(std::mt19937& random, int depth)
{
    static const char* const kNames[] = {"h1", "h2", "h3", "h4", "h5", "h6", "div", "p", "span", "H3"};
    std::string body;
    const int children = std::uniform_int_distribution<int>(0, depth > 3 ? 2 : 5)(random);
    for (int i = 0; i < children; ++i)
    {
        const char* name = kNames[std::uniform_int_distribution<int>(0, 9)(random)];
        body += std::string("<") + name + ">t";
        if (depth < 5 && std::uniform_int_distribution<int>(0, 2)(random) == 0)
            body += GeneratedBody(random, depth + 1);
        body += std::string("</") + name + ">";
    }
    return body;
}

class RewrittenPredicate : public RuleSetFixture
{
protected:
    void SetUp() override
    {
        RuleSetFixture::SetUp();
        LoadBuiltRuleSet();
    }

    // The shipped predicate and the former one select the same nodes on
    // the page; answers how many.
    static int SameSelection(const FormerPredicate& former, const std::string& body)
    {
        const CRule* rule = g_theRuleSet.FindRule(former.ruleId);
        if (!rule)
        {
            ADD_FAILURE() << former.ruleId << " is not in the rule set";
            return -1;
        }
        EXPECT_NE(rule->m_predicate, Utf8ToOs(former.xpath)) << former.ruleId << " is no longer rewritten";
        CXmlDoc document;
        document.LoadXML("<html><body>" + body + "</body></html>");
        const std::vector<xmlNodePtr> shipped = Selected(document, rule->m_predicate);
        EXPECT_EQ(shipped, Selected(document, Utf8ToOs(former.xpath))) << former.ruleId << " on " << body;
        return static_cast<int>(shipped.size());
    }
};

TEST_F(RewrittenPredicate, HeadingSkippedOnEdgeCases)
{
    for (const HeadingCase& page : kHeadingCases)
        EXPECT_EQ(SameSelection(kHeadingSkipped, page.body), page.found) << page.name;
}

TEST_F(RewrittenPredicate, HeadingSkippedOnGeneratedPages)
{
    std::mt19937 random(20261215);
    int found = 0;
    for (int page = 0; page < 400; ++page)
        found += SameSelection(kHeadingSkipped, GeneratedBody(random, 0));
    // The pages do skip levels, and not everywhere.
    EXPECT_GT(found, 100);
}

} // namespace
