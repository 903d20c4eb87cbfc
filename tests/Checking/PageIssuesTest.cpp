// The issues of a page check: location ids, merging, what a re-check keeps,
// regrouping after a second pass, and the issues a check leaves on its page.
#include "Checking/PageIssues.h"
#include "Checking/Validator.h"
#include "Crawl/Page.h"
#include "Settings/Benchmark.h"
#include "Settings/RuleTestSupport.h"

#include <memory>

namespace
{

// Moves issues between a check's IssueMap and a page's m_issues, and checks the tallies left on
// the page and its rules. SetUp adds the class and category that AddRule's references name, so it
// has to run first. AddRule hands each rule to the global rule set and returns a plain pointer
// that the tests don't own. IssueOf makes issues that point at such a rule, and Total reads back
// what the page's benchmark counted for a priority.
class PageIssuesTest : public RuleSetFixture
{
protected:
    void SetUp() override
    {
        RuleSetFixture::SetUp();
        CRuleClass* ruleClass = g_theRuleSet.GetOrAddClass("W3C", 0);
        ruleClass->m_state = 0;
        CRuleCategory category;
        category.m_id = "W3cHtml";
        category.m_state = 0;
        // The state is set again on the category that AddCategory returns, so it holds whatever
        // AddCategory does with the one passed in.
        ruleClass->AddCategory(category)->m_state = 0;
    }

    CRule* AddRule(const char* id, int32_t type, int16_t priority = 2)
    {
        auto rule = std::make_unique<CRule>(type);
        rule->m_id = id;
        auto reference = std::make_unique<CRuleCategoryRef>();
        reference->m_classId = "W3C";
        reference->m_categoryId = "W3cHtml";
        // The rule's priority comes from this reference: a rule added without one reads priority 6
        // in the last test.
        reference->m_priority = priority;
        rule->AddCategoryRef(std::move(reference));
        return g_theRuleSet.AddRule(std::move(rule));
    }

    static CIssue IssueOf(CRule* rule, std::vector<uint64_t> locations = {})
    {
        CIssue issue;
        issue.m_rule = rule;
        issue.m_locations = std::move(locations);
        return issue;
    }

    static int32_t Total(CPage& page, int priority)
    {
        CBenchmark* tally = page.GetBenchmark(false);
        // Priorities start at 1 and the array at 0, so priority 2 reads m_totals[1]. A page
        // without a benchmark counts as 0.
        return tally ? tally->m_totals[priority - 1].m_pagesTotal : 0;
    }
};

TEST_F(PageIssuesTest, LocationIdsPackLineColumnAndPass)
{
    // The line fills the low 32 bits and the column starts at bit 32: (7 << 32) | 3.
    EXPECT_EQ(MakeLocationId(3, 7, 0), 0x0000000700000003u);
    const uint64_t scripted = MakeLocationId(3, 7, kScriptedPassFlag);
    EXPECT_EQ(scripted, 0x1000000700000003u);
    EXPECT_NE(scripted, MakeLocationId(3, 7, 0));
    EXPECT_TRUE(scripted & (uint64_t{1} << 60));
}

TEST_F(PageIssuesTest, MergesLocationsOfOneRule)
{
    CRule* rule = AddRule("W3cHtml108-FOO", kRuleTypeParser);
    IssueMap map;
    const uint64_t a = MakeLocationId(1, 2, 0);
    const uint64_t b = MakeLocationId(5, 1, 0);
    // The ids a, a, b, a leave a, b, a: an id is dropped when it equals the one just before it,
    // but comes in again after a different one.
    for (const uint64_t id : {a, a, b, a})
    {
        CIssue issue = IssueOf(rule);
        MergeIssueInto(map, issue, id);
    }
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at("W3cHtml108-FOO").GetLocations(), (std::vector<uint64_t>{a, b, a}));
    for (uint32_t line = 1; line <= 600; ++line)
    {
        CIssue issue = IssueOf(rule);
        MergeIssueInto(map, issue, MakeLocationId(line + 10, 1, 0));
    }
    EXPECT_EQ(map.at("W3cHtml108-FOO").GetLocations().size(), CIssue::kMaxLocations);
}

TEST_F(PageIssuesTest, ARecheckKeepsParserIssuesOfRulesThatAreOn)
{
    CRule* parser = AddRule("W3cHtml108-FOO", kRuleTypeParser, 2);
    CRule* ordinary = AddRule("W3cDeprFont", kRuleTypeOrdinary, 3);
    CRule* ignored = AddRule("W3cHtml64-DIV", kRuleTypeParser, 2);
    // With this state the rule's issue doesn't outlast ClearPageIssues, yet TakeCheckIssues still
    // counts it: the total for priority 2 is 2 at first.
    ignored->m_ownState = 2;
    CPage page;
    IssueMap map;
    for (CRule* rule : {parser, ordinary, ignored})
    {
        CIssue issue = IssueOf(rule);
        MergeIssueInto(map, issue, MakeLocationId(4, 1, 0));
    }
    TakeCheckIssues(page, map);
    EXPECT_TRUE(map.empty());
    ASSERT_EQ(page.m_issues.size(), 3u);
    EXPECT_EQ(Total(page, 2), 2);
    EXPECT_EQ(Total(page, 3), 1);
    EXPECT_EQ(ordinary->m_runCount, 1);

    // Cleared first, so that finding it set below shows ClearPageIssues set it.
    page.SetFlags(PageFlag::ViewSourceDirty, false);
    ClearPageIssues(page);
    ASSERT_EQ(page.m_issues.size(), 1u);
    EXPECT_EQ(GetIssueRule(page.m_issues[0]), parser);
    EXPECT_EQ(Total(page, 2), 1);
    EXPECT_EQ(Total(page, 3), 0);
    EXPECT_EQ(ordinary->m_runCount, 0);
    EXPECT_EQ(ordinary->m_storedCount, 0);
    EXPECT_TRUE(page.TestFlag(PageFlag::ViewSourceDirty));
    CBenchmark* tally = page.GetBenchmark(false);
    ASSERT_NE(tally, nullptr);
    // Index 2 is priority 3, the ordinary rule's: its class tally has to go down along with the
    // total.
    EXPECT_EQ(tally->m_classes[2]["W3C"].m_pagesTotal, 0);

    // The check's issues join the kept one.
    CIssue again = IssueOf(parser);
    MergeIssueInto(map, again, MakeLocationId(9, 1, 0));
    TakeCheckIssues(page, map);
    ASSERT_EQ(page.m_issues.size(), 1u);
    EXPECT_EQ(page.m_issues[0].GetLocations(),
              (std::vector<uint64_t>{MakeLocationId(4, 1, 0), MakeLocationId(9, 1, 0)}));
    // The new issue merged into the kept one, so the page still counts once for the priority.
    EXPECT_EQ(Total(page, 2), 1);
}

TEST_F(PageIssuesTest, RegroupingGivesOneIssuePerRuleInIdOrder)
{
    CRule* x = AddRule("X", kRuleTypeParser);
    CRule* a = AddRule("A", kRuleTypeParser);
    CPage page;
    page.m_issues.push_back(IssueOf(x, {5}));
    page.m_issues.push_back(IssueOf(a, {8}));
    page.m_issues.push_back(IssueOf(x, {3, 5}));
    // X's issues hold 5, then 3 and 5: regrouping joins them, sorts the locations and drops the
    // second 5.
    IssueMap scratch;
    RegroupIssues(page, scratch);
    ASSERT_EQ(page.m_issues.size(), 2u);
    EXPECT_EQ(GetIssueRule(page.m_issues[0]), a);
    EXPECT_EQ(GetIssueRule(page.m_issues[1]), x);
    EXPECT_EQ(page.m_issues[1].GetLocations(), (std::vector<uint64_t>{3, 5}));
    EXPECT_TRUE(scratch.empty());
}

TEST_F(PageIssuesTest, CountsIgnoreThePriorityOfRulesThatAreOff)
{
    CRule* on = AddRule("On", kRuleTypeParser);
    auto offRule = std::make_unique<CRule>(kRuleTypeParser);
    offRule->m_id = "Off";
    CRule* off = g_theRuleSet.AddRule(std::move(offRule));
    ASSERT_EQ(off->GetPriority(), 6);
    CPage page;
    page.m_issues.push_back(IssueOf(on, {1, 2}));
    page.m_issues.push_back(IssueOf(off, {3}));
    const CIssueCounts counts = CountPageIssues(page);
    // Only the issue of "On" is counted, but the locations of both are: two of "On" and one of
    // "Off" make 3.
    EXPECT_EQ(counts.m_issues, 1);
    EXPECT_EQ(counts.m_locations, 3);
}

} // namespace
