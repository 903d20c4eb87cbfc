// Settings export and import: what the document carries and how it is
// applied back.
#include "Foundation/Error.h"
#include "Foundation/Text/Escaping.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Settings/RuleSpelling.h"
#include "Settings/RuleTestSupport.h"

namespace
{

// Ids holding the characters that XML and XPath treat specially.
const std::string kOddClass = "C'&<";
// Holds both kinds of quote. An XPath 1.0 string literal has no escape for its own quote, so this
// id cannot be written as one literal, and a lookup that simply wraps ids in quotes would break on
// it.
const std::string kOddCategory = "Cat\"'&<>";
const std::string kOddRule = "Rule'&<";
const std::string kOddPreset = "P'&<";

// Gives each test a freshly loaded rule file and puts the global preferences back afterwards. The
// tests work on g_theRuleSet and g_thePrefs directly, so a preference changed here that Saved does
// not cover would leak into later tests.
class RuleSetSettingsTest : public RuleSetFixture
{
protected:
    void SetUp() override
    {
        RuleSetFixture::SetUp();
        // Taken before the rule file is loaded, so the copy holds the values from before anything
        // this fixture does.
        m_saved = std::make_unique<Saved>();
        // FIX has state 5, the one class state here that an import must not change. kOddClass has
        // no class element of its own: the tests rely on its category's classid being enough for
        // FindClass to return it. The second preset carries state 2 and fromVersion 4, which the
        // round trip test expects to see again.
        WriteMainFile("<ruleset version='1'><rules>"
                      "<class classid='SEO' state='0'/><class classid='ACC' state='0'/>"
                      "<class classid='FIX' state='5'/>"
                      "<category categoryid='SeoGoogle' classid='SEO' state='0'/>"
                      "<category categoryid='AccWcag2' classid='ACC' state='0'/>"
                      "<category categoryid='FixCat' classid='FIX' state='0'/>"
                      "<category categoryid='" +
                      Attr(kOddCategory) + "' classid='" + Attr(kOddClass) +
                      "' state='0'/>"
                      "<rule ruleid='ErrKeyword'><usedby category='SeoGoogle'/></rule>"
                      "<rule ruleid='ErrRequired'><usedby category='SeoGoogle'/></rule>"
                      "<rule ruleid='ErrPageWeight'><usedby category='SeoGoogle'/></rule>"
                      "<rule ruleid='ErrSpellingError'><usedby category='SeoGoogle'/></rule>"
                      "<rule ruleid='Plain'><usedby category='AccWcag2'/></rule>"
                      "<rule ruleid='" +
                      Attr(kOddRule) + "'><usedby category='" + Attr(kOddCategory) +
                      "'/></rule>"
                      "<rule ruleid='Fixed'><usedby category='FixCat'/></rule>"
                      "</rules><presets id='PresetsAccCompat' currentpreset='Base'>"
                      "<preset id='Base'><name>Base &amp; more</name>"
                      "<category classid='ACC' categoryref='AccWcag2' state='0'/></preset>"
                      "<preset id='" +
                      Attr(kOddPreset) +
                      "'><name>Odd &lt;name&gt;</name>"
                      "<category classid='ACC' categoryref='AccWcag2' state='2' fromVersion='4'/></preset>"
                      "</presets></ruleset>");
        utfstring version;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the unchecked Find
        // calls in the tests never run against a file that failed to load. TearDown still runs and
        // restores the preferences.
        ASSERT_TRUE(g_theRuleSet.LoadRuleFile(MainFile(), version));
    }
    void TearDown() override
    {
        // Restores the globals now, before the base class tears down. Left to the fixture's
        // destructor, it would happen after the base TearDown.
        m_saved.reset();
        RuleSetFixture::TearDown();
    }

    // Makes an id fit for the attributes in the test file. These are delimited by single quotes,
    // so the apostrophe in the ids must be escaped as well as & and <.
    static std::string Attr(const std::string& text) { return EscapeXml(text.c_str(), kEscapeXmlUtf8); }

    // Writes out the global state as it is at the moment of the call, so a test sets its values
    // first.
    utfstring Export() const
    {
        utfstring text;
        g_theRuleSet.SaveSettings(text);
        return text;
    }

    // The settings that the import changes, put back after each test.
    struct Saved
    {
        // Copies by position: element i of m_numbers belongs to element i of Numbers(), and
        // likewise for the lists. A preference added to either function is therefore saved,
        // restored and also cleared by the round trip test, with no further change.
        Saved()
        {
            for (CPrefsLong* value : Numbers())
                m_numbers.push_back(value->m_value);
            for (CPrefsUtfStrList* list : Lists())
                m_lists.push_back(list->m_value);
            m_agentString = g_thePrefs.m_userAgentString.m_value;
            m_spelling = g_thePrefs.m_spellingLanguage.m_value;
        }
        ~Saved()
        {
            for (size_t i = 0; i < Numbers().size(); ++i)
                Numbers()[i]->m_value = m_numbers[i];
            for (size_t i = 0; i < Lists().size(); ++i)
                Lists()[i]->m_value = m_lists[i];
            g_thePrefs.m_userAgentString.m_value = m_agentString;
            g_thePrefs.m_spellingLanguage.m_value = m_spelling;
            // The dictionaries are emptied, not restored, so a test that needs them has to fill
            // them itself.
            GetInstalledSpellingDictionaries().clear();
            GetUserSpellingDictionary() = CUserSpellingDictionary();
        }
        static std::vector<CPrefsLong*> Numbers()
        {
            CPrefs& p = g_thePrefs;
            return {&p.m_maxIssueCount,  &p.m_maxLocationCount, &p.m_maxExternalPageCount,
                    &p.m_useREP,         &p.m_useParamTags,     &p.m_useJavaScript,
                    &p.m_runJavaScript,  &p.m_visitSubDomains,  &p.m_autoLogin,
                    &p.m_domReadyDelay,  &p.m_pageDelay,        &p.m_pageTimeout,
                    &p.m_crawlDepth,     &p.m_canvasWidth,      &p.m_canvasHeight,
                    &p.m_userAgent,      &p.m_maxPageWeight,    &p.m_minReadingAge,
                    &p.m_spellingOptions};
        }
        // As with Numbers(), the order must be the same on each call, since saved values are
        // matched to preferences by index.
        static std::vector<CPrefsUtfStrList*> Lists()
        {
            CPrefs& p = g_thePrefs;
            return {&p.m_seoKeywords, &p.m_errKeywords, &p.m_requiredKeywords, &p.m_blockedURLs,
                    &p.m_additionalDomains};
        }
        std::vector<int64_t> m_numbers;
        std::vector<std::vector<utfstring>> m_lists;
        OsString m_agentString;
        OsString m_spelling;
    };
    // Held by pointer so that saving and restoring happen at chosen points in SetUp and TearDown,
    // not with the fixture object's own lifetime.
    std::unique_ptr<Saved> m_saved;
};

} // namespace

// Sets distinctive values, exports them, wipes the state by reloading the file and clearing the
// preferences, then imports the text. What is checked at the end can then have come only from the
// document or from the rule file.
TEST_F(RuleSetSettingsTest, AnExportImportedAgainRestoresEveryChoice)
{
    CPrefs& p = g_thePrefs;
    g_theRuleSet.FindClass("ACC")->m_state = 2;
    g_theRuleSet.FindClass(kOddClass)->m_state = 3;
    CRuleCategory* wcag = g_theRuleSet.FindCategory("ACC", "AccWcag2");
    CRuleCategory* odd = g_theRuleSet.FindCategory(kOddClass, kOddCategory);
    // Must come before the two wcag assignments. Selecting the preset gives the category state 2,
    // which the export is checked for though no line here sets it, and version 4, which is then
    // overwritten with 1e6. Selected later, it would replace that 1e6.
    g_theRuleSet.SelectPreset(kOddPreset);
    wcag->m_maxPriority = 2;
    wcag->m_versionFrom = 1e6;
    odd->m_state = 4;
    odd->m_versionFrom = 11.5;
    g_theRuleSet.FindRule("Plain")->SetState(2);
    g_theRuleSet.FindRule(kOddRule)->SetState(2);
    p.m_seoKeywords.m_value = {"widgets & <gadgets>", "sprockets"};
    p.m_errKeywords.m_value = {"Fatal error"};
    p.m_requiredKeywords.m_value = {"\u00a9 2026"};
    p.m_blockedURLs.m_value = {"/private/", "?session='x'"};
    p.m_additionalDomains.m_value = {"cdn.example.com"};
    p.m_maxPageWeight.m_value = 500;
    p.m_minReadingAge.m_value = 12;
    // Sets the five lowest bits, of which the import is expected to bring back one.
    p.m_spellingOptions.m_value = 31;
    p.m_spellingLanguage.m_value = L"de";
    // The export is expected to list the selected language under the display name given here.
    GetInstalledSpellingDictionaries() = {{"en-us", "English (US)"}, {"de", "Deutsch"}};
    p.m_maxIssueCount.m_value = 7;
    p.m_maxLocationCount.m_value = 3;
    p.m_maxExternalPageCount.m_value = 99;
    // Deliberately not 0 or 1: the import is expected to bring it back as 1.
    p.m_useREP.m_value = 5;
    p.m_useParamTags.m_value = 1;
    p.m_useJavaScript.m_value = 2;
    p.m_visitSubDomains.m_value = 1;
    p.m_autoLogin.m_value = 0;
    p.m_domReadyDelay.m_value = 250;
    p.m_pageDelay.m_value = 1500;
    p.m_pageTimeout.m_value = 30000;
    p.m_crawlDepth.m_value = 4;
    p.m_userAgent.m_value = 2;
    p.m_userAgentString.m_value = L"Agent <&'>";

    const utfstring text = Export();
    CXmlDoc parsed;
    // Checks that the text is well formed before the searches below, which compare raw characters
    // and would not notice broken markup elsewhere.
    ASSERT_NO_THROW(parsed.LoadXML(text)) << text;
    // rfind with position 0 can match only at the start, so this is a prefix test. It also fixes
    // that ACC is written first, although the rule file names SEO first.
    EXPECT_EQ(text.rfind("<prefs><classes><class name='ACC' state='2' ><minreadingage>12</minreadingage>", 0),
              0u)
        << text;
    // Six significant digits turn 1000000 into 1e+06 but leave 100000 as it is. The import must
    // therefore accept exponent form.
    EXPECT_NE(text.find("<category name='AccWcag2' state='2' maxpriority='2' version-from='1e+06' "
                        "version-to='100000' />"),
              std::string::npos)
        << text;
    // The apostrophe is still present here as &#39;, so the space that replaces it in the final
    // check comes from the import, not the export.
    EXPECT_NE(text.find("<userAgent ua='2' selected=''>Agent &#60;&#38;&#39;&#62;</userAgent>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<language lang='de' selected='true' >Deutsch</language>\n"), std::string::npos)
        << text;
    // Rules of the fixed class are left out of the document.
    EXPECT_EQ(text.find("ruleid='Fixed'"), std::string::npos);

    // Back to the file's state and other settings, then import.
    g_thePrefs.m_ignoredRules.m_value.clear();
    utfstring version;
    ASSERT_TRUE(g_theRuleSet.LoadRuleFile(MainFile(), version));
    // With zeros in place, a number the import fails to write shows up as 0. This proves nothing
    // for m_autoLogin, whose expected value is 0 here; the next test covers it.
    for (CPrefsLong* value : Saved::Numbers())
        value->m_value = 0;
    for (CPrefsUtfStrList* list : Saved::Lists())
        list->m_value.clear();
    p.m_userAgentString.m_value.clear();
    g_theRuleSet.LoadSettings(text);

    EXPECT_EQ(g_theRuleSet.FindClass("ACC")->m_state, 2);
    EXPECT_EQ(g_theRuleSet.FindClass(kOddClass)->m_state, 3);
    EXPECT_EQ(g_theRuleSet.FindCategory(kOddClass, kOddCategory)->m_state, 4);
    // Looked up again because the file was reloaded since the first lookup, and the old pointer
    // should not be relied on across that.
    wcag = g_theRuleSet.FindCategory("ACC", "AccWcag2");
    EXPECT_EQ(wcag->m_state, 2);
    EXPECT_EQ(wcag->m_maxPriority, 2);
    // The preset is applied after the categories, so its version wins.
    EXPECT_DOUBLE_EQ(wcag->m_versionFrom, 4);
    EXPECT_DOUBLE_EQ(g_theRuleSet.FindCategory(kOddClass, kOddCategory)->m_versionFrom, 11.5);
    EXPECT_EQ(g_theRuleSet.FindPresetGroup("PresetsAccCompat")->m_currentPreset, kOddPreset);
    EXPECT_EQ(g_theRuleSet.FindRule("Plain")->GetState(), 2);
    EXPECT_EQ(g_theRuleSet.FindRule(kOddRule)->GetState(), 2);
    EXPECT_EQ(g_theRuleSet.FindRule("Fixed")->GetState(), 0);
    EXPECT_EQ(p.m_seoKeywords.m_value, (std::vector<utfstring>{"widgets & <gadgets>", "sprockets"}));
    EXPECT_EQ(p.m_errKeywords.m_value, std::vector<utfstring>{"Fatal error"});
    EXPECT_EQ(p.m_requiredKeywords.m_value, std::vector<utfstring>{"\u00a9 2026"});
    EXPECT_EQ(p.m_blockedURLs.m_value, (std::vector<utfstring>{"/private/", "?session='x'"}));
    EXPECT_EQ(p.m_additionalDomains.m_value, std::vector<utfstring>{"cdn.example.com"});
    EXPECT_EQ(p.m_maxPageWeight.m_value, 500);
    EXPECT_EQ(p.m_minReadingAge.m_value, 12);
    EXPECT_EQ(p.m_spellingLanguage.m_value, L"de");
    // The import handles just the bit of value 4. The other bits of the exported 31 do not return,
    // because the preference was zeroed before.
    EXPECT_EQ(p.m_spellingOptions.m_value, 4);
    // The order must match the expected list below. m_runJavaScript is expected to be 1 although
    // it was zeroed and this test never assigns it, so the import has to write it.
    const std::vector<int64_t> numbers = {
        p.m_maxIssueCount.m_value, p.m_maxLocationCount.m_value, p.m_maxExternalPageCount.m_value,
        p.m_useREP.m_value,        p.m_useParamTags.m_value,     p.m_useJavaScript.m_value,
        p.m_runJavaScript.m_value, p.m_visitSubDomains.m_value,  p.m_autoLogin.m_value,
        p.m_domReadyDelay.m_value, p.m_pageDelay.m_value,        p.m_pageTimeout.m_value,
        p.m_crawlDepth.m_value,    p.m_userAgent.m_value};
    EXPECT_EQ(numbers, (std::vector<int64_t>{7, 3, 99, 1, 1, 2, 1, 1, 0, 250, 1500, 30000, 4, 2}));
    // The custom agent is cleaned as any custom agent is.
    EXPECT_EQ(p.m_userAgentString.m_value, L"Agent <& >");
}

TEST_F(RuleSetSettingsTest, AutoLoginKeepsEachOfItsValuesThroughExportAndImport)
{
    // 2 lets Basic authentication go over plain http: it must not come back
    // as 1 and silently take that permission away, nor 1 as 2.
    for (const int64_t value : {0, 1, 2})
    {
        SCOPED_TRACE(value);
        g_thePrefs.m_autoLogin.m_value = value;
        const utfstring text = Export();
        EXPECT_NE(text.find("<autoLogin>" + std::to_string(value) + "</autoLogin>"), std::string::npos)
            << text;
        // Picks a value other than the exported one: 0 and 2 are replaced by 1, and 1 by 2. An
        // import that left the setting alone would then fail the check.
        g_thePrefs.m_autoLogin.m_value = value == 1 ? 2 : 1;
        g_theRuleSet.LoadSettings(text);
        EXPECT_EQ(g_thePrefs.m_autoLogin.m_value, value);
    }
    // A value the setting does not know counts as on, as it always did.
    g_thePrefs.m_autoLogin.m_value = 0;
    g_theRuleSet.LoadSettings("<prefs><autoLogin>7</autoLogin></prefs>");
    EXPECT_EQ(g_thePrefs.m_autoLogin.m_value, 1);
}

TEST_F(RuleSetSettingsTest, UserAgentChoices)
{
    // With 3 the export marks no agent as selected, so the document offers no choice to apply and
    // the 1 set below must still be there after the import.
    g_thePrefs.m_userAgent.m_value = 3;
    const utfstring text = Export();
    EXPECT_EQ(text.find("selected=''"), std::string::npos);
    g_thePrefs.m_userAgent.m_value = 1;
    g_theRuleSet.LoadSettings(text);
    EXPECT_EQ(g_thePrefs.m_userAgent.m_value, 1);

    struct Case
    {
        const char* element;
        int64_t ua;
        const wchar_t* custom;
    };
    // An unknown number such as 7 or -1 falls back to 2, the custom agent, with the element's text
    // as its string; the tab becomes a space. For ua 0 the text is ignored. Without a ua
    // attribute, or with empty text, both settings stay as they were.
    const Case cases[] = {
        {"<userAgent ua='7' selected=''>Robot/1.0\tplus</userAgent>", 2, L"Robot/1.0 plus"},
        {"<userAgent ua='0' selected=''>WebKit</userAgent>", 0, L"unchanged"},
        {"<userAgent ua='2' selected=''>Mine</userAgent>", 2, L"Mine"},
        {"<userAgent ua='-1' selected=''>Negative</userAgent>", 2, L"Negative"},
        {"<userAgent selected=''>No ua</userAgent>", 1, L"unchanged"},
        {"<userAgent ua='0' selected=''></userAgent>", 1, L"unchanged"},
    };
    for (const Case& c : cases)
    {
        // Reset on each pass so that one case's result cannot satisfy the next. The start value 1
        // differs from the result of every case that selects an agent.
        g_thePrefs.m_userAgent.m_value = 1;
        g_thePrefs.m_userAgentString.m_value = L"unchanged";
        g_theRuleSet.LoadSettings(std::string("<prefs><userAgents>") + c.element + "</userAgents></prefs>");
        EXPECT_EQ(g_thePrefs.m_userAgent.m_value, c.ua) << c.element;
        EXPECT_EQ(g_thePrefs.m_userAgentString.m_value, c.custom) << c.element;
    }
}

// Absent elements are treated in two ways. Keyword lists, page weight and spelling language are
// reset when the document lacks them, while rule states, additional domains and page delay keep
// their values. Blocked URLs are emptied by the empty blocks element.
TEST_F(RuleSetSettingsTest, MissingPartsEmptyTheListsTheyOwnAndKeepTheRest)
{
    g_theRuleSet.FindRule("Plain")->SetState(2);
    g_thePrefs.m_errKeywords.m_value = {"x"};
    g_thePrefs.m_requiredKeywords.m_value = {"y"};
    g_thePrefs.m_blockedURLs.m_value = {"/b/"};
    g_thePrefs.m_additionalDomains.m_value = {"keep.example.com"};
    g_thePrefs.m_maxPageWeight.m_value = 10;
    g_thePrefs.m_pageDelay.m_value = 123;
    g_thePrefs.m_spellingOptions.m_value = 31;
    g_thePrefs.m_spellingLanguage.m_value = L"en-us";

    g_theRuleSet.LoadSettings("<prefs><blocks/></prefs>");
    EXPECT_EQ(g_theRuleSet.FindRule("Plain")->GetState(), 2);
    EXPECT_TRUE(g_thePrefs.m_errKeywords.m_value.empty());
    EXPECT_TRUE(g_thePrefs.m_requiredKeywords.m_value.empty());
    EXPECT_TRUE(g_thePrefs.m_blockedURLs.m_value.empty());
    EXPECT_EQ(g_thePrefs.m_additionalDomains.m_value, std::vector<utfstring>{"keep.example.com"});
    EXPECT_EQ(g_thePrefs.m_maxPageWeight.m_value, 0);
    EXPECT_EQ(g_thePrefs.m_pageDelay.m_value, 123);
    EXPECT_EQ(g_thePrefs.m_spellingLanguage.m_value, L"");
    // 31 without the bit of value 4 is 27: the missing option clears its own bit and leaves the
    // others.
    EXPECT_EQ(g_thePrefs.m_spellingOptions.m_value, 27);

    // A number that is not a number reads as 0.
    g_theRuleSet.LoadSettings("<prefs><pageDelay>soon</pageDelay><pageTimeout>15000</pageTimeout></prefs>");
    EXPECT_EQ(g_thePrefs.m_pageDelay.m_value, 0);
    EXPECT_EQ(g_thePrefs.m_pageTimeout.m_value, 15000);
}

// The document asks for state 0 for the fixed class and the class stays at 5, but the limits of
// its category are still taken over.
TEST_F(RuleSetSettingsTest, FixedClassesKeepTheirStateButNotTheirCategoryLimits)
{
    g_theRuleSet.LoadSettings("<prefs><classes><class name='FIX' state='0'>"
                              "<category name='FixCat' state='9' maxpriority='3' version-from='12'/>"
                              "<category name='Unknown' state='2'/></class>"
                              "<class name='NoSuchClass' state='2'/></classes></prefs>");
    EXPECT_EQ(g_theRuleSet.FindClass("FIX")->m_state, 5);
    const CRuleCategory* category = g_theRuleSet.FindCategory("FIX", "FixCat");
    // The out-of-range 9 ends up as 2. The file had 0, so the value was adjusted and stored rather
    // than skipped.
    EXPECT_EQ(category->m_state, 2);
    EXPECT_EQ(category->m_maxPriority, 3);
    EXPECT_DOUBLE_EQ(category->m_versionFrom, 12);
    // Names the rule set does not know are passed over without creating anything, unlike the rule
    // file, where a category's classid is enough to make its class known.
    EXPECT_EQ(g_theRuleSet.FindClass("NoSuchClass"), nullptr);
    EXPECT_EQ(g_theRuleSet.FindCategory("FIX", "Unknown"), nullptr);
}

TEST_F(RuleSetSettingsTest, ListTextsAreSplitAtLineBreaksAndTrimmed)
{
    g_theRuleSet.LoadSettings("<prefs><classes><class name='SEO' state='0'><keywords>a\n\n  b  \n</keywords>"
                              "</class></classes><blocks>\r\n/x/\t\r\n\r\n/y/\r\n/x/</blocks>"
                              "<rules><rule ruleid='ErrSpellingError' state='0'>"
                              "<options ignoreCapitalized='1'/><words>Quorv\r\n  wordle </words>"
                              "<language lang='fr'>Fran\u00e7ais</language></rule></rules></prefs>");
    EXPECT_EQ(g_thePrefs.m_seoKeywords.m_value, (std::vector<utfstring>{"a", "b"}));
    // The input lists /x/, /y/, /x/. Of a repeated entry the last one stays, hence /y/ before /x/;
    // the blank line and the tab are dropped.
    EXPECT_EQ(g_thePrefs.m_blockedURLs.m_value, (std::vector<utfstring>{"/y/", "/x/"}));
    // Masked because this test does not set the other bits beforehand.
    EXPECT_EQ(g_thePrefs.m_spellingOptions.m_value & 4, 4);
    // Importing words must mark the dictionary as changed as well as fill it.
    EXPECT_TRUE(GetUserSpellingDictionary().m_changed);
    EXPECT_EQ(GetUserSpellingDictionary().m_words, (std::map<OsString, int>{{L"Quorv", 1}, {L"wordle", 1}}));
}

TEST_F(RuleSetSettingsTest, ATextThatIsNotXmlChangesNothing)
{
    // An empty blocks element would clear this list, so its survival shows that the text was
    // rejected before any of it was applied to the list.
    g_thePrefs.m_blockedURLs.m_value = {"/b/"};
    EXPECT_THROW(
        {
            try
            {
                g_theRuleSet.LoadSettings("<prefs><blocks></prefs>");
            }
            catch (CError* error)
            {
                // LoadSettings throws a pointer that the catcher has to release. EXPECT_THROW
                // would discard it unreleased, so the error is caught here and replaced by a
                // standard exception that the macro can check. If nothing is thrown, the test
                // fails.
                CError::Release(error);
                throw std::runtime_error("thrown");
            }
        },
        std::runtime_error);
    EXPECT_EQ(g_thePrefs.m_blockedURLs.m_value, std::vector<utfstring>{"/b/"});
}
