// Rules: filter keys, states, priorities and message texts.
#include "Settings/RuleTestSupport.h"

#include <memory>

namespace
{

// Checks how a rule turns filter text into hash keys, settles its state and priority, fills in
// message texts and is cloned. Most tests walk a table of cases, each with a fresh CRule. The
// state and priority tests also depend on the global rule set, the global settings and the current
// crawl's settings, which the fixture resets around each test. Expected filter keys are computed
// here with a separate hash, which reads bytes as unsigned so that UTF-8 bytes above 0x7f add
// their full value, and which wraps at 32 bits.
uint32_t Djb2(const std::string& text)
{
    uint32_t hash = 5381;
    for (const unsigned char byte : text)
        hash = hash * 33 + byte;
    return hash;
}

class RuleTest : public RuleSetFixture
{
protected:
    // A class with one category, both in the given states.
    CRuleCategory* AddCategory(const char* classId, const char* categoryId, int32_t classState = 0,
                               int32_t categoryState = 0)
    {
        CRuleClass* ruleClass = g_theRuleSet.GetOrAddClass(classId, classState);
        // Set again after the lookup, so the class ends up in the requested state even if an
        // earlier call already added it, as with the two ACC categories below. The last call for a
        // class decides its state.
        ruleClass->m_state = classState;
        CRuleCategory category;
        category.m_id = categoryId;
        category.m_state = categoryState;
        CRuleCategory* added = ruleClass->AddCategory(category);
        added->m_state = categoryState;
        return added;
    }

    // The reference names its class and category by id only, so a test can point a rule at a class
    // that was never added.
    static void AddReference(CRule& rule, const char* classId, const char* categoryId, int16_t priority)
    {
        auto reference = std::make_unique<CRuleCategoryRef>();
        reference->m_classId = classId;
        reference->m_categoryId = categoryId;
        reference->m_priority = priority;
        rule.AddCategoryRef(std::move(reference));
    }
};

} // namespace

TEST(RuleFilterKeys, TokensGiveElementAttributeAndValueKeys)
{
    struct Case
    {
        const wchar_t* text;
        RuleFilterKeys keys;
    };
    // The multiplier tells the kinds of key apart: 13 for a plain token, 23 for an attribute name
    // alone, 29 for an attribute value. An empty name or value still gives a key from the bare
    // seed: "@" is 5381 * 23 = 123763 and "@=" is 5381 * 29 = 156049. The value starts after the
    // first equals sign, so "@a=b=c" hashes "b=c". Tokens past the eighth are dropped.
    const Case cases[] = {
        {L"a  @b @c=d", {Djb2("a") * 13, Djb2("b") * 23, Djb2("d") * 29, 0, 0, 0, 0, 0}},
        {L"@=", {156049, 0, 0, 0, 0, 0, 0, 0}},
        {L"@", {123763, 0, 0, 0, 0, 0, 0, 0}},
        {L"@rel=alternate stylesheet", {Djb2("alternate") * 29, Djb2("stylesheet") * 13, 0, 0, 0, 0, 0, 0}},
        {L"@a=b=c", {Djb2("b=c") * 29, 0, 0, 0, 0, 0, 0, 0}},
        {L"", {0, 0, 0, 0, 0, 0, 0, 0}},
        {L"   ", {0, 0, 0, 0, 0, 0, 0, 0}},
        {L"t0 t1 t2 t3 t4 t5 t6 t7 t8 t9",
         {Djb2("t0") * 13, Djb2("t1") * 13, Djb2("t2") * 13, Djb2("t3") * 13, Djb2("t4") * 13,
          Djb2("t5") * 13, Djb2("t6") * 13, Djb2("t7") * 13}},
        // Only spaces separate: a tab stays inside the token.
        {L"a\tb", {Djb2("a\tb") * 13, 0, 0, 0, 0, 0, 0, 0}},
        {L"\u00e9", {Djb2("\xc3\xa9") * 13, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        RuleFilterKeys keys;
        // Filled with a non-zero value so that a slot the parser fails to clear shows up, also for
        // empty text.
        keys.fill(7);
        CRule::ParseFilterKeys(c.text, keys);
        EXPECT_EQ(keys, c.keys) << OsToUtf8(c.text);
    }
}

TEST(RuleFilterKeys, WideStrTokSkipsRunsOfSeparatorsAndGoesOn)
{
    WideStrTokState state;
    OsString token;
    std::vector<OsString> tokens;
    // The 2 starts the scan behind "xx", which is why that text is no token. The state carries the
    // position from call to call, so each new scan needs a fresh one.
    while (WideStrTok(token, state, L"xx,a,,b, c", L",", 2))
        tokens.push_back(token);
    EXPECT_EQ(tokens, (std::vector<OsString>{L"a", L"b", L" c"}));
    EXPECT_TRUE(token.empty());
    WideStrTokState empty;
    // With no separators the whole text is one token, and the next call reports the end.
    EXPECT_TRUE(WideStrTok(token, empty, L"whole", L"", 0));
    EXPECT_EQ(token, L"whole");
    EXPECT_FALSE(WideStrTok(token, empty, L"whole", L"", 0));
}

TEST_F(RuleTest, StatesComeFromTheCrawlListThenTheGlobalListThenTheRule)
{
    // An enabled category is needed here: without one the effective state would be 5 whatever the
    // lists say.
    AddCategory("ACC", "AccWcag2");
    CPrefs crawl("", false);
    struct Case
    {
        bool inGlobal;
        bool inCrawl;
        int32_t own;
        int32_t state;
        int32_t effective;
    };
    // The crawl list gives 1 and wins over the global list, which gives 2. The rule's own state
    // counts when the id is in neither list.
    const Case cases[] = {
        {false, false, 0, 0, 0}, {true, false, 0, 2, 2},  {false, true, 0, 1, 1},
        {true, true, 0, 1, 1},   {false, false, 3, 3, 3}, {false, false, 2, 2, 2},
    };
    for (const Case& c : cases)
    {
        CRule rule;
        rule.m_id = "AccImgAlt";
        AddReference(rule, "ACC", "AccWcag2", 1);
        rule.m_ownState = c.own;
        // Both lists outlive the loop pass, so ids from the previous case must go first.
        g_thePrefs.m_ignoredRules.m_value.clear();
        crawl.m_ignoredRules.m_value.clear();
        if (c.inGlobal)
            g_thePrefs.AddIgnoredRule("AccImgAlt");
        if (c.inCrawl)
            crawl.AddIgnoredRule("AccImgAlt");
        SetCurrentCrawlPrefs(&crawl);
        EXPECT_EQ(rule.GetState(), c.state) << c.inGlobal << c.inCrawl << c.own;
        EXPECT_EQ(rule.GetEffectiveState(), c.effective) << c.inGlobal << c.inCrawl << c.own;
        SetCurrentCrawlPrefs(nullptr);
    }
}

TEST_F(RuleTest, SetStateMovesTheIdBetweenTheLists)
{
    CPrefs crawl("", false);
    SetCurrentCrawlPrefs(&crawl);
    CRule rule;
    rule.m_id = "SeoH1Missing";
    crawl.AddIgnoredRule("SeoH1Missing");

    // State 2 takes the id out of the crawl list as well as adding it to the global one; left in
    // both, the crawl list would win and GetState would give 1.
    rule.SetState(2);
    EXPECT_EQ(g_thePrefs.m_ignoredRules.m_value, std::vector<utfstring>{"SeoH1Missing"});
    EXPECT_TRUE(crawl.m_ignoredRules.m_value.empty());
    EXPECT_EQ(rule.GetState(), 2);

    // 1 (and any state but 0 and 2) changes neither list.
    rule.SetState(1);
    EXPECT_EQ(g_thePrefs.m_ignoredRules.m_value.size(), 1u);
    EXPECT_EQ(rule.m_ownState, 1);

    // Puts the id in both lists, so that state 0 has to clear each of them.
    crawl.AddIgnoredRule("SeoH1Missing");
    rule.SetState(0);
    EXPECT_TRUE(g_thePrefs.m_ignoredRules.m_value.empty());
    EXPECT_TRUE(crawl.m_ignoredRules.m_value.empty());
    // The own state was 1 just before and both lists are empty, so a 0 here shows that SetState(0)
    // resets the own state too.
    EXPECT_EQ(rule.GetState(), 0);
}

TEST_F(RuleTest, CategoryStateAndPriorityFollowTheEnabledCategories)
{
    AddCategory("ACC", "AccWcag2");
    AddCategory("ACC", "AccMatterhorn", 0, 2);
    AddCategory("BUG", "BugSafari", 2, 0);
    struct Ref
    {
        const char* classId;
        const char* categoryId;
        int16_t priority;
    };
    struct Case
    {
        std::vector<Ref> refs;
        int32_t categoryState;
        int16_t priority;
    };
    // State 0 needs one reference that is enabled and admitted; otherwise it is 5. The priority is
    // the lowest number among categories that are on themselves, or 6 if there is none. With
    // AccMatterhorn at 1 and AccWcag2 at 4, the first is off, so the result is 4. With AccWcag2 at
    // 4 and BugSafari at 2, ACC keeps the rule on while BugSafari still lowers the priority to 2.
    const std::vector<Case> cases = {
        {{}, 5, 6},
        {{{"ACC", "AccWcag2", 2}}, 0, 2},
        {{{"ACC", "AccMatterhorn", 1}}, 5, 6},
        // The class being off switches the rule off but leaves the priority.
        {{{"BUG", "BugSafari", 3}}, 5, 3},
        {{{"ACC", "AccMatterhorn", 1}, {"ACC", "AccWcag2", 4}}, 0, 4},
        {{{"ACC", "AccWcag2", 4}, {"BUG", "BugSafari", 2}}, 0, 2},
        {{{"_RULETEST", "Anything", 1}}, 0, 6},
        {{{"SEO", "SeoGoogle", 1}}, 5, 6},
        // Above the category's maximum priority (6): not admitted.
        {{{"ACC", "AccWcag2", 7}}, 5, 6},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        CRule rule;
        for (const Ref& ref : cases[i].refs)
            AddReference(rule, ref.classId, ref.categoryId, ref.priority);
        EXPECT_EQ(rule.GetCategoryState(), cases[i].categoryState) << i;
        // The fixture emptied the ignore lists, so the categories alone decide the effective
        // state.
        EXPECT_EQ(rule.GetEffectiveState(), cases[i].categoryState) << i;
        EXPECT_EQ(rule.GetPriority(), cases[i].priority) << i;
    }
}

TEST(RuleMessages, FormatMessageReplacesOnePlaceholderWithoutPrintf)
{
    struct Case
    {
        const char* detail;
        const char* argument;
        const char* result;
    };
    // Only the first placeholder takes the argument; later ones stay as written, while "%%"
    // becomes a single percent sign. "%n" is no placeholder, so in "%n%x%s" the argument lands on
    // "%x". Flags, width, precision and length are swallowed with the placeholder, and the
    // argument is inserted as it is, even if it contains "%s". A null argument counts as empty
    // text.
    const Case cases[] = {
        {"The id %s is used twice.", "main", "The id main is used twice."},
        {"%d%% of %s", "12", "12% of %s"},
        {"No placeholder", "x", "No placeholder"},
        {"%n%x%s", "!", "%n!%s"},
        {"Width %-10.3ls end", "a%sb", "Width a%sb end"},
        {"trailing %", "x", "trailing %"},
        {"", "x", ""},
        {"%s", nullptr, ""},
    };
    for (const Case& c : cases)
    {
        CRule rule;
        rule.m_detail = c.detail;
        EXPECT_EQ(rule.FormatMessage(c.argument), c.result) << c.detail;
    }
}

TEST(RuleMessages, CloneAsCopiesTextsAndReferences)
{
    CRule rule(kRuleTypeOrdinary);
    rule.m_id = "W3cHtml-BaseRule";
    rule.m_help = "help";
    rule.m_description = "desc";
    rule.m_detail = "detail";
    rule.m_certainty = 80;
    auto reference = std::make_unique<CRuleCategoryRef>();
    reference->m_categoryId = "W3cHtml";
    reference->m_checkpoints["x"] = 2;
    rule.AddCategoryRef(std::move(reference));
    // A null reference is dropped, hence the single reference expected in the clone.
    rule.AddCategoryRef(nullptr);

    const auto clone = CRule::CloneAs(rule, "W3cHtml108-FOO");
    // The clone becomes a parser rule although its source is an ordinary one, and its detail text
    // starts empty.
    EXPECT_EQ(clone->m_type, kRuleTypeParser);
    EXPECT_EQ(clone->m_id, "W3cHtml108-FOO");
    EXPECT_EQ(clone->m_help, "help");
    EXPECT_EQ(clone->m_description, "desc");
    EXPECT_TRUE(clone->m_detail.empty());
    EXPECT_EQ(clone->m_certainty, 80);
    ASSERT_EQ(clone->GetCategoryRefs().size(), 1u);
    // The references are copied, not shared, so changing one rule's reference leaves the other's
    // alone.
    EXPECT_NE(clone->GetCategoryRefs()[0].get(), rule.GetCategoryRefs()[0].get());
    EXPECT_EQ(clone->GetCategoryRefs()[0]->m_checkpoints.at("x"), 2);
    EXPECT_EQ(clone->FindCategoryRef("W3cHtml"), clone->GetCategoryRefs()[0].get());
    EXPECT_EQ(clone->FindCategoryRef("Other"), nullptr);
}
