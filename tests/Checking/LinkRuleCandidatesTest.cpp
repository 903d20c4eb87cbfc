// The link rules' one walk: for every node path it answers, it selects the
// elements the node path's XPath selects, in the same order, on copies with
// the shapes that could tell them apart; what it does not answer for is left
// to XPath; and the step bounds it relies on hold for what XPath counts.
#include "Checking/LinkRuleCandidates.h"
#include "Checking/XPathBudget.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XPathExpressionCache.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XmlNodeList.h"
#include "Settings/ParseLinkRule.h"

#include <gtest/gtest.h>

#include <libxml/tree.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Holds the link rules' walk against libxml2's XPath as the reference. Nodes turns an XPath result
// into plain pointers, so that the two selections compare by identity and order. The fixture's
// Walk registers a rule with fresh candidates, selects under a step budget and keeps the shape
// that the bounds are computed from; an empty optional means that the rule is left to XPath. The
// sample copies are crossed with the node paths the walk answers, once for the selection and once
// for the steps. The last two tests drive the candidates directly, to set the step count and to
// change the tree between selections.
std::vector<xmlNodePtr> Nodes(const CXmlNodeList& list)
{
    std::vector<xmlNodePtr> nodes;
    for (int i = 0; i < list.GetCount(); ++i)
        nodes.push_back(list.GetItem(i).GetNode());
    return nodes;
}

// The default value expression is one the walk accepts, so with it the node path alone decides
// whether a rule is answered.
CParseLinkRule Rule(const char* nodePath, const char* valueExpr = "@href")
{
    CParseLinkRule rule;
    rule.m_nodePath = nodePath;
    rule.m_valueExpr = valueExpr;
    return rule;
}

// Has to stay above kDocuments, which is built from it: globals of one source file are initialized
// in the order of their definitions.
const std::string kLongValue(100000, 'x');

// Copies that tell a walk from XPath apart: the root itself a candidate,
// nesting, names in other cases and namespaces, other node kinds, a
// document type, attributes of the names on other elements, spacing in
// values, empty values, a long value.
const std::vector<std::string> kDocuments = {
    "<a href='root'><a href='inner'><a/></a><b href='b'/><A href='upper'/></a>",
    "<!DOCTYPE doc [<!ELEMENT doc ANY>]><doc><!-- c --><?pi x?><![CDATA[<a href='no'/>]]>"
    "<p><a href='1'>one</a><area href='2' nohref=''/><area href='3'/></p>"
    "<x:a xmlns:x='urn:x' href='ns'/><a xmlns='urn:d' href='default'/><a href=''/></doc>",
    "<html><head><link rel='stylesheet' href='s.css'/><link rel=' next\tprev ' href='n.html'/>"
    "<link rel='icon apple-touch-icon' href='i.png'/><link rel='canonical' href='c.html' title='t'/>"
    "<link rel='alternate stylesheet' href='alt.css'/></head><body>"
    "<img src='1.png' srcset='1x.png 1x, 2x.png 2x'/><picture><source srcset='s.webp'/>"
    "<source src='v.mp4'/><img src='m.png' ismap=''/></picture><video poster='p.png' src='v.webm'>"
    "<track src='t.vtt'/></video><input type='image' src='in.png'/><input type='text' src='no.png'/>"
    "<form action='f' method='get'/><form action='g' method='post'/><form action='h'/>"
    "<script src='a.js'/><script src='b.js' type='module'/><script src='c.js' type='text/plain'/>"
    "<iframe src='f.html' title='frame'/><iframe srcdoc='&lt;p&gt;' src='x.html'/>"
    "<object data='o.swf'/><embed src='e.swf'/><audio src='a.ogg'/></body></html>",
    "<doc><ul><li><a href='x' title='" + kLongValue + "'>" + kLongValue +
        "</a><ul><li><a href='y' qvx-acc-role='link'>y</a></li></ul></li></ul>"
        "<table><tr><td qvx-acc-cell-headers='h'><p><a href='cell' rel='" +
        kLongValue +
        " next'/></p></td>"
        "</tr></table></doc>",
    "<empty/>",
};

// The rule set's own node paths and others of the form the walk answers.
const std::vector<const char*> kAnsweredPaths = {
    "//a[@href]",
    "//area[@href and not(@nohref)]",
    "//frame[@src]",
    "//iframe[@src and not(@srcdoc)]",
    "//iframe[@srcdoc]",
    "//img[@src and not(@ismap)]",
    "//img[@srcset] | //source[@srcset]",
    "//img[@src and @ismap]",
    "//input[@type='image' and @src]",
    "//video[@poster]",
    "//link[@href][contains(concat(' ', normalize-space(@rel), ' '), ' stylesheet ')]",
    "//link[@href][contains(concat(' ', normalize-space(@rel), ' '), ' icon ') or "
    "contains(concat(' ', normalize-space(@rel), ' '), ' apple-touch-icon ')]",
    "//link[@href][contains(concat(' ', normalize-space(@rel), ' '), ' alternate ') or "
    "contains(concat(' ', normalize-space(@rel), ' '), ' next ') or "
    "contains(concat(' ', normalize-space(@rel), ' '), ' prev ')]"
    "[not(contains(concat(' ', normalize-space(@rel), ' '), ' stylesheet '))]",
    "//script[@src][not(@type) or @type='text/javascript' or @type='application/javascript' or "
    "@type='module']",
    "//audio[@src] | //video[@src] | //source[@src] | //track[@src] | //embed[@src]",
    "//object[@data]",
    "//form[@action][not(@method) or @method='get']",
    "//a",
    " //a [ @href != '' ] ",
    "//a[starts-with(@href, 'r') or @href = \"x\"][true()]",
    "//a[string(@href)]",
    "//a[normalize-space(.)]",
    "//a[local-name() = 'a'][name(.) = 'a'][boolean(@href)][not(false())]",
    "//a[substring-after(@href, 'c') = 'ell' or substring-before(@href, 'e') = 'c']",
    "//b | //a",
    "//link[(@href)]",
};

// Node paths the walk leaves to XPath: positions, numbers, paths, other
// axes, wildcards, functions that count or walk, variables, a name twice,
// broken text.
const std::vector<const char*> kXPathPaths = {
    "//a[1]",
    "//a[last()]",
    "//a[position() = 1]",
    "//a[@href][2]",
    "//a[count(@*)]",
    "//a[string-length(@href)]",
    "//a[a]",
    "//a[../p]",
    "//a[ancestor::li]",
    "//a[@*]",
    "//*[@href]",
    "//a/b",
    "/doc//a",
    "//x:a",
    "//a[$v]",
    "//a[translate(@href, 'a', 'b')]",
    "//a[lang('en')]",
    "//a[@href] | //a[@title]",
    "//a[@href",
    "//a['open]",
    "//a[@href = 'x' and]",
    "//a[(@href]",
    "//a[@href)]",
    "//a[unknown(@href)]",
    "//a[.//b]",
    "//a[@href]/@href",
    "(//a)[@href]",
    "",
    "//",
    "//a | ",
};

// One cache of compiled expressions serves the Walk calls of a test, while m_shape is overwritten
// by each call and describes the document walked last.
class LinkRuleCandidatesTest : public ::testing::Test
{
protected:
    // The walk's selection, with the steps it took under a rule's budget.
    std::optional<std::vector<xmlNodePtr>> Walk(CXmlDoc& document, const CParseLinkRule& rule,
                                                unsigned long* steps = nullptr)
    {
        // New candidates for each call, so no element list is carried over from an earlier rule or
        // document.
        CLinkRuleCandidates candidates(document.GetDoc());
        // Registration comes before Select, here and in the tests that use the candidates
        // directly.
        candidates.Register(rule);
        const CXPathBudget budget(document, CXPathBudget::kRuleSteps);
        std::optional<std::vector<xmlNodePtr>> selected =
            candidates.Select(rule, document.GetContext(), m_compiled);
        if (steps)
            *steps = budget.Used();
        // Copied out because the candidates end with this function and the bounds are computed
        // later.
        m_shape = candidates.GetShape();
        return selected;
    }

    CXPathExpressionCache m_compiled;
    CLinkRuleCandidates::CShape m_shape;
};

} // namespace

TEST_F(LinkRuleCandidatesTest, SelectsWhatXPathSelectsInTheSameOrder)
{
    for (const std::string& text : kDocuments)
    {
        CXmlDoc document;
        document.LoadXML(text);
        for (const char* path : kAnsweredPaths)
        {
            // The text is cut to 60 characters because one of the documents holds values of
            // 100,000.
            SCOPED_TRACE(std::string(path) + " on " + text.substr(0, 60));
            const CParseLinkRule rule = Rule(path);
            const std::optional<std::vector<xmlNodePtr>> walked = Walk(document, rule);
            // An empty list is a valid answer and differs from no answer: on the document with
            // only an empty element the optional must still hold a list.
            ASSERT_TRUE(walked.has_value());
            // Compares order as well. For //b | //a on the first document both must give the three
            // a elements and then the b, in document order and not in the order of the branches.
            EXPECT_EQ(*walked, Nodes(document.SelectNodes(Utf8ToOs(path))));
            // The context is left as an XPath selection of the document leaves it.
            EXPECT_EQ(document.GetContext()->node, reinterpret_cast<xmlNodePtr>(document.GetDoc()));
        }
    }
}

TEST_F(LinkRuleCandidatesTest, LeavesOtherNodePathsAndExpressionsToXPath)
{
    CXmlDoc document;
    // This document has a elements that paths such as //a[1] match, so a missing result means that
    // the walk declined, not that nothing was found.
    document.LoadXML(kDocuments[0]);
    for (const char* path : kXPathPaths)
    {
        SCOPED_TRACE(path);
        // The path is refused from its text alone, and Select must then decline the registered
        // rule too, not answer with an empty list.
        EXPECT_FALSE(CLinkRuleCandidates::ParseNodePath(path).has_value());
        EXPECT_FALSE(Walk(document, Rule(path)).has_value());
    }
    // A value or context the bounds cannot weigh, and a rule that parses
    // resources inline into the copy.
    EXPECT_FALSE(Walk(document, Rule("//a[@href]", "count(//a)")).has_value());
    // The walk answers this node path by itself, so the refusal comes from the context expression,
    // whose parent step leaves the element.
    CParseLinkRule context = Rule("//a[@href]");
    context.m_contexts["text"] = "string(../b)";
    EXPECT_FALSE(Walk(document, context).has_value());
    CParseLinkRule inlined = Rule("//a[@href]");
    inlined.m_parseInline = 1;
    EXPECT_FALSE(Walk(document, inlined).has_value());
    // An entity reference in the copy.
    CXmlDoc withReference;
    withReference.LoadXML("<doc><a href='1'/></doc>");
    // The reference node is added by hand, since the parser turns the predefined amp entity into
    // plain text. From here on the document owns and frees the node.
    xmlAddChild(xmlDocGetRootElement(withReference.GetDoc()),
                xmlNewReference(withReference.GetDoc(), reinterpret_cast<const xmlChar*>("&amp;")));
    EXPECT_FALSE(Walk(withReference, Rule("//a[@href]")).has_value());
}

TEST(LinkRuleCandidates, TellsSimpleExpressions)
{
    // Simple expressions read the element itself or its attributes, join tests with and, or, = and
    // !=, and call a limited set of functions. Numbers, arithmetic, ordering, paths and variables
    // are not simple. Broken text gives false as well, so callers need no separate syntax check.
    const std::vector<std::pair<const char*, bool>> table = {
        {"@href", true},
        {"substring-before(concat(normalize-space(@srcset), ' '), ' ')", true},
        {"normalize-space(.)", true},
        {"@a = 'x' and (@b != \"y\" or not(@c))", true},
        {"true()", true},
        {"", false},
        {"@", false},
        {"1", false},
        {"@a = 1", false},
        {"-@a", false},
        {"@a + @b", false},
        {"@a * 2", false},
        {"@a div 2", false},
        {"..", false},
        {"./a", false},
        {"a", false},
        {"@a and", false},
        {"@a @b", false},
        {"(@a", false},
        {"@a)", false},
        {"concat(@a,)", false},
        {", @a", false},
        {"@a < 'b'", false},
        {"@x:y", false},
        {"'open", false},
        {"position()", false},
        {"string-length(@a)", false},
        {"translate(@a, 'a', 'b')", false},
        {"$v", false},
    };
    for (const auto& [expression, simple] : table)
        EXPECT_EQ(CLinkRuleCandidates::IsSimpleExpression(expression), simple) << expression;
}

TEST_F(LinkRuleCandidatesTest, StepBoundsHoldForWhatXPathCounts)
{
    // Each way of selecting, and every value and name a found element's link
    // evaluates, stays within the bounds the walk's choice relies on.
    static const OsString kNameExpressions[] = {
        L"self::*[ @qvx-acc-role='link']",
        L"parent::li/parent::ul/parent::li/*[ not(self::ul) ]",
        L"ancestor::td/@qvx-acc-cell-headers",
    };
    // The fourth document has a title, a rel and an element text of 100,000 characters or more, so
    // the last three expressions are also measured on long strings.
    static const char* const kValues[] = {
        "@href",
        "normalize-space(.)",
        "substring-before(concat(normalize-space(@rel), ' '), ' ')",
        "contains(concat(' ', normalize-space(@title), ' '), ' y ')",
    };
    for (const std::string& text : kDocuments)
    {
        CXmlDoc document;
        document.LoadXML(text);
        for (const char* path : kAnsweredPaths)
        {
            SCOPED_TRACE(std::string(path) + " on " + text.substr(0, 60));
            const CParseLinkRule rule = Rule(path);
            unsigned long walkSteps = 0;
            const std::optional<std::vector<xmlNodePtr>> walked = Walk(document, rule, &walkSteps);
            ASSERT_TRUE(walked.has_value());
            // Parsed a second time to get the branch names and their number, which the selection
            // bound needs.
            const std::optional<std::vector<CLinkRuleCandidates::CBranch>> branches =
                CLinkRuleCandidates::ParseNodePath(path);
            ASSERT_TRUE(branches.has_value());
            unsigned long candidates = 0;
            // Counts the elements of each name before any predicate. For //img[@srcset] |
            // //source[@srcset] on the third document that is 2 + 2 = 4 candidates, though only 2
            // are selected.
            for (const CLinkRuleCandidates::CBranch& branch : *branches)
                candidates += static_cast<unsigned long>(
                    document.SelectNodes(L"//" + Utf8ToOs(branch.m_name)).GetCount());
            unsigned long xpathSteps = 0;
            {
                // The inner block ends this budget as soon as its count is read, before the ones
                // for single expressions begin.
                const CXPathBudget budget(document, CXPathBudget::kRuleSteps);
                document.SelectNodes(Utf8ToOs(path));
                xpathSteps = budget.Used();
            }
            // One bound covers both ways of selecting, so it can be known before the choice
            // between them. m_shape must still be the one from the Walk call above.
            const double selection =
                CLinkRuleCandidates::SelectionSteps(branches->size(), candidates, walkSteps, m_shape);
            EXPECT_LE(xpathSteps, selection);
            EXPECT_LE(walkSteps, selection);
            for (const xmlNodePtr element : *walked)
            {
                unsigned long attributes = 0;
                // libxml2 keeps namespace declarations in a list of their own, so only real
                // attributes are counted here.
                for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next)
                    ++attributes;
                const CXmlNode node(element);
                for (const char* value : kValues)
                {
                    // A budget for each expression, so that its steps are held against its own
                    // bound and do not add up with the others.
                    const CXPathBudget budget(document, CXPathBudget::kRuleSteps);
                    node.EvalString(Utf8ToOs(value));
                    // The bound grows with the length of the expression and the number of
                    // attributes, but takes no account of how long the values are.
                    EXPECT_LE(budget.Used(), CLinkRuleCandidates::SimpleSteps(std::strlen(value), attributes))
                        << value;
                }
                for (const OsString& name : kNameExpressions)
                {
                    const CXPathBudget budget(document, CXPathBudget::kRuleSteps);
                    node.SelectSingleNode(name);
                    // Name expressions go to parents, ancestors and siblings, so their bound comes
                    // from the shape of the whole document and not from the element.
                    EXPECT_LE(budget.Used(), CLinkRuleCandidates::NameSteps(m_shape)) << OsToUtf8(name);
                }
            }
        }
    }
}

TEST_F(LinkRuleCandidatesTest, NearTheBudgetXPathSelectsFromTheSameCount)
{
    CXmlDoc document;
    document.LoadXML(kDocuments[2]);
    const CParseLinkRule rule = Rule("//link[@href]");
    // Used directly, since Walk would set up its own budget with the normal limit.
    CLinkRuleCandidates candidates(document.GetDoc());
    candidates.Register(rule);
    // A budget whose half the bound passes: the walk declines and gives back
    // the steps its tests took.
    const CXPathBudget budget(document, 200);
    // A start other than 0 makes the giving back visible: a count merely reset would read 0, and
    // one that kept the tests' steps would be above 10.
    document.GetContext()->opCount = 10;
    EXPECT_FALSE(candidates.Select(rule, document.GetContext(), m_compiled).has_value());
    // The XPath selection that follows a refusal thus has the same steps left as if the walk had
    // not been tried.
    EXPECT_EQ(budget.Used(), 10u);
    // A spent budget: nothing is tested.
    document.GetContext()->opCount = 200;
    EXPECT_FALSE(candidates.Select(rule, document.GetContext(), m_compiled).has_value());
    EXPECT_EQ(budget.Used(), 200u);
}

TEST_F(LinkRuleCandidatesTest, WalksAgainOnceTheCopyChanged)
{
    CXmlDoc document;
    document.LoadXML("<doc><a href='1'/></doc>");
    const CParseLinkRule rule = Rule("//a[@href]");
    CLinkRuleCandidates candidates(document.GetDoc());
    candidates.Register(rule);
    // This first selection walks the tree and remembers the one a element.
    ASSERT_EQ(candidates.Select(rule, document.GetContext(), m_compiled)->size(), 1u);
    xmlNodePtr added =
        xmlNewDocNode(document.GetDoc(), nullptr, reinterpret_cast<const xmlChar*>("a"), nullptr);
    xmlSetProp(added, reinterpret_cast<const xmlChar*>("href"), reinterpret_cast<const xmlChar*>("2"));
    // Added through libxml2 directly, so the candidates get no notice; the new element now belongs
    // to the document.
    xmlAddChild(xmlDocGetRootElement(document.GetDoc()), added);
    // Attributes are read as the rule runs; elements as of the last walk.
    EXPECT_EQ(candidates.Select(rule, document.GetContext(), m_compiled)->size(), 1u);
    // Drops the remembered elements but not the rule: the next Select walks again without a new
    // Register and finds both links, as XPath does.
    candidates.Invalidate();
    EXPECT_EQ(*candidates.Select(rule, document.GetContext(), m_compiled),
              Nodes(document.SelectNodes(L"//a[@href]")));
}
