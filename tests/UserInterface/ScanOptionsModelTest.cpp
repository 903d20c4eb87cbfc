// The scan-options window's values as a whole: every value goes through
// the settings store and the rule settings and comes back as it was
// saved; cancelling changes nothing.
#include "UserInterface/ScanOptionsTestSupport.h"

namespace
{

// A value other than the default for every control of the window.
void ChangeEverything(ScanOptionsModel& model)
{
    model.blocks.blockedLinks = {"*/private/*", "*.zip"};
    model.links.robotsTxt = !model.links.robotsTxt;
    model.links.linksRelatedDomains = !model.links.linksRelatedDomains;
    model.links.additionalDomains = {"cdn.example.com", "shop.example.org"};
    model.links.crawlDepthUnlimited = false;
    model.links.crawlDepth = 12;
    model.maps.thumbWidth = 120;
    model.maps.thumbHeight = 90;
    model.maps.maxPagesShown = 150;
    model.maps.maxLineNumsShown = 40;
    model.advanced.jsDomChanges = 0;
    model.advanced.authenticateOn = true;
    model.advanced.serverLoad = 1500;
    model.advanced.pageTimeout = 95000;
    model.advanced.userAgent = "QuorvTestBot/1.0";
    model.errors.errorsClass.on = false;
    model.errors.spellingLanguage = 3;
    model.errors.ignoreCapitalized = false;
    model.errors.forbiddenText = {"lorem ipsum", "TODO"};
    model.errors.requiredText = {"Copyright"};
    model.errors.pageWeightLimited = true;
    model.errors.pageWeightKb = 700;
    model.errors.externalLinksLimited = true;
    model.errors.externalLinks = 7;
    model.accessibility.accessibilityClass.on = false;
    model.accessibility.wcag = true;
    model.accessibility.wcagChoice = 4; // WCAG 2.1 AA
    model.accessibility.section508.on = !model.accessibility.section508.on;
    model.accessibility.matterhorn.on = !model.accessibility.matterhorn.on;
    model.accessibility.atCompatibility = 0;
    model.accessibility.readingAge = 1;
    model.compatibility.compatibilityClass.on = false;
    for (CompatibilityPaneModel::Family& family : model.compatibility.families)
    {
        family.box.on = !family.box.on;
        family.version = family.versionTitles.at(1);
    }
    model.search.searchClass.on = false;
    for (RuleSwitch& category : model.search.categories)
        category.on = !category.on;
    model.search.keywords = {"widgets", "gadgets"};
    model.standards.standardsClass.on = false;
    model.standards.categories[1].on = !model.standards.categories[1].on;
    model.usability.on = false;
}

} // namespace

TEST_F(ScanOptionsFixture, EveryValueRoundTripsThroughTheSettingsStore)
{
    // The page-weight limit shows only while its rule is enabled.
    ScanOptionsRuleAccess(g_theRuleSet).SetRuleEnabled(ErrorsPaneModel::kMaxWeightRuleId, true);
    ScanOptionsModel edited;
    edited.Load(g_thePrefs, g_theRuleSet);
    ChangeEverything(edited);
    ASSERT_EQ(edited.Validate().message, "");
    edited.Save(g_thePrefs, g_theRuleSet);

    // Stored as the program stores them at shut-down...
    g_theRuleSet.StoreSettings();
    g_thePrefs.Write();
    ClosePrefsStore();
    // ...and read back by a fresh settings object and a reloaded rule set.
    CPrefs read("", true);
    read.m_webViewUserAgent = g_thePrefs.m_webViewUserAgent;
    g_theRuleSet.Reload();
    ScanOptionsModel again;
    again.Load(read, g_theRuleSet);

    EXPECT_EQ(again.blocks, edited.blocks);
    EXPECT_EQ(again.links.crawlDepth, 12);
    EXPECT_FALSE(again.links.crawlDepthUnlimited);
    EXPECT_EQ(again.links.robotsTxt, edited.links.robotsTxt);
    EXPECT_EQ(again.links.additionalDomains, edited.links.additionalDomains);
    EXPECT_EQ(again.maps, edited.maps);
    EXPECT_EQ(again.advanced.jsDomChanges, 0);
    EXPECT_EQ(again.advanced, edited.advanced);
    EXPECT_EQ(again.errors, edited.errors);
    EXPECT_EQ(again.accessibility, edited.accessibility);
    EXPECT_EQ(again.compatibility, edited.compatibility);
    EXPECT_EQ(again.search, edited.search);
    EXPECT_EQ(again.standards, edited.standards);
    EXPECT_EQ(again.usability, edited.usability);
    EXPECT_EQ(read.m_userAgent.m_value, 2);
    EXPECT_EQ(read.m_runJavaScript.m_value, 0);
}

TEST_F(ScanOptionsFixture, CancellingLeavesTheSettingsAndRulesUntouched)
{
    const std::string before = Fingerprint();
    ScanOptionsModel model;
    model.Load(g_thePrefs, g_theRuleSet);
    ChangeEverything(model);
    // Nothing reaches the settings without a save.
    EXPECT_EQ(Fingerprint(), before);
    model.Save(g_thePrefs, g_theRuleSet);
    EXPECT_NE(Fingerprint(), before);
}

TEST_F(ScanOptionsFixture, SavingTwiceStoresTheSame)
{
    // After the first save has normalised what the panes cannot express,
    // opening and saving again changes nothing.
    ScanOptionsModel first;
    first.Load(g_thePrefs, g_theRuleSet);
    first.Save(g_thePrefs, g_theRuleSet);
    const std::string once = Fingerprint();
    ScanOptionsModel second;
    second.Load(g_thePrefs, g_theRuleSet);
    EXPECT_EQ(second, first);
    second.Save(g_thePrefs, g_theRuleSet);
    EXPECT_EQ(Fingerprint(), once);
}

TEST_F(ScanOptionsFixture, FactoryResetBringsBackTheDefaultsTheWindowShows)
{
    ScanOptionsModel defaults;
    defaults.Load(g_thePrefs, g_theRuleSet);
    {
        // The reset also clears the map style and writes the store: keep
        // the style, and the defaults to compare with come from the same
        // fresh state.
        ScanOptionsModel changed = defaults;
        ChangeEverything(changed);
        changed.Save(g_thePrefs, g_theRuleSet);
    }
    const auto savedStyle = g_thePrefs.m_mapStyle ? g_thePrefs.m_mapStyle->Clone() : nullptr;
    const int64_t savedStyleNumber = g_thePrefs.m_style.m_value;
    const OsString savedFont = g_thePrefs.m_mapFontName.m_value;
    const auto savedAccept = g_thePrefs.m_acceptTypes.m_value;
    g_thePrefs.FactoryReset();
    ScanOptionsModel reset;
    reset.Load(g_thePrefs, g_theRuleSet);
    if (savedStyle)
        g_thePrefs.SetMapStyle(*savedStyle);
    g_thePrefs.m_style.m_value = savedStyleNumber;
    g_thePrefs.m_mapFontName.m_value = savedFont;
    g_thePrefs.m_acceptTypes.m_value = savedAccept;

    EXPECT_EQ(reset.blocks.blockedLinks, std::vector<utfstring>{});
    EXPECT_TRUE(reset.links.crawlDepthUnlimited);
    EXPECT_EQ(reset.links.loadedCrawlDepth, LinksPaneModel::kUnlimitedCrawlDepth);
    EXPECT_EQ(reset.maps.thumbWidth, 60);
    EXPECT_EQ(reset.maps.thumbHeight, 44);
    EXPECT_EQ(reset.advanced.serverLoad, 100);
    EXPECT_EQ(reset.advanced.pageTimeout, 180000);
    EXPECT_EQ(reset.advanced.jsDomChanges, 2);
    EXPECT_TRUE(reset.errors.errorsClass.on);
    EXPECT_TRUE(reset.accessibility.accessibilityClass.on);
    EXPECT_TRUE(reset.compatibility.compatibilityClass.on);
    EXPECT_TRUE(reset.usability.on);
    EXPECT_EQ(reset.search.keywords, std::vector<utfstring>{});
    EXPECT_EQ(reset.accessibility.atCompatibilityPresets.at(reset.accessibility.atCompatibility).id,
              "AccCompatCurrent");
}
