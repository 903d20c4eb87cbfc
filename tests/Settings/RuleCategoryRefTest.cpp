// Category references: version ranges, admission and the class of a
// category id.
#include "Settings/RuleTestSupport.h"

// Covers how a category reference decides whether it applies to a category. The first test splits
// the stored range text into two numbers; the second sets such a range against a category's state,
// priority limit and versions. The last two check how a category id leads to its class, with
// loaded classes ahead of a built-in list of retired ids, and how rule states out of range are
// brought back into it.
TEST(RuleCategoryRef, ParseVersionRangeSplitsAtTheFirstHyphen)
{
    struct Case
    {
        const char* range;
        double from;
        double to;
    };
    // Without a hyphen the number is the upper end, so "4" means 0 to 4, while "4-" is open
    // upwards to 100000. Only the first hyphen splits: in "3-4-5" the rest "4-5" reads as 4. Text
    // that is no number gives 0.
    const Case cases[] = {
        {"2-5", 2, 5},           {"4", 0, 4},   {"4-", 4, 100000}, {"", 0, 0}, {"-7", 0, 7},
        {"1.5-10.2", 1.5, 10.2}, {"a-b", 0, 0}, {"3-4-5", 3, 4},
    };
    for (const Case& c : cases)
    {
        CRuleCategoryRef reference;
        reference.m_versionRange = c.range;
        // Start values that no case expects, so an output left unwritten shows up, even for the
        // empty range.
        double from = -1;
        double to = -1;
        reference.ParseVersionRange(from, to);
        EXPECT_DOUBLE_EQ(from, c.from) << c.range;
        EXPECT_DOUBLE_EQ(to, c.to) << c.range;
    }
}

TEST(RuleCategoryRef, AdmitsComparesStatePriorityAndVersions)
{
    struct Case
    {
        const char* range;
        int16_t priority;
        int32_t state;
        int16_t maxPriority;
        double versionFrom;
        double earliest;
        double latest;
        bool admitted;
    };
    // State 0 is needed, and a priority equal to the limit still passes. The reference's upper
    // version must reach the chosen version: "2-5" passes for 3 and fails for 6. A chosen version
    // of 100000 stands for the latest one, here 11, so "9-10" fails. An empty range skips the
    // version test.
    const Case cases[] = {
        {"2-5", 1, 0, 6, 3, 0, 100000, true},
        {"2-5", 1, 0, 6, 6, 0, 100000, false},
        {"", 1, 0, 6, 50, 0, 100000, true},
        {"", 1, 2, 6, 0, 0, 100000, false},
        {"", 1, 5, 6, 0, 0, 100000, false},
        {"", 7, 0, 6, 0, 0, 100000, false},
        {"", 6, 0, 6, 0, 0, 100000, true},
        {"", 3, 0, 2, 0, 0, 100000, false},
        // The latest version only.
        {"9-10", 1, 0, 6, 100000, 0, 11, false},
        {"9-", 1, 0, 6, 100000, 0, 11, true},
        {"9-11", 1, 0, 6, 100000, 0, 11, true},
        // Below the category's earliest version.
        {"1-3", 1, 0, 6, 0, 4, 100000, false},
        {"1-4", 1, 0, 6, 0, 4, 100000, true},
    };
    for (const Case& c : cases)
    {
        CRuleCategoryRef reference;
        reference.m_versionRange = c.range;
        reference.m_priority = c.priority;
        CRuleCategory category;
        category.m_state = c.state;
        category.m_maxPriority = c.maxPriority;
        category.m_versionFrom = c.versionFrom;
        category.m_earliestVersion = c.earliest;
        category.m_latestVersion = c.latest;
        EXPECT_EQ(reference.Admits(category), c.admitted)
            << c.range << " p" << c.priority << " s" << c.state << " vf" << c.versionFrom;
    }
}

TEST_F(RuleSetFixture, ClassIdOfCategoryPrefersLoadedClassesOverRetiredIds)
{
    EXPECT_EQ(g_theRuleSet.ClassIdOfCategory("BugNetscape"), "BUG");
    EXPECT_EQ(g_theRuleSet.ClassIdOfCategory("LegCanSpam"), "LEG");
    EXPECT_EQ(g_theRuleSet.ClassIdOfCategory("W3cXhtml1"), "W3C");
    EXPECT_EQ(g_theRuleSet.ClassIdOfCategory("Unknown"), "");

    CRuleCategory category;
    category.m_id = "BugNetscape";
    g_theRuleSet.GetOrAddClass("ZZZ", 0)->AddCategory(category);
    // Added after ZZZ and holding the same category, yet OLD is the answer, so the order of adding
    // does not decide in favour of the first.
    g_theRuleSet.GetOrAddClass("OLD", 0)->AddCategory(category);
    EXPECT_EQ(g_theRuleSet.ClassIdOfCategory("BugNetscape"), "OLD");
    EXPECT_EQ(g_theRuleSet.FindCategoryById("BugNetscape"), g_theRuleSet.FindCategory("OLD", "BugNetscape"));
    EXPECT_EQ(g_theRuleSet.FindCategory("ZZZ", "Missing"), nullptr);
    EXPECT_EQ(g_theRuleSet.FindCategory("Missing", "BugNetscape"), nullptr);
}

TEST(RuleCategory, NormaliseRuleStateMapsSixAndAboveToTwo)
{
    EXPECT_EQ(NormaliseRuleState(0), 0);
    EXPECT_EQ(NormaliseRuleState(5), 5);
    EXPECT_EQ(NormaliseRuleState(6), 2);
    EXPECT_EQ(NormaliseRuleState(9), 2);
    EXPECT_EQ(NormaliseRuleState(-1), 2);
}
