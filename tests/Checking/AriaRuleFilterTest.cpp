// The two shipped rules about every ARIA attribute ("//*/@*[starts-with(
// name(), 'aria-')]...") are skipped through the page filter's "@aria-*" key
// on pages without one: on each page of the table the check finds a rule
// exactly when its predicate, evaluated on the copy without the filter,
// selects something, and the filter never skips it then.
#include "CheckedPageFixture.h"
#include "Foundation/Xml/XmlNodeList.h"
#include "Settings/RuleSet.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

// Compares two ways of finding ARIA attribute faults on small pages. Each table body is wrapped in
// a full HTML page and parsed once. The two rules' predicates are then run directly on the parsed
// copy, and after that the normal rule pass fills the issue map. Both results must match the row's
// expected counts, and the page filter must let a rule through wherever its predicate selects a
// node. A second test covers the opposite side, a page on which the filter must rule both out.
struct AriaCase
{
    const char* what;
    std::string body;
    // What the predicates select on the copy.
    int unknown;
    int invalid;
};

// Rows vary one condition each. Under the hidden ancestor the unknown aria-foo still counts, but
// the bad aria-busy value does not, hence 1 and 0.
const AriaCase kAriaCases[] = {
    {"no ARIA attribute", "<p class=\"x\" data-aria=\"1\">text</p><a href=\"a.html\">a</a>", 0, 0},
    {"an attribute that only holds aria", "<p data-aria-label=\"x\" xaria-foo=\"y\">text</p>", 0, 0},
    {"a known attribute with a good value", "<nav aria-label=\"Main\"><a href=\"a.html\">a</a></nav>", 0, 0},
    {"a misspelt attribute", "<div aria-labeledby=\"x\" id=\"x\">text</div>", 1, 0},
    {"a bad flag", "<input aria-required=\"yes\" title=\"t\">", 0, 1},
    {"a bad number", "<div role=\"slider\" aria-valuenow=\"abc\">t</div>", 0, 1},
    {"names in upper case", "<div ARIA-LABELEDBY=\"x\" Aria-Required=\"maybe\">text</div>", 1, 1},
    {"under a hidden ancestor", "<div hidden><span aria-foo=\"1\" aria-busy=\"often\">t</span></div>", 1, 0},
    {"on an embedded drawing", "<svg aria-bogus=\"1\" aria-hidden=\"perhaps\"><g></g></svg>", 1, 1},
    {"the bare prefix", "<p aria-=\"1\">text</p>", 1, 0},
};

class AriaRuleFilter : public RuleCheckedPageFixture
{
};

TEST_F(AriaRuleFilter, FilteredOnlyWhereThePredicatesSelectNothing)
{
    const CRule* const unknown = g_theRuleSet.FindRule("AccAriaAttributeUnknown");
    const CRule* const invalid = g_theRuleSet.FindRule("AccAriaValueInvalid");
    ASSERT_TRUE(unknown && invalid);
    // Both rules must carry a filter key, or the comparison below would say nothing about the
    // filter.
    ASSERT_NE(unknown->m_filterKeys[0], 0u);
    ASSERT_NE(invalid->m_filterKeys[0], 0u);
    int page = 0;
    for (const AriaCase& test : kAriaCases)
    {
        SCOPED_TRACE(test.what);
        // The counter gives each row its own path, /aria1.html, /aria2.html and so on, because all
        // pages belong to one site.
        CPage* const checked = MarkupPage(("/aria" + std::to_string(++page) + ".html").c_str(),
                                          "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                                          "<title>Test</title></head><body>" +
                                              test.body + "</body></html>\n");
        checked->m_headers.SetCharset("utf-8", 1);
        CValidator validator;
        validator.ParsePage(checked, ValidatorPass::Downloaded);
        for (const auto& [rule, expected] :
             {std::pair{unknown, test.unknown}, std::pair{invalid, test.invalid}})
        {
            SCOPED_TRACE(rule->m_id);
            // Runs the predicate without consulting the filter, so a wrongly skipped rule cannot
            // hide here.
            const int selected = validator.GetDocument().SelectNodes(rule->m_predicate).GetCount();
            EXPECT_EQ(selected, expected);
            // Checked in one direction only: a page with a good aria-label selects nothing, yet
            // the filter may let it through.
            if (selected > 0)
                EXPECT_TRUE(CValidator::MayMatch(validator.GetPageFilter(), rule->m_filterKeys));
        }
        // Needs the parsed copy, so it follows ParsePage.
        validator.ApplyPredicateRules();
        std::set<std::string> found;
        for (const auto& [key, issue] : validator.GetIssueMap())
            if (const CRule* rule = GetIssueRule(issue))
                found.insert(rule->m_id);
        // Compares presence, not number, since the set holds a rule's id once however many issues
        // it has.
        EXPECT_EQ(found.count(unknown->m_id) > 0, test.unknown > 0);
        EXPECT_EQ(found.count(invalid->m_id) > 0, test.invalid > 0);
    }
}

// On a page without an ARIA attribute the filter skips both rules.
TEST_F(AriaRuleFilter, SkipsPagesWithoutAnAriaAttribute)
{
    CPage* const checked = MarkupPage(
        "/plain.html", "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>T</title>"
                       "</head><body><p data-aria-label=\"x\" role=\"note\">text</p></body></html>\n");
    checked->m_headers.SetCharset("utf-8", 1);
    CValidator validator;
    validator.ParsePage(checked, ValidatorPass::Downloaded);
    for (const char* id : {"AccAriaAttributeUnknown", "AccAriaValueInvalid"})
    {
        const CRule* const rule = g_theRuleSet.FindRule(id);
        ASSERT_TRUE(rule);
        // The page's data-aria-label contains the prefix but does not start with it, so it must
        // not count as an ARIA attribute.
        EXPECT_FALSE(CValidator::MayMatch(validator.GetPageFilter(), rule->m_filterKeys)) << id;
    }
}

} // namespace
