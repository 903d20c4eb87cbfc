// "//" steps taken as a descendant walk: made only where no predicate of the
// step can test a position, and selecting the nodes the text selects, for
// every expression of the rule set the build packs.
#include "Foundation/Xml/XPathDescendantSteps.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/XPathResultText.h"
#include "Foundation/Xml/XPathContext.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XmlErrorCapture.h"
#include "Settings/ParseLinkRule.h"
#include "Settings/RuleSet.h"
#include "Settings/RuleTestSupport.h"

#include <gtest/gtest.h>

#include <libxml/xpath.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

struct RewriteCase
{
    const char* xpath;
    const char* rewritten; // null: left as it is
};

const RewriteCase kRewrites[] = {
    {"//a[@href]", "/descendant::a[@href]"},
    {"//img[@srcset] | //source[@srcset]", "/descendant::img[@srcset] | /descendant::source[@srcset]"},
    {"count(//a[@href])", "count(/descendant::a[@href])"},
    {"x//b[c]/d", "x/descendant::b[c]/d"},
    {"//h:a[@x]", "/descendant::h:a[@x]"},
    {"//*[@x='1']", "/descendant::*[@x='1']"},
    {"//body//text()[normalize-space(.)!='']", "//body/descendant::text()[normalize-space(.)!='']"},
    {"//a[b | c]", "/descendant::a[b | c]"},
    {"//a[@n > 1 or @m]", "/descendant::a[@n > 1 or @m]"},
    {"//a[count(b) = 2]", "/descendant::a[count(b) = 2]"},
    {"//a[normalize-space(.)]", "/descendant::a[normalize-space(.)]"},
    {"//a[not(b)]", "/descendant::a[not(b)]"},
    {"//a[id('x')/b]", "/descendant::a[id('x')/b]"},
    {"//a[.//b[1]]", "/descendant::a[.//b[1]]"},
    {"//a [@x] [@y]", "/descendant::a [@x] [@y]"},
    {"//a[.//b[@c]]", "/descendant::a[./descendant::b[@c]]"},
    // Literals are left alone, "//" and brackets in them included.
    {"//a[@x='//b[@y]']", "/descendant::a[@x='//b[@y]']"},
    {"//a[@x=\"]\"]", "/descendant::a[@x=\"]\"]"},
    // No predicate: libxml2 walks the descendants itself.
    {"//a", nullptr},
    {"//a/b[@c]", nullptr},
    // A position, a size or a number.
    {"//a[1]", nullptr},
    {"//a[@x][2]", nullptr},
    {"//a[@n] [1]", nullptr},
    {"//a [@n]\n[last()]", nullptr},
    {"//a[last()]", nullptr},
    {"//a[position() > 1]", nullptr},
    {"//a[not(position() = 1)]", nullptr},
    {"//a[count(b)]", nullptr},
    {"//a[string-length(.)]", nullptr},
    {"//a[@n + 1]", nullptr},
    {"//a[@n*2]", nullptr},
    {"//a[@n div 2]", nullptr},
    {"//a[-@n]", nullptr},
    {"//a[.5]", nullptr},
    {"//a[(b)]", nullptr},
    {"//a[$v]", nullptr},
    {"//a[unknown(b)]", nullptr},
    {"//a[ns:count(b)]", nullptr},
    {"//a[ns:count(b) | c]", nullptr},
    {"//a[or + 1]", nullptr},
    // Not a name test.
    {"//@x[.='a']", nullptr},
    {"//child::a[@x]", nullptr},
    {"//.[@x]", nullptr},
    // Not well formed.
    {"//a[@x='b]", nullptr},
    {"//a[@x", nullptr},
};

TEST(XPathDescendantSteps, RewritesOnlyStepsWhosePredicatesTestNoPosition)
{
    for (const RewriteCase& test : kRewrites)
        EXPECT_EQ(RewriteDescendantSteps(test.xpath), test.rewritten ? test.rewritten : test.xpath)
            << test.xpath;
}

// A page's copy with most of what the rules look for, nested and repeated.
const char* const kPage = R"(<doc qvx-word-count="12"><html lang="en"><head><title>T</title>
<link rel="stylesheet" href="a.css"/><link rel=" icon  next" href="i.png"/><link href="n"/>
<meta http-equiv="Refresh" content="5; url=x"/><meta name="viewport" content="user-scalable=no"/>
<script src="a.js"/><script type="module" src="m.js"/></head>
<body lang="fr"><a href="1">one</a><p><a href="2" role="none"/><a name="x">x</a><img src="i" alt=""/>
<img src="j" ismap="ismap"/><picture><source srcset="s"/><img srcset="t" src="u" alt="pic"/></picture></p>
<div aria-hidden="true"><a href="3"><img src="k"/></a><button/></div><details><summary/><summary>s</summary></details>
<svg><title>icon</title><a href="4"/></svg><form action="f"/><form action="g" method="post"/>
<iframe src="fr" tabindex="-1"/><iframe srcdoc="&lt;a href"/><object data="o.png"/>
<input type="image" src="b"/><span qvx-acc-role="button" qvx-acc-name=""><a href="5"/></span>
<div role="menuitem" qvx-acc-role="menuitem"><span lang="de">Wort</span></div><video src="v" poster="p"/>
<qvx-linksin><qvx-link broken-anchor="1"/></qvx-linksin><qvx-spelling-error/></body></html></doc>)";

class XPathDescendantStepsRules : public ::testing::Test
{
protected:
    void SetUp() override { m_rules.Load(); }
    void TearDown() override { m_rules.Unload(); }

    BuiltRuleSetScope m_rules;
};

TEST_F(XPathDescendantStepsRules, EveryRewrittenExpressionSelectsWhatItsTextSelects)
{
    std::vector<std::string> expressions;
    for (const RewriteCase& test : kRewrites)
        if (test.rewritten)
            expressions.emplace_back(test.xpath);
    for (const std::unique_ptr<CParseLinkRule>& rule : g_theRuleSet.GetParseLinks())
        expressions.insert(expressions.end(), {rule->m_nodePath, rule->m_valueExpr});
    for (const auto& [id, rule] : g_theRuleSet.GetRules())
        expressions.push_back(OsToUtf8(rule->m_predicate));
    CXmlDoc document;
    document.LoadXML(kPage);
    ASSERT_NE(document.GetDoc(), nullptr);
    const CXPathContext context(document);
    // "h:a" has no namespace bound: both sides fail alike, quietly.
    const CXmlErrorCapture quiet;
    size_t rewritten = 0;
    for (const std::string& xpath : expressions)
    {
        const std::string faster = RewriteDescendantSteps(xpath);
        if (faster == xpath)
            continue;
        ++rewritten;
        xmlXPathCompExprPtr compiled = xmlXPathCompile(reinterpret_cast<const xmlChar*>(faster.c_str()));
        ASSERT_NE(compiled, nullptr) << faster;
        const std::string expected =
            XPathResultText(xmlXPathEval(reinterpret_cast<const xmlChar*>(xpath.c_str()), context.Get()));
        EXPECT_EQ(XPathResultText(xmlXPathCompiledEval(compiled, context.Get())), expected) << xpath;
        xmlXPathFreeCompExpr(compiled);
    }
    // The rule set's link paths and most of its predicates are rewritten.
    EXPECT_GT(rewritten, 40u);
}

} // namespace
