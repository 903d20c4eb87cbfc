// The scan-options panes against the settings object and the rule set the
// build packed: what each value shows as, what enables what, and what a
// save stores.
#include "Foundation/Text/TextConversion.h"
#include "ScanOptions/ScanOptionsRuleAccess.h"
#include "ScanOptions/SettingsExport.h"
#include "UserInterface/ScanOptionsTestSupport.h"

#include <filesystem>
#include <fstream>

namespace
{

// Moves values both ways between the stored settings and the pane models. A test typically writes
// raw values into g_thePrefs or g_theRuleSet, calls Load on a model, checks its fields, calls Save
// and reads the stored values back; tests of enabling or labels use the model or its static
// functions without a Load. Settings and rules are globals shared by the whole test program. The
// fixture therefore notes the settings and loads the rule set before a test, and afterwards
// unloads the rules, puts the settings back and compares their text with the text from before.
class ScanOptionsPanesTest : public ScanOptionsFixture
{
protected:
    ScanOptionsRuleAccess Rules() const { return ScanOptionsRuleAccess(g_theRuleSet); }
    // Hands out a reference so that tests can set and check fields in place. An unknown id is
    // recorded as a failure and the caller gets a shared dummy, so the test runs on without a null
    // dereference. ASSERT_NE would not compile here, because it returns without a value.
    CRuleCategory& Category(const char* classCode, const char* id) const
    {
        CRuleCategory* const category = g_theRuleSet.FindCategory(classCode, id);
        EXPECT_NE(category, nullptr) << id;
        static CRuleCategory missing;
        return category ? *category : missing;
    }
};

} // namespace

TEST_F(ScanOptionsPanesTest, CrawlDepthShowsEveryDepthTheFieldHoldsAndStoresWhatItShowed)
{
    struct Case
    {
        int64_t stored;
        bool unlimited;
        int64_t shown;
        int64_t savedAgain;
    };
    // In the unlimited rows the number field falls back to 3 while the stored value survives the
    // save. With 40 stored, the model shows unlimited and 3, yet an untouched save must write 40
    // back, not 3 and not the unlimited constant.
    const Case cases[] = {
        {5, false, 5, 5},
        {12, false, 12, 12}, // a depth of 12 stays 12
        {1, false, 1, 1},
        {LinksPaneModel::kUnlimitedCrawlDepth, true, 3, LinksPaneModel::kUnlimitedCrawlDepth},
        {40, true, 3, 40}, // beyond the field: shown unlimited, stored unchanged
    };
    for (const Case& c : cases)
    {
        g_thePrefs.m_crawlDepth.m_value = c.stored;
        // A new model for each case, so that no depth or flag from the previous row can hide a
        // field that Load fails to set.
        LinksPaneModel links;
        links.Load(g_thePrefs);
        EXPECT_EQ(links.crawlDepthUnlimited, c.unlimited) << c.stored;
        EXPECT_EQ(links.crawlDepth, c.shown) << c.stored;
        EXPECT_EQ(links.IsCrawlDepthFieldEnabled(), !c.unlimited) << c.stored;
        links.Save(g_thePrefs);
        EXPECT_EQ(g_thePrefs.m_crawlDepth.m_value, c.savedAgain) << c.stored;
    }
    // Choosing no limit stores the unlimited depth; choosing a limit the field's depth.
    g_thePrefs.m_crawlDepth.m_value = 5;
    LinksPaneModel links;
    links.Load(g_thePrefs);
    links.crawlDepthUnlimited = true;
    links.Save(g_thePrefs);
    EXPECT_EQ(g_thePrefs.m_crawlDepth.m_value, LinksPaneModel::kUnlimitedCrawlDepth);
    // Starts from a depth beyond the field, so Load gives unlimited with 3 in the field. Clearing
    // the flag then stores that 3; the old 40 is kept only as long as the unlimited choice stands.
    g_thePrefs.m_crawlDepth.m_value = 40;
    links.Load(g_thePrefs);
    links.crawlDepthUnlimited = false;
    links.Save(g_thePrefs);
    EXPECT_EQ(g_thePrefs.m_crawlDepth.m_value, 3);
}

TEST_F(ScanOptionsPanesTest, ScriptChoiceStoresBothScriptSettings)
{
    struct Case
    {
        int64_t parse;
        int tag;
        int64_t savedParse;
        int64_t savedRun;
    };
    // Columns are the stored parse value, the choice shown, then both values after a save. Choice
    // 2 stores 2 for parsing but 1 for running, and the unlisted value 7 shows as choice 1 and is
    // saved as 1.
    const Case cases[] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 1}, {7, 1, 1, 1}};
    for (const Case& c : cases)
    {
        g_thePrefs.m_useJavaScript.m_value = c.parse;
        // 5 is not among the expected results, so the check on savedRun passes only if Save really
        // writes this second setting; Load is not expected to take anything from it.
        g_thePrefs.m_runJavaScript.m_value = 5;
        AdvancedPaneModel advanced;
        advanced.Load(g_thePrefs);
        EXPECT_EQ(advanced.jsDomChanges, c.tag) << c.parse;
        advanced.Save(g_thePrefs);
        EXPECT_EQ(g_thePrefs.m_useJavaScript.m_value, c.savedParse) << c.parse;
        EXPECT_EQ(g_thePrefs.m_runJavaScript.m_value, c.savedRun) << c.parse;
    }
}

TEST_F(ScanOptionsPanesTest, DelayAndTimeOutLabels)
{
    struct Case
    {
        int32_t milliseconds;
        const char* delay;
        const char* timeout;
    };
    // The delay keeps one decimal, while the time-out drops the part below a second: 1500 ms reads
    // 1.5 secs but 00:01. Minutes are carried in the time-out alone, so 95000 ms is 95.0 secs
    // there and 60 + 35 seconds, 01:35, here.
    const Case cases[] = {{100, "0.1 secs delay per page", "00:00 min:sec"},
                          {1500, "1.5 secs delay per page", "00:01 min:sec"},
                          {59000, "59.0 secs delay per page", "00:59 min:sec"},
                          {95000, "95.0 secs delay per page", "01:35 min:sec"},
                          {180000, "180.0 secs delay per page", "03:00 min:sec"},
                          {600000, "600.0 secs delay per page", "10:00 min:sec"}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(AdvancedPaneModel::FormatServerLoad(c.milliseconds), c.delay);
        EXPECT_EQ(AdvancedPaneModel::FormatPageTimeout(c.milliseconds), c.timeout);
    }
}

TEST_F(ScanOptionsPanesTest, UserAgentIsRecognisedOrStoredAsACleanCustomText)
{
    // This text becomes the first item of the list, and the stored number 0 selects it. The stored
    // custom text must then stay out of the field, although it is not empty.
    g_thePrefs.SetWebViewUserAgent(0, L"Mozilla/5.0 (X11; Linux) WebKit");
    g_thePrefs.m_userAgent.m_value = 0;
    g_thePrefs.m_userAgentString.m_value = L"Custom User Agent";
    AdvancedPaneModel advanced;
    advanced.Load(g_thePrefs);
    EXPECT_EQ(advanced.userAgent, "Mozilla/5.0 (X11; Linux) WebKit");
    // Fatal on a mismatch, because items 0 and 1 are indexed below.
    ASSERT_EQ(advanced.userAgentItems.size(), 2u);

    // Save compares the field's text with the items and stores the number of the match. The custom
    // text is left as it was, so picking a listed item does not wipe it.
    advanced.userAgent = advanced.userAgentItems[1];
    advanced.Save(g_thePrefs);
    EXPECT_EQ(g_thePrefs.m_userAgent.m_value, 1);
    EXPECT_EQ(g_thePrefs.m_userAgentString.m_value, L"Custom User Agent");

    advanced.userAgent = advanced.userAgentItems[0];
    advanced.Save(g_thePrefs);
    EXPECT_EQ(g_thePrefs.m_userAgent.m_value, 0);

    // Text that matches no item is stored as number 2 together with the cleaned text. Both quotes,
    // the accented letter and the tab each turn into one space and nothing is collapsed, which is
    // why two spaces stand between the words: the original space plus a replaced quote, or the
    // replaced letter plus the replaced tab.
    advanced.userAgent = "My \"bot\" caf\u00e9\tv1";
    advanced.Save(g_thePrefs);
    EXPECT_EQ(g_thePrefs.m_userAgent.m_value, 2);
    EXPECT_EQ(g_thePrefs.m_userAgentString.m_value, L"My  bot  caf  v1");
    // Number 2 makes Load take the field from the stored custom text, so the user sees the cleaned
    // form and not what was typed.
    advanced.Load(g_thePrefs);
    EXPECT_EQ(advanced.userAgent, "My  bot  caf  v1");
}

TEST_F(ScanOptionsPanesTest, SpellingLanguagesAndTheCapitalisedWordsBit)
{
    struct Case
    {
        const wchar_t* stored;
        const char* title;
        const wchar_t* saved;
    };
    // An empty code is the choice without spell checking and is saved as empty again. The last row
    // has a code that ends up on the French entry: it shows that title, and a save without any
    // edit replaces the stored de with fr.
    const Case cases[] = {{L"", "No Spell Check", L""},
                          {L"en-us", "English (US)", L"en-us"},
                          {L"en-ca", "English (Canada)", L"en-ca"},
                          {L"en-gb", "English (UK)", L"en-gb"},
                          {L"en-au", "English (Australia)", L"en-au"},
                          {L"fr", "Fran\u00e7ais", L"fr"},
                          {L"de", "Fran\u00e7ais", L"fr"}};
    for (const Case& c : cases)
    {
        g_thePrefs.m_spellingLanguage.m_value = c.stored;
        ErrorsPaneModel errors;
        errors.Load(g_thePrefs, Rules());
        // The model holds an index into kSpellingLanguages; at() throws on an index outside the
        // table instead of reading past it.
        EXPECT_STREQ(ErrorsPaneModel::kSpellingLanguages.at(errors.spellingLanguage).title, c.title);
        errors.Save(g_thePrefs, Rules());
        EXPECT_EQ(g_thePrefs.m_spellingLanguage.m_value, c.saved);
    }
    // 27 is 16 + 8 + 2 + 1, so the bit worth 4 is clear and the box shows off. Ticking it must add
    // just that bit, giving 31, and keep the other four, which this box does not show.
    g_thePrefs.m_spellingOptions.m_value = 27;
    ErrorsPaneModel errors;
    errors.Load(g_thePrefs, Rules());
    EXPECT_FALSE(errors.ignoreCapitalized);
    errors.ignoreCapitalized = true;
    errors.Save(g_thePrefs, Rules());
    EXPECT_EQ(g_thePrefs.m_spellingOptions.m_value, 31);
}

TEST_F(ScanOptionsPanesTest, ErrorsClassEnablesItsGroupAndTheLanguageTheCapitalisedBox)
{
    struct Case
    {
        bool errorsOn;
        int language;
        bool pageWeightLimited;
        bool groupEnabled;
        bool capitalisedEnabled;
        bool weightFieldEnabled;
    };
    // The capitalised-words box needs both the class and a language, the weight field both the
    // class and the limit. The third row has language and limit set but the class off, which
    // disables everything.
    const Case cases[] = {{true, 1, true, true, true, true},
                          {true, ErrorsPaneModel::kNoSpellCheck, false, true, false, false},
                          {false, 1, true, false, false, false},
                          {false, ErrorsPaneModel::kNoSpellCheck, true, false, false, false}};
    for (const Case& c : cases)
    {
        // The fields are set by hand without a Load, so the answers depend on the model's current
        // state alone and follow a change before anything is saved.
        ErrorsPaneModel errors;
        errors.errorsClass.on = c.errorsOn;
        errors.spellingLanguage = c.language;
        errors.pageWeightLimited = c.pageWeightLimited;
        EXPECT_EQ(errors.AreGroupControlsEnabled(), c.groupEnabled);
        EXPECT_EQ(errors.IsIgnoreCapitalizedEnabled(), c.capitalisedEnabled);
        EXPECT_EQ(errors.IsPageWeightFieldEnabled(), c.weightFieldEnabled);
    }
    // Stepping goes to the nearer step in either direction: 101 drops to 100, 9899 rises to 9900,
    // and a value already on a step stays.
    EXPECT_EQ(ErrorsPaneModel::PageWeightStepped(101), 100);
    EXPECT_EQ(ErrorsPaneModel::PageWeightStepped(9899), 9900);
    EXPECT_EQ(ErrorsPaneModel::PageWeightStepped(600), 600);
}

TEST_F(ScanOptionsPanesTest, PageWeightAndExternalPagesShowAndStore)
{
    struct Case
    {
        bool ruleOn;
        int64_t stored;
        bool limited;
        int64_t shownKb;
        int64_t saved;
    };
    // Storage is in bytes, the field in whole kilobytes. 1500 / 1024 is cut to 1 and saved as
    // 1024; 100 MB is 102400 KB, which is held at 9999. Either a switched-off rule or a stored 0
    // means no limit: the field then shows 500 and a save stores 0.
    const Case cases[] = {{true, 1500, true, 1, 1024},
                          {true, 204800, true, 200, 204800},
                          {false, 204800, false, 500, 0},
                          {true, 0, false, 500, 0},
                          {true, 100 * 1024 * 1024, true, 9999, 9999 * 1024}};
    const ScanOptionsRuleAccess rules = Rules();
    // Remembered and put back by hand after the loop, because the fixture's saved settings hold no
    // rule states.
    const bool wasOn = rules.GetEnabledValueForRule(ErrorsPaneModel::kMaxWeightRuleId);
    for (const Case& c : cases)
    {
        // Must come before Load, which combines the rule's switch with the stored weight to decide
        // whether a limit is shown.
        rules.SetRuleEnabled(ErrorsPaneModel::kMaxWeightRuleId, c.ruleOn);
        g_thePrefs.m_maxPageWeight.m_value = c.stored;
        ErrorsPaneModel errors;
        errors.Load(g_thePrefs, rules);
        EXPECT_EQ(errors.pageWeightLimited, c.limited) << c.stored;
        EXPECT_EQ(errors.pageWeightKb, c.shownKb) << c.stored;
        errors.Save(g_thePrefs, rules);
        EXPECT_EQ(g_thePrefs.m_maxPageWeight.m_value, c.saved) << c.stored;
        // The window never changes the rule itself.
        EXPECT_EQ(rules.GetEnabledValueForRule(ErrorsPaneModel::kMaxWeightRuleId), c.ruleOn);
    }
    rules.SetRuleEnabled(ErrorsPaneModel::kMaxWeightRuleId, wasOn);

    // Without a limit the field is disabled and shows 20, but that 20 is for display: saving must
    // write the unlimited value back. The other counts pass through unchanged.
    for (const int64_t stored : {ErrorsPaneModel::kUnlimitedExternalPages, int64_t{7}, int64_t{0}})
    {
        g_thePrefs.m_maxExternalPageCount.m_value = stored;
        ErrorsPaneModel errors;
        errors.Load(g_thePrefs, rules);
        EXPECT_EQ(errors.IsExternalLinksFieldEnabled(), stored != ErrorsPaneModel::kUnlimitedExternalPages);
        EXPECT_EQ(errors.externalLinks, stored == ErrorsPaneModel::kUnlimitedExternalPages ? 20 : stored);
        errors.Save(g_thePrefs, rules);
        EXPECT_EQ(g_thePrefs.m_maxExternalPageCount.m_value, stored);
    }
}

TEST_F(ScanOptionsPanesTest, PhrasesStayWholeAndKeywordsAreWords)
{
    ScanOptionsModel model;
    // Save takes the whole model, so it is loaded first; the panes not edited here then write back
    // what was stored.
    model.Load(g_thePrefs, g_theRuleSet);
    // Splitting at line breaks alone keeps the space inside a phrase. The repeated phrase is there
    // to check that it is stored once.
    model.errors.forbiddenText =
        TokenList::Split("lorem ipsum\nTODO\nlorem ipsum", TokenList::Break::NewLine);
    // Here the space separates too, giving shop, sale and shop before the repeat is dropped.
    model.search.keywords = TokenList::Split("shop sale\nshop", TokenList::Break::WhiteSpace);
    model.Save(g_thePrefs, g_theRuleSet);
    EXPECT_EQ(g_thePrefs.m_errKeywords.m_value, (std::vector<utfstring>{"TODO", "lorem ipsum"}));
    EXPECT_EQ(g_thePrefs.m_seoKeywords.m_value, (std::vector<utfstring>{"sale", "shop"}));
}

TEST_F(ScanOptionsPanesTest, WcagCategoriesShowAsOneChoiceAndSaveAsOne)
{
    struct Case
    {
        // States and priorities of 2.0, 2.1, 2.2.
        int32_t states[3];
        int16_t priorities[3];
        bool box;
        const char* title;
        // After a save: states and the chosen one's priority.
        int32_t savedStates[3];
        int16_t savedPriority;
    };
    // State 0 is on and 2 is off. The category that is on supplies the version and its priority
    // the level: 2 gives AA, 0 gives A and is saved as 1, 9 gives AAA and is saved as 3. With all
    // three off, their priorities of 1 are ignored; the choice falls back to 2.0 AAA, and saving
    // still writes 3 to that category while leaving it off.
    const Case cases[] = {
        {{0, 2, 0}, {2, 6, 6}, true, "WCAG 2.0 AA", {0, 2, 2}, 2},
        {{2, 0, 2}, {6, 0, 6}, true, "WCAG 2.1 A", {2, 0, 2}, 1},
        {{2, 2, 0}, {6, 6, 9}, true, "WCAG 2.2 AAA", {2, 2, 0}, 3},
        {{2, 2, 2}, {1, 1, 1}, false, "WCAG 2.0 AAA", {2, 2, 2}, 3},
    };
    // The order must match the columns of states, priorities and savedStates, since one index runs
    // through all of them.
    const char* ids[3] = {"AccWcag2", "AccWcag2.1", "AccWcag2.2"};
    for (const Case& c : cases)
    {
        for (int i = 0; i < 3; ++i)
        {
            Category("ACC", ids[i]).m_state = c.states[i];
            Category("ACC", ids[i]).m_maxPriority = c.priorities[i];
        }
        AccessibilityPaneModel accessibility;
        accessibility.Load(g_thePrefs, Rules());
        EXPECT_EQ(accessibility.wcag, c.box) << c.title;
        EXPECT_STREQ(AccessibilityPaneModel::kWcagChoices.at(accessibility.wcagChoice).title, c.title);
        accessibility.Save(g_thePrefs, Rules());
        // The choice is an index into the table of version and level pairs; its category id tells
        // which of the three must now carry the priority.
        const char* chosen = AccessibilityPaneModel::kWcagChoices.at(accessibility.wcagChoice).categoryId;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Category("ACC", ids[i]).m_state, c.savedStates[i]) << c.title << " " << ids[i];
        EXPECT_EQ(Category("ACC", chosen).m_maxPriority, c.savedPriority) << c.title;
    }
}

TEST_F(ScanOptionsPanesTest, AccessibilityGroupReadingAgeAndPresets)
{
    AccessibilityPaneModel accessibility;
    // The class switch governs the whole group, drop-down included. With the class on, the
    // unticked WCAG box below still disables its own drop-down but nothing else.
    accessibility.accessibilityClass.on = false;
    EXPECT_FALSE(accessibility.AreGroupControlsEnabled());
    EXPECT_FALSE(accessibility.IsWcagDropDownEnabled());
    accessibility.accessibilityClass.on = true;
    accessibility.wcag = false;
    EXPECT_TRUE(accessibility.AreGroupControlsEnabled());
    EXPECT_FALSE(accessibility.IsWcagDropDownEnabled());

    struct Case
    {
        int64_t stored;
        int title;
        int64_t saved;
    };
    // Ages move up to the next of the three choices, 7, 12 or 30, so 8 becomes 12 and 13 becomes
    // 30. Beyond the last choice the age comes down instead: 100 is saved as 30.
    for (const Case& c : {Case{0, 0, 7}, Case{7, 0, 7}, Case{8, 1, 12}, Case{10, 1, 12}, Case{12, 1, 12},
                          Case{13, 2, 30}, Case{100, 2, 30}})
    {
        g_thePrefs.m_minReadingAge.m_value = c.stored;
        accessibility.Load(g_thePrefs, Rules());
        EXPECT_EQ(accessibility.readingAge, c.title) << c.stored;
        accessibility.Save(g_thePrefs, Rules());
        EXPECT_EQ(g_thePrefs.m_minReadingAge.m_value, c.saved) << c.stored;
    }

    // The group's presets in id order, the current one chosen; a save makes
    // the chosen one current and applies it.
    accessibility.Load(g_thePrefs, Rules());
    // Fatal on a mismatch, since the index of the current preset is used on the list next.
    ASSERT_EQ(accessibility.atCompatibilityPresets.size(), 3u);
    EXPECT_EQ(accessibility.atCompatibilityPresets[accessibility.atCompatibility].id, "AccCompatCurrent");
    // Looks the preset up by id, so the test does not depend on its position. Were it absent, the
    // choice would stay put and the last check would fail.
    for (size_t i = 0; i < accessibility.atCompatibilityPresets.size(); ++i)
        if (accessibility.atCompatibilityPresets[i].id == "AccCompatNone")
            accessibility.atCompatibility = static_cast<int>(i);
    accessibility.Save(g_thePrefs, Rules());
    EXPECT_EQ(g_theRuleSet.FindPresetGroup(AccessibilityPaneModel::kPresetGroupId)->m_currentPreset,
              "AccCompatNone");
}

TEST_F(ScanOptionsPanesTest, BrowserVersionsSnapToTheDropDownsTitles)
{
    struct Case
    {
        size_t family;
        double stored;
        const char* title;
        double saved;
    };
    // A value between two offered versions may move up, as 10.5 does to 11, or fall to All
    // versions and 0, as 57.5 does for Firefox. 100000 stays as stored for Chrome, but becomes 11
    // for Internet Explorer, whose newest title carries a fixed number.
    const Case cases[] = {
        {3, 100000, "Latest version", 100000},    // Chrome
        {0, 100000, "Latest version (11.0)", 11}, // Internet Explorer
        {0, 10.5, "Latest version (11.0)", 11},
        {0, 9, "9.0 and later", 9},
        {2, 57.5, "All versions", 0},  // Firefox
        {4, 12, "12.0 and later", 12}, // Safari
        {4, 0, "All versions", 0},
    };
    CompatibilityPaneModel compatibility;
    for (const Case& c : cases)
    {
        // This reference is used again after Load and Save, so both must update the families in
        // place and not rebuild the container.
        const RuleSwitch& box = compatibility.families.at(c.family).box;
        Category("BUG", box.categoryId.c_str()).m_versionFrom = c.stored;
        compatibility.Load(Rules());
        EXPECT_EQ(compatibility.families[c.family].version, c.title) << c.stored;
        compatibility.Save(Rules());
        EXPECT_DOUBLE_EQ(Category("BUG", box.categoryId.c_str()).m_versionFrom, c.saved) << c.title;
    }
    // Without the class every family's box and drop-down is disabled, yet
    // they keep and store their values.
    compatibility.Load(Rules());
    compatibility.compatibilityClass.on = false;
    // Edits family 4 while the class is off. The save must still store the box as state 2 and the
    // version as 15, so switching the class back on finds the choices intact.
    compatibility.families[4].box.on = false;
    compatibility.families[4].version = "15.0 and later";
    EXPECT_FALSE(compatibility.AreFamilyBoxesEnabled());
    EXPECT_FALSE(compatibility.IsFamilyDropDownEnabled(3));
    compatibility.Save(Rules());
    EXPECT_EQ(Category("BUG", "BugSafari").m_state, 2);
    EXPECT_DOUBLE_EQ(Category("BUG", "BugSafari").m_versionFrom, 15);
}

TEST_F(ScanOptionsPanesTest, ClassSwitchesLeaveFixedAndMissingEntriesAlone)
{
    const ScanOptionsRuleAccess rules = Rules();
    CRuleClass* const search = g_theRuleSet.FindClass("SEO");
    ASSERT_NE(search, nullptr);
    const int32_t saved = search->m_state;
    // A fixed class loads as off and disables its group. Even a model that has been switched on
    // must not overwrite the state, or a save would turn the fixed class into an ordinary one.
    search->m_state = kRuleStateFixed;
    SearchPaneModel model;
    model.Load(g_thePrefs, rules);
    EXPECT_FALSE(model.searchClass.on);
    EXPECT_FALSE(model.AreGroupControlsEnabled());
    model.searchClass.on = true;
    model.Save(g_thePrefs, rules);
    EXPECT_EQ(search->m_state, kRuleStateFixed);
    // Put back by hand, as the fixture's saved settings do not cover the states of rule classes.
    search->m_state = saved;

    // A switch whose category does not exist loads as off, and saving it must not create the
    // category.
    RuleSwitch missing{"NoSuchCategory", "SEO"};
    missing.Load(rules);
    EXPECT_FALSE(missing.on);
    missing.on = true;
    missing.Save(rules);
    EXPECT_EQ(g_theRuleSet.FindCategory("SEO", "NoSuchCategory"), nullptr);
    // Lookups by unknown names answer false or 0 and do not fail, whether the rule, the category
    // or the class itself is missing.
    EXPECT_FALSE(rules.GetEnabledValueForRule("NoSuchRule"));
    EXPECT_EQ(rules.GetMaxPriorityForRuleCategory("Nothing", "ACC"), 0);
    EXPECT_DOUBLE_EQ(rules.GetVersionFromForRuleCategory("Nothing", "NOPE"), 0);
}

TEST_F(ScanOptionsPanesTest, SettingsExportWritesTheSettingsDocumentOrSaysWhyNot)
{
    const std::filesystem::path path = m_home.Root() / "Exported.sset";
    // Leaves old content behind, so the export has to replace the file and not append to it. The
    // unnamed stream closes at the end of the statement, before the export opens the same path.
    std::ofstream(path) << "previous";
    EXPECT_EQ(SettingsExport::WriteSettingsFile(path.string()), "");
    std::ifstream in(path);
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    utfstring expected;
    g_theRuleSet.SaveSettings(expected);
    EXPECT_EQ(written, expected);
    // Guards the comparison above, which two empty texts would also satisfy.
    EXPECT_NE(written.find("<prefs"), std::string::npos);

    // The parent folder does not exist, so the write has to fail. An empty result means success; a
    // failure returns a message that includes the path.
    const std::string missing = (m_home.Root() / "no such folder" / "x.sset").string();
    const std::string problem = SettingsExport::WriteSettingsFile(missing);
    EXPECT_NE(problem.find("could not be written"), std::string::npos) << problem;
    EXPECT_NE(problem.find(missing), std::string::npos) << problem;
}
