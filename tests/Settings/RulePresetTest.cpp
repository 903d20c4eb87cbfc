// Link-parsing rules, statistics rules and presets read from rule files,
// and choosing presets.
#include "Settings/RuleTestSupport.h"

namespace
{

// Adds a single loader to RuleSetFixture, so that a test spells out just the elements below the
// root of the main rule file.
class RulePresetTest : public RuleSetFixture
{
protected:
    // Writes the main rule file and reads it in one step. The version passed in is empty, so the
    // file's version 1 counts as later and the load is accepted. The function has to return void
    // because ASSERT_TRUE leaves through a plain return.
    void Load(const std::string& inner)
    {
        WriteMainFile("<ruleset version='1'>" + inner + "</ruleset>");
        utfstring version;
        ASSERT_TRUE(g_theRuleSet.LoadRuleFile(MainFile(), version));
    }
};

// AccA can be changed by a preset. AccB is there for its state 5, which presets leave alone.
// BugSafari sits in a second class, so that one preset can reach across classes.
const std::string kClasses = "<class classid='ACC' state='0'/><class classid='BUG' state='0'/>"
                             "<category categoryid='AccA' classid='ACC' state='0'/>"
                             "<category categoryid='AccB' classid='ACC' state='5'/>"
                             "<category categoryid='BugSafari' classid='BUG' state='0'/>"
                             "<rule ruleid='R'><usedby category='AccA'/><usedby category='AccB'/><usedby "
                             "category='BugSafari'/></rule>";

} // namespace

TEST_F(RulePresetTest, ParseLinkRulesTakeTheirFieldsAndDefaults)
{
    Load("<rules>"
         "<parselink "
         "ruleid='Plain'><node-path>//a[@href]</node-path><value-expr>@href</value-expr></parselink>"
         "<parselink ruleid='Off' enabled='false'><node-path>//x</node-path></parselink>"
         "<parselink ruleid='Full' link-type='16' parse-inline='true' max-depth='3' "
         "expected-mime-type='text/css'"
         " enabled='yes'>"
         "<node-path filter-any='link @rel=stylesheet'>//link</node-path>"
         "<value-expr>@href</value-expr><value-expr target='srcdoc'>@srcdoc</value-expr>"
         "<context-expr name='t'>first</context-expr><context-expr name='t'>second</context-expr>"
         "<context-expr name='u'>@title</context-expr></parselink>"
         "<statsrule ruleid='S' "
         "enabled='false'><node-path>/doc</node-path><value-expr>count(//img)</value-expr>"
         "</statsrule></rules>");
    const auto& links = g_theRuleSet.GetParseLinks();
    // Off is dropped for enabled='false', while Full stays although its value is 'yes' and not
    // 'true'. The list keeps document order, so Plain is at index 0 and Full at index 1.
    ASSERT_EQ(links.size(), 2u);
    const CParseLinkRule& plain = *links[0];
    EXPECT_EQ(plain.m_ruleId, "Plain");
    EXPECT_EQ(plain.m_linkType, 0);
    EXPECT_EQ(plain.m_maxDepth, 12);
    EXPECT_EQ(plain.m_parseInline, 0);
    EXPECT_EQ(plain.m_srcdoc, 0);
    // Without filter-any the first key stays zero, which marks a rule that has no page filter.
    EXPECT_EQ(plain.m_filterKeys[0], 0u);
    EXPECT_EQ(plain.m_nodePath, "//a[@href]");
    const CParseLinkRule& full = *links[1];
    EXPECT_EQ(full.m_linkType, 16);
    EXPECT_EQ(full.m_parseInline, 1);
    EXPECT_EQ(full.m_maxDepth, 3);
    EXPECT_EQ(full.m_expectedMimeType, "text/css");
    // The second value-expr names the target srcdoc, so it raises m_srcdoc and leaves m_valueExpr
    // at the first one.
    EXPECT_EQ(full.m_valueExpr, "@href");
    EXPECT_EQ(full.m_srcdoc, 1);
    // The name t is given twice and the later expression overwrites the earlier.
    EXPECT_EQ(full.m_contexts, (std::unordered_map<utfstring, utfstring>{{"t", "second"}, {"u", "@title"}}));
    // The two terms of filter-any, link and @rel=stylesheet, give two keys, and the slot after
    // them stays zero.
    EXPECT_NE(full.m_filterKeys[1], 0u);
    EXPECT_EQ(full.m_filterKeys[2], 0u);

    // Statistics rules are read whatever their enabled attribute says.
    ASSERT_EQ(g_theRuleSet.GetStatsRules().size(), 1u);
    EXPECT_EQ(g_theRuleSet.GetStatsRules()[0]->m_ruleId, "S");
    EXPECT_EQ(g_theRuleSet.GetStatsRules()[0]->m_valueExpr, L"count(//img)");
    EXPECT_EQ(g_theRuleSet.GetStatsRules()[0]->m_total, 0);
}

TEST_F(RulePresetTest, PresetsApplyTheirCategoriesExceptFixedOnes)
{
    Load("<rules>" + kClasses +
         "</rules>"
         "<presets id='GroupB' currentpreset=''>"
         "<preset id='P2'><name>Two</name>"
         "<category classid='ACC' categoryref='AccA' state='9' fromVersion='7'/>"
         "<category classid='ACC' categoryref='AccB' state='0' fromVersion='8'/>"
         "<category classid='ACC' categoryref='Missing' state='0'/>"
         "<category classid='BUG' categoryref='BugSafari' state='3'/></preset></presets>"
         "<presets id='GroupA' currentpreset='P2'>"
         "<preset id='P1'><name>One</name>"
         "<category classid='ACC' categoryref='AccA' state='2' fromVersion='3.5'/></preset></presets>");
    // GroupA names a preset of GroupB: that group gets it and it applies.
    EXPECT_EQ(g_theRuleSet.FindPresetGroup("GroupA")->m_currentPreset, "P2");
    EXPECT_EQ(g_theRuleSet.FindPresetGroup("GroupB")->m_currentPreset, "P2");
    EXPECT_EQ(g_theRuleSet.FindPresetGroup("Nope"), nullptr);
    const CRuleCategory* a = g_theRuleSet.FindCategory("ACC", "AccA");
    const CRuleCategory* b = g_theRuleSet.FindCategory("ACC", "AccB");
    // P2 gives the state 9, which is read as 2. P1 has the state 2 as well, so it is the version
    // 7, not P1's 3.5, that shows which preset was applied.
    EXPECT_EQ(a->m_state, 2);
    EXPECT_DOUBLE_EQ(a->m_versionFrom, 7);
    // The fixed state 5 shields the whole category: neither the state 0 nor the version 8 of P2
    // gets in.
    EXPECT_EQ(b->m_state, 5);
    EXPECT_DOUBLE_EQ(b->m_versionFrom, 0);
    EXPECT_EQ(g_theRuleSet.FindCategory("BUG", "BugSafari")->m_state, 3);

    const CPreset* one = g_theRuleSet.FindPreset("P1");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->m_name, "One");
    EXPECT_EQ(one->m_group, g_theRuleSet.FindPresetGroup("GroupA"));
    g_theRuleSet.SelectPreset("P1");
    EXPECT_EQ(g_theRuleSet.FindPresetGroup("GroupA")->m_currentPreset, "P1");
    // The state is 2 before and after, so only the version going from 7 to 3.5 proves the switch.
    // The pointer was taken before the call, so SelectPreset has to change categories in place.
    EXPECT_EQ(a->m_state, 2);
    EXPECT_DOUBLE_EQ(a->m_versionFrom, 3.5);
    // An unknown id leaves the current choice as it was.
    g_theRuleSet.SelectPreset("NoSuchPreset");
    EXPECT_EQ(g_theRuleSet.FindPresetGroup("GroupA")->m_currentPreset, "P1");
}

TEST_F(RulePresetTest, ALaterGroupWithTheSameIdReplacesTheEarlier)
{
    Load("<rules>" + kClasses +
         "</rules><presets id='G'><preset id='Old'><name>Old</name></preset></presets>"
         "<presets id='G'><preset id='New'><name>New</name></preset><preset "
         "id='New'><name>Newer</name></preset>"
         "</presets>");
    const CPresetGroup* group = g_theRuleSet.FindPresetGroup("G");
    ASSERT_NE(group, nullptr);
    // Old went away with the first group. Within the second group the id New occurs twice, and the
    // later preset takes the place of the earlier, which leaves one.
    EXPECT_EQ(group->m_presets.size(), 1u);
    EXPECT_EQ(g_theRuleSet.FindPreset("Old"), nullptr);
    EXPECT_EQ(g_theRuleSet.FindPreset("New")->m_name, "Newer");
}

TEST_F(RulePresetTest, TheStoredCurrentPresetIsReadBackWithoutApplyingIt)
{
    WriteMainFile(
        "<ruleset version='1'><rules>" + kClasses +
        "</rules><presets id='G' currentpreset='P1'>"
        "<preset id='P1'><name>1</name><category classid='ACC' categoryref='AccA' state='0'/></preset>"
        "<preset id='P2'><name>2</name><category classid='ACC' categoryref='AccA' state='2'/></preset>"
        "</presets></ruleset>");
    // The stored choice has to be in place before Init reads it, so this test writes the file
    // itself instead of calling Load.
    ASSERT_EQ(OpenPrefsStore(L""), 0);
    g_thePrefs.SetRuleText("G", "P2");
    ClosePrefsStore();
    g_theRuleSet.Init();
    EXPECT_EQ(g_theRuleSet.FindPresetGroup("G")->m_currentPreset, "P2");
    // Applying P2 would have made this 2. The 0 shows that only the name of the preset was taken
    // over from the store.
    EXPECT_EQ(g_theRuleSet.FindCategory("ACC", "AccA")->m_state, 0);

    g_theRuleSet.SelectPreset("P1");
    g_theRuleSet.StoreSettings();
    // StoreSettings ran while the store was closed here; it is opened again just to read back what
    // was written under the id of the group.
    ASSERT_EQ(OpenPrefsStore(L""), 0);
    EXPECT_EQ(g_thePrefs.GetRuleText("G"), "P1");
    ClosePrefsStore();
}
