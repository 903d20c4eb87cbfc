// Rule settings in the store, the factory reset and the migration of old
// rule choices.
#include "Maps/MapStyle.h"
#include "Settings/RuleTestSupport.h"

namespace
{

// Exercises the settings that belong to rules, both in memory and in the store. WithStore opens
// the store around a call, as the priority, version and text accessors need; StoreNumber and
// StoredNumber go past those accessors to plant or inspect the raw number behind a key. The tests
// then cover reading values out of range, skipping writes that change nothing, turning old ignored
// ids into states, and the factory reset, which also loads the rule set again.
class RulePrefsTest : public RuleSetFixture
{
protected:
    // Runs the calls with the store open, as the rule model does.
    template <class Function> void WithStore(Function&& function)
    {
        // A failed assertion leaves only this helper, so the calls are skipped and the test goes
        // on with a failure recorded.
        ASSERT_TRUE(g_thePrefs.OpenStore());
        function();
        g_thePrefs.CloseStore();
    }
    void StoreNumber(const wchar_t* key, int64_t number)
    {
        WithStore(
            [&]
            {
                CPrefsLong value(key);
                value.m_value = number;
                // Writes through the generic operation with the number's own buffer, size and
                // kind, so values that SetRulePriority could not produce, such as 65542, can be
                // planted.
                WritePrefsValue(&value, value.GetData(), value.GetSize(), value.GetKind());
            });
    }
    // The default -999 is a number that no test stores, so it tells a missing value from a stored
    // one, 0 included.
    int64_t StoredNumber(const wchar_t* key, int64_t absent = -999)
    {
        int64_t result = absent;
        WithStore(
            [&]
            {
                CPrefsLong value(key);
                // Reading fills the buffer of the local value directly. On failure the result
                // keeps the number given for absence.
                if (ReadPrefsValue(&value, value.GetData(), value.GetSize(), value.GetKind()))
                    result = value.m_value;
            });
        return result;
    }
};

} // namespace

TEST_F(RulePrefsTest, RuleStatesOutsideZeroToFiveReadAsTheDefault)
{
    struct Case
    {
        int64_t stored;
        int32_t result;
    };
    // 0xFFFFFFFF is -1 as an unsigned 32-bit number, the form in which SetRuleState keeps it. Like
    // 6 and -1 it lies outside 0 to 5 and gives way to the caller's default, 9.
    const Case cases[] = {{0, 0}, {5, 5}, {6, 9}, {-1, 9}, {0xFFFFFFFF, 9}, {2, 2}};
    for (const Case& c : cases)
    {
        // The states are kept in a map in memory, so this test needs no open store, unlike those
        // for priorities and versions.
        g_thePrefs.m_ruleStates.m_value["X"] = c.stored;
        EXPECT_EQ(g_thePrefs.GetRuleState("X", 9), c.result) << c.stored;
    }
    EXPECT_EQ(g_thePrefs.GetRuleState("Absent", 4), 4);
    g_thePrefs.SetRuleState("Y", -1);
    EXPECT_EQ(g_thePrefs.m_ruleStates.m_value.at("Y"), 0xFFFFFFFF);
    EXPECT_EQ(g_thePrefs.GetRuleState("Y", 3), 3);
}

TEST_F(RulePrefsTest, PrioritiesAreSixteenBitNumbers)
{
    WithStore([] { EXPECT_EQ(g_thePrefs.GetRulePriority("AccWcag2"), 6); });
    // 65542 is 65536 + 6, so its low 16 bits read as 6.
    StoreNumber(L"AccWcag2-Priority", 65542);
    WithStore([] { EXPECT_EQ(g_thePrefs.GetRulePriority("AccWcag2"), 6); });
    // The priority already reads as 6, yet the stored 65542 is replaced by 6: whether something
    // changed is judged by the full stored number, not by the shortened one.
    WithStore([] { g_thePrefs.SetRulePriority("AccWcag2", 6); });
    EXPECT_EQ(StoredNumber(L"AccWcag2-Priority"), 6);
    // With all 16 bits set, the signed reading is -1; it is handed out as it is and not replaced
    // by the default.
    StoreNumber(L"AccWcag2-Priority", 65535);
    WithStore([] { EXPECT_EQ(g_thePrefs.GetRulePriority("AccWcag2"), -1); });
    // An unchanged priority writes nothing; a closed store reads 6 and writes nothing.
    WithStore([] { g_thePrefs.SetRulePriority("AccNew", 6); });
    EXPECT_EQ(StoredNumber(L"AccNew-Priority"), -999);
    g_thePrefs.SetRulePriority("AccClosed", 2);
    EXPECT_EQ(g_thePrefs.GetRulePriority("AccWcag2"), 6);
    EXPECT_EQ(StoredNumber(L"AccClosed-Priority"), -999);
}

TEST_F(RulePrefsTest, VersionsAreWholeNumbersWithTheCategoryAsDefault)
{
    CRuleCategory category;
    category.m_id = "BugSafari";
    // The fraction is cut off, not rounded, so the default from 14.7 is 14.
    category.m_earliestCommonVersion = 14.7;
    category.m_latestVersion = 17;
    g_theRuleSet.GetOrAddClass("BUG", 0)->AddCategory(category);
    category.m_id = "BugLatest";
    // Now above the latest version, 17, so no common version is left and the default becomes
    // 100000, the number that stands for the latest version only.
    category.m_earliestCommonVersion = 20;
    g_theRuleSet.GetOrAddClass("BUG", 0)->AddCategory(category);

    WithStore(
        []
        {
            EXPECT_DOUBLE_EQ(g_thePrefs.GetRuleVersionFrom("BugSafari"), 14);
            EXPECT_DOUBLE_EQ(g_thePrefs.GetRuleVersionFrom("BugLatest"), 100000);
            EXPECT_DOUBLE_EQ(g_thePrefs.GetRuleVersionFrom("Unknown"), 0);
        });
    StoreNumber(L"BugSafari-VersionFrom", 10);
    // 10.7 is cut to 10, which is already stored, so the number stays; 11.2 below is cut to 11 and
    // replaces it.
    WithStore([] { g_thePrefs.SetRuleVersionFrom("BugSafari", 10.7); });
    EXPECT_EQ(StoredNumber(L"BugSafari-VersionFrom"), 10);
    WithStore([] { g_thePrefs.SetRuleVersionFrom("BugSafari", 11.2); });
    EXPECT_EQ(StoredNumber(L"BugSafari-VersionFrom"), 11);
    WithStore([] { EXPECT_DOUBLE_EQ(g_thePrefs.GetRuleVersionFrom("BugSafari"), 11); });
    // The default is not stored.
    WithStore([] { g_thePrefs.SetRuleVersionFrom("BugLatest", 100000.9); });
    EXPECT_EQ(StoredNumber(L"BugLatest-VersionFrom"), -999);
}

TEST_F(RulePrefsTest, RuleTextsAreStoredUnderTheId)
{
    WithStore([] { EXPECT_EQ(g_thePrefs.GetRuleText("PresetsAccCompat"), ""); });
    WithStore([] { g_thePrefs.SetRuleText("PresetsAccCompat", "AccCompat\u00e9"); });
    WithStore([] { EXPECT_EQ(g_thePrefs.GetRuleText("PresetsAccCompat"), "AccCompat\u00e9"); });
    // Outside WithStore the store is closed, and the text reads as empty although it is stored.
    EXPECT_EQ(g_thePrefs.GetRuleText("PresetsAccCompat"), "");
}

TEST_F(RulePrefsTest, MigrationTurnsIgnoredIdsIntoStates)
{
    CPrefs prefs("", false);
    // The id is listed twice to show that both mentions go. "x" is no id that the migration knows,
    // so it stays in the list.
    prefs.m_ignoredRules.m_value = {"SEO", "x", "SEO"};
    prefs.m_prefsBuild.m_value = 1700;
    prefs.MigrateOldSettings();
    EXPECT_EQ(prefs.m_ignoredRules.m_value, std::vector<utfstring>{"x"});
    // The migration writes a state for each of its 29 known ids, not just for the ignored one: SEO
    // gets 2, the others 0.
    EXPECT_EQ(prefs.m_ruleStates.m_value.size(), 29u);
    EXPECT_EQ(prefs.m_ruleStates.m_value.at("SEO"), 2);
    for (const auto& [id, state] : prefs.m_ruleStates.m_value)
    {
        if (id != "SEO")
        {
            EXPECT_EQ(state, 0) << id;
        }
    }

    // Builds that must not migrate: 0, the first new one and a much later one. Both the states and
    // the ignored list stay as they were.
    for (const int64_t build : {0, 1793, 5000})
    {
        CPrefs other("", false);
        other.m_ignoredRules.m_value = {"SEO"};
        other.m_prefsBuild.m_value = build;
        other.MigrateOldSettings();
        EXPECT_TRUE(other.m_ruleStates.m_value.empty()) << build;
        EXPECT_EQ(other.m_ignoredRules.m_value.size(), 1u) << build;
    }
}

TEST_F(RulePrefsTest, ReadingOldSettingsMigratesThem)
{
    {
        // The inner scope ends this object before the settings are read again. The flag false
        // builds it without reading the store; true, below, reads it.
        CPrefs old("", false);
        old.m_ignoredRules.m_value = {"ACC"};
        old.Write();
    }
    // Must come after Write, so that the old build number is what the next reader finds; 1000 lies
    // in the range that is migrated.
    StoreNumber(L"PrefsBuild", 1000);
    CPrefs read("", true);
    EXPECT_EQ(read.m_ruleStates.m_value.at("ACC"), 2);
    EXPECT_TRUE(read.m_ignoredRules.m_value.empty());
}

TEST_F(RulePrefsTest, FactoryResetReturnsTheSettingsAndReloadsTheRules)
{
    WriteMainFile("<ruleset version='1'><rules><class classid='ACC' state='0'/>"
                  "<category categoryid='AccWcag2' classid='ACC' state='0'/>"
                  "<category categoryid='BugSafari' classid='BUG' state='0'>"
                  "<version earliestCommonVersion='14' latestVersion='17'/></category>"
                  "<rule ruleid='R'><usedby category='AccWcag2'/><usedby category='BugSafari'/></rule>"
                  "</rules></ruleset>");
    // The reset has to work on a loaded set, as the priority and version keys it puts back are
    // made from category ids.
    g_theRuleSet.Init();
    const int64_t savedPageCount = g_thePrefs.m_maxPageCount.m_value;
    // A copy, because SetMapStyle below replaces the current style and the test has to restore it
    // at the end.
    const auto savedStyle = g_thePrefs.m_mapStyle->Clone();
    const int64_t savedStyleNumber = g_thePrefs.m_style.m_value;
    const OsString savedFont = g_thePrefs.m_mapFontName.m_value;
    auto chosen = CMapStyle::NewStyle(5, nullptr);
    chosen->titleStyle.m_value = 4;
    g_thePrefs.SetMapStyle(*chosen);
    g_thePrefs.m_mapFontName.m_value = L"Liberation Mono";
    // Saves the unusual title style to the store as well, so that the check on the stored number
    // proves that the reset wrote it and did not just replace the object in memory.
    WithStore([&] { g_thePrefs.m_mapStyle->SavePrefs(); });
    const int64_t savedDelay = g_thePrefs.m_pageDelay.m_value;
    const auto savedBlocked = g_thePrefs.m_blockedURLs.m_value;
    const auto savedSeo = g_thePrefs.m_seoKeywords.m_value;
    const auto savedAccept = g_thePrefs.m_acceptTypes.m_value;
    // The one changed setting here that the reset leaves alone: it is still 77 afterwards, while
    // the delay, the lists and the rule choices go back to their defaults.
    g_thePrefs.m_maxPageCount.m_value = 77;
    g_thePrefs.m_pageDelay.m_value = 5000;
    g_thePrefs.m_blockedURLs.m_value = {"/private/"};
    g_thePrefs.m_seoKeywords.m_value = {"widgets"};
    g_thePrefs.m_acceptTypes.m_value = {"text/html"};
    g_thePrefs.m_ruleStates.m_value["AccWcag2"] = 2;
    g_thePrefs.m_ignoredRules.m_value = {"R"};
    StoreNumber(L"AccWcag2-Priority", 1);
    StoreNumber(L"BugSafari-VersionFrom", 3);

    // The helpers have closed the store by now, so the reset has to open it itself to write the
    // numbers checked below.
    g_thePrefs.FactoryReset();
    EXPECT_EQ(g_thePrefs.m_maxPageCount.m_value, 77);
    EXPECT_EQ(g_thePrefs.m_pageDelay.m_value, 100);
    EXPECT_TRUE(g_thePrefs.m_blockedURLs.m_value.empty());
    EXPECT_TRUE(g_thePrefs.m_seoKeywords.m_value.empty());
    EXPECT_TRUE(g_thePrefs.m_ignoredRules.m_value.empty());
    EXPECT_EQ(g_thePrefs.m_acceptTypes.m_value,
              (std::vector<utfstring>{"text/*", "image/*", "application/pdf"}));
    // The defaults are stored over the old choices: 6 as the general priority, and 14 from the
    // category's earliest common version in the main file.
    EXPECT_EQ(StoredNumber(L"AccWcag2-Priority"), 6);
    EXPECT_EQ(StoredNumber(L"BugSafari-VersionFrom"), 14);
    // The rule set was loaded again with the file's own choices.
    ASSERT_NE(g_theRuleSet.FindRule("R"), nullptr);
    // State 2 was chosen before the reset; 0 shows that neither the stored choice nor the old set
    // in memory survived the reload.
    EXPECT_EQ(g_theRuleSet.FindCategory("ACC", "AccWcag2")->m_state, 0);
    EXPECT_EQ(g_theRuleSet.FindCategory("ACC", "AccWcag2")->m_maxPriority, 6);
    EXPECT_DOUBLE_EQ(g_theRuleSet.FindCategory("BUG", "BugSafari")->m_versionFrom, 14);
    EXPECT_EQ(g_theRuleSet.FindRule("R")->GetEffectiveState(), 0);
    // The map style is a new one of the default number, in the default font,
    // and its stored settings are the defaults again.
    EXPECT_EQ(g_thePrefs.m_style.m_value, 1);
    ASSERT_NE(g_thePrefs.m_mapStyle, nullptr);
    EXPECT_EQ(g_thePrefs.m_mapStyle->GetStyleNumber(), 1);
    EXPECT_EQ(g_thePrefs.m_mapStyle->titleStyle.m_value, 0);
    EXPECT_EQ(g_thePrefs.m_mapFontName.m_value, GetDefaultMapFontName());
    EXPECT_EQ(g_thePrefs.m_mapStyle->mapFontName.m_value, OsToUtf8(GetDefaultMapFontName()));
    EXPECT_EQ(StoredNumber(L"titleStyle"), 0);

    // The globals outlive this test, so they are put back. The style goes first and its number and
    // font after it, so the saved values are the last ones written.
    g_thePrefs.SetMapStyle(*savedStyle);
    g_thePrefs.m_style.m_value = savedStyleNumber;
    g_thePrefs.m_mapFontName.m_value = savedFont;
    g_thePrefs.m_maxPageCount.m_value = savedPageCount;
    g_thePrefs.m_pageDelay.m_value = savedDelay;
    g_thePrefs.m_blockedURLs.m_value = savedBlocked;
    g_thePrefs.m_seoKeywords.m_value = savedSeo;
    g_thePrefs.m_acceptTypes.m_value = savedAccept;
}
