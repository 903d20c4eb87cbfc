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

#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

// A rule's predicate before its rewrite.
struct FormerPredicate
{
    // The key that SameSelection passes to FindRule; an id missing from the loaded set counts as a
    // failure, not as an empty selection.
    std::string ruleId;
    // Kept as UTF-8 and converted with Utf8ToOs before it is compared with the shipped text or
    // evaluated.
    std::string xpath;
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

// One page and the number of headings it must yield. The fixed number matters because two
// expressions that are wrong in the same way would still agree with each other.
struct HeadingCase
{
    const char* name;
    // A fragment, which may have several top-level elements or bare text: SameSelection puts it
    // inside a single root before parsing.
    const char* body;
    // The headings both texts select.
    int found;
};

// Take "every kind of skip": the levels run 1 3 2 4 3 5 4 6 1 6. A heading counts when the nearest
// one before it is at least two levels higher, which holds for 1-3, 2-4, 3-5, 4-6 and 1-6, so five
// are found. The steps back up, such as 3-2 or 5-4, add nothing. Where an h2 encloses an h4, the
// h2 is an ancestor and therefore not on the preceding axis, so the h4 is measured against the h1
// before both.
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

// "The element or one of its ancestors is hidden", as the rules write it.
const std::string kHidden =
    "not(ancestor-or-self::*[@hidden or @aria-hidden='true' or contains(translate(@style, "
    "' ', ''), 'display:none') or contains(translate(@style, ' ', ''), 'visibility:hidden')])";

// Rules that filtered every element by an attribute's value now walk the
// attributes of that name and take their elements. The copy sets its
// attributes through xmlSetProp, so an element never holds two of one name.
const std::vector<std::pair<std::string, std::string>> kByAttribute = {
    {"AccLinkText",
     "//*[@qvx-acc-role='link'][normalize-space(@qvx-acc-name)=''][" + kHidden +
         "] | //*[@qvx-acc-role='doc-backlink' or @qvx-acc-role='doc-biblioref' or "
         "@qvx-acc-role='doc-glossref' or "
         "@qvx-acc-role='doc-noteref'][normalize-space(@qvx-acc-name)=''][normalize-space(.)=''][not(.//"
         "img[normalize-space(@alt)!=''])][" +
         kHidden +
         "] | //a[@href][@role='none' or "
         "@role='presentation'][normalize-space(.)=''][normalize-space(@aria-label)="
         "''][not(@aria-labelledby)][" +
         kHidden + "]"},
    {"AccHeadingEmpty",
     "//*[@qvx-acc-role='heading'][normalize-space(@qvx-acc-name)=''][" + kHidden +
         "] | //*[self::h1 or self::h2 or self::h3 or self::h4 or self::h5 or self::h6][@role='none' or "
         "@role='presentation'][@aria-label or @aria-labelledby][normalize-space(@aria-label)=''][not(.//"
         "text()[normalize-space(.)!=''][not(ancestor::*[@aria-hidden='true'])])][" +
         kHidden + "]"},
    {"AccWordSpacing", "//*[contains(concat(' ', @qvx-text-spacing, ' '), ' word-spacing ')]"},
    {"AccLetterSpacing", "//*[contains(concat(' ', @qvx-text-spacing, ' '), ' letter-spacing ')]"},
    {"AccLineHeight", "//*[contains(concat(' ', @qvx-text-spacing, ' '), ' line-height ')]"},
    {"AccDuplicateId", "//*[@qvx-duplicate-id]"},
};

// Pages that give each of those rules something to find and something
// close to it to leave.
const char* const kAttributePages[] = {
    "<x:a href='#' role='none' xmlns:x='urn:x'/><a href='#' x:role='none'/><a href='#' "
    "role='presentation'><img "
    "alt=''/></a><div role='none'><a href='#'/></div>",
    "<a href='#' qvx-acc-role='link' qvx-acc-name=''>x</a><a qvx-acc-role='link' qvx-acc-name='Go'>Go</a>"
    "<a qvx-acc-role='Link' qvx-acc-name=''/><a qvx-acc-role='link ' qvx-acc-name=''/><a "
    "qvx-acc-role='link'/>",
    "<div hidden=''><a qvx-acc-role='link' qvx-acc-name=''/></div><p style='display: none'><a "
    "qvx-acc-role='link'/></p><p style='visibility:hidden'><span><a qvx-acc-role='link'/></span></p>"
    "<p aria-hidden='true'><a qvx-acc-role='link'/></p><p aria-hidden='false'><a qvx-acc-role='link'/></p>",
    "<a x:qvx-acc-role='link' xmlns:x='urn:x'/><a qvx-acc-role='link' xmlns='urn:y'/><x:a xmlns:x='urn:x' "
    "qvx-acc-role='link'/>",
    "<a qvx-acc-role='doc-noteref'/><a qvx-acc-role='doc-backlink'>1</a><a qvx-acc-role='doc-glossref'><img "
    "alt='term'/></a><a qvx-acc-role='doc-biblioref'><img alt=' '/></a><a qvx-acc-role='doc-other'/>",
    "<a href='#' role='none'/><a href='#' role='presentation' aria-labelledby='l'/><a role='none'/><a "
    "href='#' "
    "role='button'/>",
    "<p qvx-acc-role='heading' qvx-acc-name=' '>x</p><h2 qvx-acc-role='heading' qvx-acc-name='T'>T</h2>"
    "<div qvx-acc-role='heading'/><section hidden=''><h3 qvx-acc-role='heading'/></section>",
    "<h2 role='none' aria-label=''/><h3 role='presentation' aria-labelledby='x'><span "
    "aria-hidden='true'>t</span>"
    "</h3><h4 role='none' aria-label=''>text</h4><h5 role='none'/><h6 role='presentation' aria-label='Name'/>"
    "<div role='none' aria-label=''/><h7 role='none' aria-label=''/><H1 role='none' aria-label=''/>",
    "<x:h2 xmlns:x='urn:x' role='none' aria-label=''/><h3 x:role='none' xmlns:x='urn:x' aria-label=''/><h1 "
    "role='none' aria-label='' style='visibility: hidden'/><h1 role='none ' aria-label=''/>",
    "<p qvx-text-spacing='line-height word-spacing'/><p qvx-text-spacing='line-heights'/><p "
    "qvx-text-spacing=''/><p qvx-text-spacing='letter-spacing'/><p style='line-height: 1'/><p "
    "x:qvx-text-spacing='line-height' xmlns:x='urn:x'/><p qvx-text-spacing='word-spacing  letter-spacing  "
    "line-height'/>",
    "<p id='a' qvx-duplicate-id='a'/><p qvx-duplicate-id=''/><p id='b'/><p x:qvx-duplicate-id='c' "
    "xmlns:x='urn:x'/>",
};

// One of the attributes the rules above look at, with the values they tell
// apart.
struct AttributeChoice
{
    const char* name;
    // Includes near misses such as "Link" for "link", since XPath compares text case-sensitively.
    // The values hold no quotes or markup characters, because they are pasted into the page
    // unescaped.
    std::vector<const char*> values;
};

// GeneratedAttributeBody visits each entry once per element, so a name must not appear twice here:
// a repeated attribute would make the page ill-formed. The x: prefix relies on the declaration
// that SameSelection puts on the root element.
const AttributeChoice kAttributeChoices[] = {
    {"qvx-acc-role", {"link", "doc-noteref", "doc-biblioref", "heading", "Link", "button"}},
    {"qvx-acc-name", {"", " ", "Name"}},
    {"role", {"none", "presentation", "button"}},
    {"aria-label", {"", "Label"}},
    {"aria-labelledby", {"l"}},
    {"aria-hidden", {"true", "false"}},
    {"hidden", {""}},
    {"style", {"display: none", "visibility:hidden", "color: red"}},
    {"qvx-text-spacing", {"line-height", "word-spacing letter-spacing", "", "letter-spacing line-height"}},
    {"qvx-duplicate-id", {"d", ""}},
    {"href", {"#"}},
    {"alt", {"", "Picture"}},
    {"x:qvx-acc-role", {"link", "heading"}},
};

// A document of nested elements, each with a few of those attributes and
// text or none, drawn from the generator.
std::string GeneratedAttributeBody(std::mt19937& random, int depth)
{
    // Names are mixed without regard to HTML nesting, such as a td inside an img; the page is
    // loaded as XML, where only matching tags count. The x:a entry gives an element that //a must
    // not match.
    static const char* const kNames[] = {"a",   "p",   "div",  "h1",    "h2", "h3", "h6", "span",
                                         "img", "x:a", "body", "table", "tr", "td", "th"};
    std::string body;
    // Up to four children at depths 0 to 2 and up to two at depths 3 and 4, which keeps the pages
    // small. Zero is possible, so the result may be an empty string, which is still a valid body.
    const int children = std::uniform_int_distribution<int>(0, depth > 2 ? 2 : 4)(random);
    for (int i = 0; i < children; ++i)
    {
        const char* name = kNames[std::uniform_int_distribution<size_t>(0, std::size(kNames) - 1)(random)];
        body += std::string("<") + name;
        // Each of the 13 attributes appears with a chance of one in four, about three per element,
        // so the combinations that the rules test for together do occur.
        for (const AttributeChoice& choice : kAttributeChoices)
            if (std::uniform_int_distribution<int>(0, 3)(random) == 0)
            {
                const size_t value =
                    std::uniform_int_distribution<size_t>(0, choice.values.size() - 1)(random);
                body += std::string(" ") + choice.name + "='" + choice.values[value] + "'";
            }
        body += ">";
        if (std::uniform_int_distribution<int>(0, 2)(random) == 0)
            body += "text";
        // The depth limit is what ends the recursion: a call at depth 4 adds no further level, so
        // elements nest at most five deep.
        if (depth < 4 && std::uniform_int_distribution<int>(0, 1)(random) == 0)
            body += GeneratedAttributeBody(random, depth + 1);
        body += std::string("</") + name + ">";
    }
    return body;
}

// The nodes an expression selects on the document, in the order given.
std::vector<xmlNodePtr> Selected(const CXmlDoc& document, const OsString& xpath)
{
    const CXmlNodeList list = document.SelectNodes(xpath);
    // Raw node pointers, which belong to the document and are of use only while it lives.
    // Comparing them tests identity, so two headings with the same name and text still count as
    // different results.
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
    // Up to five children at depths 0 to 3, then up to two. With the limit of depth 5 below, the
    // nesting ends after six levels.
    const int children = std::uniform_int_distribution<int>(0, depth > 3 ? 2 : 5)(random);
    for (int i = 0; i < children; ++i)
    {
        // The upper bound 9 is the last index of kNames and is written out, so it has to change
        // with the list. H3 in capitals is among the names because XPath does not take it for h3.
        const char* name = kNames[std::uniform_int_distribution<int>(0, 9)(random)];
        body += std::string("<") + name + ">t";
        // One element in three gets nested content, whatever its name, so headings also end up
        // inside headings. That is where the preceding axis and plain document order differ.
        if (depth < 5 && std::uniform_int_distribution<int>(0, 2)(random) == 0)
            body += GeneratedBody(random, depth + 1);
        body += std::string("</") + name + ">";
    }
    return body;
}

// Loads the shipped rules for each test and offers the one comparison on which all the tests here
// are built.
class RewrittenPredicate : public RuleSetFixture
{
protected:
    void SetUp() override
    {
        RuleSetFixture::SetUp();
        // SameSelection looks rules up in g_theRuleSet, so the built set has to be loaded before a
        // test body runs; otherwise each lookup would end in the "not in the rule set" failure.
        LoadBuiltRuleSet();
    }

    // The shipped predicate and the former one select the same nodes on
    // the page; answers how many.
    static int SameSelection(const FormerPredicate& former, const std::string& body)
    {
        const CRule* rule = g_theRuleSet.FindRule(former.ruleId);
        if (!rule)
        {
            // ADD_FAILURE instead of a fatal assertion, because the ASSERT macros return without a
            // value and can't be used in a function that returns int.
            ADD_FAILURE() << former.ruleId << " is not in the rule set";
            // No page can yield -1, so a caller that compares with an expected count fails too,
            // and one that adds up counts sinks below its lower bound.
            return -1;
        }
        // If the two texts were equal, the comparison below would hold for any page and prove
        // nothing. Putting a former predicate back into the rules therefore fails here until its
        // entry is removed.
        EXPECT_NE(rule->m_predicate, Utf8ToOs(former.xpath)) << former.ruleId << " is no longer rewritten";
        CXmlDoc document;
        // The wrapper supplies the single root that XML demands and binds the prefix x, which the
        // generated pages use without declaring it.
        document.LoadXML("<html xmlns:x='urn:x'><body>" + body + "</body></html>");
        // Both expressions run on this one document. Parsing the page twice would give different
        // node pointers, and equal selections would then compare as different.
        const std::vector<xmlNodePtr> shipped = Selected(document, rule->m_predicate);
        // Vector equality covers number, identity and order of the nodes. The page is printed on
        // failure, so a generated case can be copied into the hand-made tables.
        EXPECT_EQ(shipped, Selected(document, Utf8ToOs(former.xpath))) << former.ruleId << " on " << body;
        return static_cast<int>(shipped.size());
    }
};

TEST_F(RewrittenPredicate, HeadingSkippedOnEdgeCases)
{
    // The count returned is that of the shipped predicate, so a mismatch with the former text and
    // a wrong number are reported separately.
    for (const HeadingCase& page : kHeadingCases)
        EXPECT_EQ(SameSelection(kHeadingSkipped, page.body), page.found) << page.name;
}

TEST_F(RewrittenPredicate, HeadingSkippedOnGeneratedPages)
{
    // A fixed seed repeats the same number sequence on each run. The standard leaves the algorithm
    // of the distributions to the library, though, so another standard library may draw other
    // pages; the check on the total is a lower bound, not an exact number.
    std::mt19937 random(20261215);
    int found = 0;
    for (int page = 0; page < 400; ++page)
        found += SameSelection(kHeadingSkipped, GeneratedBody(random, 0));
    // The pages do skip levels, and not everywhere.
    EXPECT_GT(found, 100);
}

} // namespace

TEST_F(RewrittenPredicate, AttributeWalksOnEdgeCases)
{
    // A former text is tried on all the pages, including those written for other rules, where both
    // texts often have to agree on finding nothing.
    for (const auto& [ruleId, xpath] : kByAttribute)
    {
        int found = 0;
        for (const char* page : kAttributePages)
            found += SameSelection({ruleId, xpath}, page);
        // Two empty selections are equal as well, so without this check a rule could pass although
        // no page gave it anything to find.
        EXPECT_GT(found, 0) << ruleId;
    }
}

TEST_F(RewrittenPredicate, AttributeWalksOnGeneratedPages)
{
    std::mt19937 random(20261216);
    // The pages are drawn once, before the rules are looped over, so all rules see the same 300
    // documents and adding a rule does not change what the others are tested on.
    std::vector<std::string> pages;
    for (int page = 0; page < 300; ++page)
        pages.push_back(GeneratedAttributeBody(random, 0));
    for (const auto& [ruleId, xpath] : kByAttribute)
    {
        int found = 0;
        for (const std::string& page : pages)
            found += SameSelection({ruleId, xpath}, page);
        // More than 20 matches over 300 pages, so that the agreement rests on many selected nodes
        // and not on a few lucky ones.
        EXPECT_GT(found, 20) << ruleId;
    }
}
