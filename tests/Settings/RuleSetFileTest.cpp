// Loading the rule files: the compressed main file, plain files, damaged
// files and the reading of rules with their category references.
#include "Settings/RuleTestSupport.h"

#include <algorithm>

namespace
{

// A rule file text: classes and categories, then the given rule elements.
std::string RuleFile(const std::string& rules, const std::string& root = "ruleset",
                     const std::string& version = "2")
{
    // The set is chosen for its differences. AccFixed is fixed by its own state 5, while FixOne is
    // free but sits in the fixed class FIX. BugChrome has the state 9 and no class element for
    // BUG. AccWcag2.2 and BugAndroidMobile are left out, so that references derived to them have
    // to do without an element.
    const std::string categories =
        "<class classid='ACC' state='0'/>"
        "<class classid='FIX' state='5'/>"
        "<category categoryid='AccWcag2' classid='ACC' state='0'><name>WCAG 2.0</name>"
        "<fullname>Web Content Accessibility Guidelines 2.0</fullname></category>"
        "<category categoryid='AccWcag2.1' classid='ACC' state='2'><name>WCAG 2.1</name></category>"
        "<category categoryid='AccSection508-2017' classid='ACC' state='0'><name>508</name></category>"
        "<category categoryid='AccFixed' classid='ACC' state='5'><name>Fixed</name></category>"
        "<category categoryid='FixOne' classid='FIX' state='0'><name>Fixed class</name></category>"
        "<category categoryid='BugChrome' classid='BUG' state='9'>"
        "<version earliestVersion='1' earliestCommonVersion='90' latestVersion='120'/></category>";
    // A plain file has the rules element as its root and carries no version, so the version
    // argument has no effect on this branch.
    if (root == "rules")
        return "<rules>" + categories + rules + "</rules>";
    return "<ruleset version='" + version + "'><rules>" + categories + rules + "</rules></ruleset>";
}

// The id is put between double quotes so that it may hold an apostrophe. Nothing is escaped:
// attributes and body have to be valid XML as passed in.
std::string Rule(const std::string& id, const std::string& body, const std::string& attributes = "")
{
    return "<rule ruleid=\"" + id + "\" " + attributes + ">" + body + "</rule>";
}

// With priority 2 and no bookmark, this one element gives a rule four references: AccWcag2 and the
// derived AccWcag2.1, AccWcag2.2 and AccSection508-2017.
const std::string kUsedByWcag = "<usedby category='AccWcag2' priority='2'/>";

// Keeps the order of the references, so comparisons with the result check order and duplicates as
// well as contents.
std::vector<std::string> CategoryIds(const CRule& rule)
{
    std::vector<std::string> ids;
    for (const auto& reference : rule.GetCategoryRefs())
        ids.push_back(reference->m_categoryId);
    return ids;
}

class RuleSetFileTest : public RuleSetFixture
{
protected:
    // The version is taken by value because LoadRuleFile writes to its argument; the change is
    // dropped here. The empty default lets the file's version count as later.
    bool LoadMain(utfstring version = "") { return g_theRuleSet.LoadRuleFile(MainFile(), version); }
    // The wording and the full path must stand in the same message, so a report about another file
    // does not count.
    bool Reported(const std::string& name) const
    {
        const std::string path = (m_rulesDir / name).string();
        for (const auto& text : MessageTexts())
            if (text.find("Failed to load the rule file") != std::string::npos &&
                text.find(path) != std::string::npos)
                return true;
        return false;
    }
};

} // namespace

TEST_F(RuleSetFileTest, InitLoadsTheMainFileThenThePlainFiles)
{
    WriteMainFile(RuleFile(Rule("AccOne", kUsedByWcag) + Rule("Shared", kUsedByWcag + "<desc>main</desc>")));
    WriteBytes("extra.rules.xml",
               RuleFile(Rule("PlainOne", "<usedby category='AccWcag2'/>") +
                            Rule("Shared", "<usedby category='AccWcag2'/><desc>plain</desc>"),
                        "rules"));
    WriteBytes("not-a-rule-file.xml", "<rules/>");
    // The preference is global, so it is put back at the end. The value 2 is there only to show
    // that Init sets it to 1.
    const int32_t savedLocation = g_thePrefs.m_rulesLocation;
    g_thePrefs.m_rulesLocation = 2;

    g_theRuleSet.Init();
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_TRUE(g_theRuleSet.IsLoaded());
    // The plain file has no version and leaves that of the main file standing.
    EXPECT_EQ(g_theRuleSet.GetVersion(), "2");
    EXPECT_EQ(g_thePrefs.m_rulesLocation, 1);
    ASSERT_NE(g_theRuleSet.FindRule("AccOne"), nullptr);
    ASSERT_NE(g_theRuleSet.FindRule("PlainOne"), nullptr);
    // Both files define Shared. The plain file is read after the main one, so its rule is the one
    // kept.
    EXPECT_EQ(g_theRuleSet.FindRule("Shared")->m_description, "plain");
    // The plain file names only AccWcag2; the other three references are derived, just as for a
    // rule of the main file.
    EXPECT_EQ(CategoryIds(*g_theRuleSet.FindRule("PlainOne")),
              (std::vector<std::string>{"AccWcag2", "AccWcag2.1", "AccWcag2.2", "AccSection508-2017"}));
    EXPECT_EQ(g_theRuleSet.GetClassIdsInUse().count("ACC"), 1u);
    EXPECT_EQ(g_theRuleSet.FindRule("AccOne")->GetEffectiveState(), 0);
    g_thePrefs.m_rulesLocation = savedLocation;
}

TEST_F(RuleSetFileTest, DamagedMainFilesAreReportedAndThePlainFilesStillLoad)
{
    const std::string good = PackRuleFile(RuleFile(Rule("Main", kUsedByWcag)));
    // The cases fail at successive stages: opening the file, checking the header, inflating and
    // parsing. The last one is packed correctly, so it gets as far as the XML parser.
    const std::string cases[] = {
        "",                                                        // missing
        std::string("QRUL ROT13X") + good.substr(11),              // header without its zero byte
        std::string("QRUL ROT1", 9),                               // shorter than the header
        good.substr(0, good.size() - 10),                          // stream cut short
        good.substr(0, 11) + "not a zlib stream at all",           // not zlib
        PackRuleFile("<ruleset version='3'><rules><rule ruleid="), // not well-formed
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        // Takes away the file of the round before; remove does not fail if there is none. Round 0
        // then writes nothing, which makes it the case of the absent file.
        std::filesystem::remove(m_rulesDir / "current.ruleset");
        if (i != 0)
            WriteBytes("current.ruleset", cases[i]);
        WriteBytes("a.rules.xml", RuleFile(Rule("Plain", "<usedby category='AccWcag2'/>"), "rules"));
        // Messages and rules are both cleared, or a report or the rule Plain from an earlier round
        // could satisfy the checks of this one.
        m_host.Clear();
        g_theRuleSet.Clear();
        g_theRuleSet.Init();
        EXPECT_TRUE(Reported("current.ruleset")) << i;
        EXPECT_EQ(g_theRuleSet.FindRule("Main"), nullptr) << i;
        EXPECT_NE(g_theRuleSet.FindRule("Plain"), nullptr) << i;
    }
}

TEST_F(RuleSetFileTest, BytesAfterTheStreamAreNotRead)
{
    // A zlib stream marks its own end, so inflating stops there and what follows does not count as
    // damage.
    WriteBytes("current.ruleset", PackRuleFile(RuleFile(Rule("Main", kUsedByWcag))) + "trailing bytes");
    EXPECT_TRUE(LoadMain());
    EXPECT_NE(g_theRuleSet.FindRule("Main"), nullptr);
}

TEST_F(RuleSetFileTest, OnlyALaterVersionReplacesTheLoadedOne)
{
    WriteMainFile(RuleFile(Rule("Main", kUsedByWcag), "ruleset", "2.10"));
    struct Case
    {
        const char* given;
        bool loaded;
    };
    // Versions are compared as text, not as numbers. "2.10" is later than "2.1" because it
    // continues it, but it comes before "2.9" since the character 1 sorts before 9. An equal
    // version does not load, and an empty one is before all others.
    const Case cases[] = {{"", true},      {"2.1", true},  {"2", true},
                          {"2.10", false}, {"2.9", false}, {"3", false}};
    for (const Case& c : cases)
    {
        // Without clearing, Main from a case that loaded would still be found in one that must not
        // load.
        g_theRuleSet.Clear();
        // The argument goes both ways: it brings the version already held and comes back as "2.10"
        // after a load, or unchanged when the file is refused.
        utfstring version = c.given;
        EXPECT_EQ(g_theRuleSet.LoadRuleFile(MainFile(), version), c.loaded) << c.given;
        EXPECT_EQ(version, c.loaded ? "2.10" : c.given) << c.given;
        EXPECT_EQ(g_theRuleSet.FindRule("Main") != nullptr, c.loaded) << c.given;
    }
}

TEST_F(RuleSetFileTest, AMalformedPlainFileIsReportedAndTheOthersLoad)
{
    WriteMainFile(RuleFile(Rule("Main", kUsedByWcag)));
    WriteBytes("a.rules.xml", "<rules><rule ruleid='x'>");
    WriteBytes("b.rules.xml", RuleFile(Rule("PlainB", "<usedby category='AccWcag2'/>"), "rules"));
    g_theRuleSet.Init();
    const auto texts = MessageTexts();
    // Exactly one message: neither the main file nor b.rules.xml is blamed for the damage in
    // a.rules.xml.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("a.rules.xml"), std::string::npos);
    EXPECT_NE(g_theRuleSet.FindRule("Main"), nullptr);
    EXPECT_NE(g_theRuleSet.FindRule("PlainB"), nullptr);
}

TEST_F(RuleSetFileTest, TheLaterPlainFileWinsForTheSameId)
{
    WriteMainFile(RuleFile(""));
    // The two files differ only in the description, which therefore tells whose rule was kept.
    WriteBytes("a.rules.xml", RuleFile(Rule("Same", "<usedby category='AccWcag2'/><desc>a</desc>"), "rules"));
    WriteBytes("b.rules.xml", RuleFile(Rule("Same", "<usedby category='AccWcag2'/><desc>b</desc>"), "rules"));
    g_theRuleSet.Init();
    ASSERT_NE(g_theRuleSet.FindRule("Same"), nullptr);
    EXPECT_EQ(g_theRuleSet.FindRule("Same")->m_description, "b");
}

TEST_F(RuleSetFileTest, RulesAreReadUnlessDisabledAndNeedAUsedBy)
{
    // Only the exact value 'false' disables a rule, so OnYes is read in spite of its 'no'. A rule
    // without a usedby element is dropped, but one whose usedby names an unknown category stays,
    // with no references.
    WriteMainFile(
        RuleFile(Rule("Off", kUsedByWcag, "enabled='false'") + Rule("OnYes", kUsedByWcag, "enabled='no'") +
                 Rule("OnTrue", kUsedByWcag, "enabled='true'") + Rule("NoUsedBy", "<desc>x</desc>") +
                 Rule("Undefined", "<usedby category='NoSuchCategory'/>")));
    ASSERT_TRUE(LoadMain());
    EXPECT_EQ(g_theRuleSet.FindRule("Off"), nullptr);
    EXPECT_NE(g_theRuleSet.FindRule("OnYes"), nullptr);
    EXPECT_NE(g_theRuleSet.FindRule("OnTrue"), nullptr);
    EXPECT_EQ(g_theRuleSet.FindRule("NoUsedBy"), nullptr);
    ASSERT_NE(g_theRuleSet.FindRule("Undefined"), nullptr);
    EXPECT_TRUE(g_theRuleSet.FindRule("Undefined")->GetCategoryRefs().empty());
}

TEST_F(RuleSetFileTest, OtherRefersToEveryCategoryOfItsRulesExceptFixedOnes)
{
    WriteMainFile(RuleFile(Rule("Other", kUsedByWcag + "<usedby category='_other' priority='3'/>")));
    ASSERT_TRUE(LoadMain());
    const CRule* rule = g_theRuleSet.FindRule("Other");
    ASSERT_NE(rule, nullptr);
    // AccWcag2 (given first, with its derived references), then the rest
    // of the rules element in document order, AccFixed left out.
    EXPECT_EQ(CategoryIds(*rule),
              (std::vector<std::string>{"AccWcag2", "AccWcag2.1", "AccWcag2.2", "AccSection508-2017",
                                        "FixOne", "BugChrome", "BugAndroidMobile"}));
    // AccWcag2 was already referred to when _other was expanded, so it keeps priority 2 and is not
    // listed twice; FixOne enters through _other and takes its 3. FixOne also shows that only the
    // state of the category itself excludes it, not that of its class.
    EXPECT_EQ(rule->FindCategoryRef("AccWcag2")->m_priority, 2);
    EXPECT_EQ(rule->FindCategoryRef("FixOne")->m_priority, 3);
}

TEST_F(RuleSetFileTest, DerivedReferencesFollowTheBookmarkAndPriority)
{
    struct Case
    {
        const char* usedBy;
        std::vector<std::string> ids;
    };
    // A derived reference is made only where the later standard still has the requirement. WCAG
    // 2.2 dropped 4.1.1, so AccWcag2.2 is absent from the first case. 1.4.6 is of level AAA, which
    // the 2017 Section 508 does not ask for, so the second case lacks that category. Derivation
    // runs forward only: AccWcag2.1 leads to AccWcag2.2 and not back to AccWcag2.
    const Case cases[] = {
        {"<usedby category='AccWcag2' priority='1'><reference bookmark='4.1.1'>4.1.1 "
         "Parsing</reference></usedby>",
         {"AccWcag2", "AccWcag2.1", "AccSection508-2017"}},
        {"<usedby category='AccWcag2' priority='3'><reference bookmark='1.4.6'>Contrast</reference></usedby>",
         {"AccWcag2", "AccWcag2.1", "AccWcag2.2"}},
        {"<usedby category='AccWcag2.1' priority='2'/>", {"AccWcag2.1", "AccWcag2.2"}},
        {"<usedby category='BugChrome' priority='2' version='1-50'/>", {"BugChrome", "BugAndroidMobile"}},
    };
    for (const Case& c : cases)
    {
        // Each round loads over the one before without clearing, and the new R replaces the old.
        // After the loop the rule set therefore holds the R of the last case.
        WriteMainFile(RuleFile(Rule("R", c.usedBy)));
        ASSERT_TRUE(LoadMain());
        const CRule* rule = g_theRuleSet.FindRule("R");
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(CategoryIds(*rule), c.ids) << c.usedBy;
        // Derived references take over the priority of the one they come from, which is the first
        // in the list.
        for (const auto& reference : rule->GetCategoryRefs())
            EXPECT_EQ(reference->m_priority, rule->GetCategoryRefs()[0]->m_priority);
    }
    // The derived category is added to the class from its own element, or
    // with the defaults when the file has none.
    EXPECT_NE(g_theRuleSet.FindCategory("BUG", "BugAndroidMobile"), nullptr);
    const CRuleCategory* chrome = g_theRuleSet.FindCategory("BUG", "BugChrome");
    ASSERT_NE(chrome, nullptr);
    // The file says 9, which is no valid state, and 2 is stored in its place.
    EXPECT_EQ(chrome->m_state, 2);
    EXPECT_DOUBLE_EQ(chrome->m_earliestCommonVersion, 90);
    EXPECT_DOUBLE_EQ(chrome->m_latestVersion, 120);
    EXPECT_EQ(g_theRuleSet.FindRule("R")->GetCategoryRefs()[0]->m_versionRange, "1-50");
}

TEST_F(RuleSetFileTest, ReferencesTakeTheirTextsFromUsedByAndTheCategory)
{
    // The first checkpoint has a priority and the second has none, to show the value used when it
    // is absent.
    WriteMainFile(RuleFile(Rule("R", "<usedby category='AccWcag2' priority='2' version='3-'>"
                                     "<reference bookmark='1.1.1'>1.1.1 Non-text Content</reference>"
                                     "<checkpoint priority='1'>img</checkpoint><checkpoint>area</checkpoint>"
                                     "</usedby>")));
    ASSERT_TRUE(LoadMain());
    // This refers to an object held by the rule, so it is good only as long as the rule stays
    // loaded.
    const CRuleCategoryRef& reference = *g_theRuleSet.FindRule("R")->GetCategoryRefs()[0];
    EXPECT_EQ(reference.m_classId, "ACC");
    // The class and the name come from the category element, while the reference text, bookmark
    // and version range below come from usedby.
    EXPECT_EQ(reference.m_name, "WCAG 2.0");
    EXPECT_EQ(reference.m_reference, "1.1.1 Non-text Content");
    EXPECT_EQ(reference.m_bookmark, "1.1.1");
    EXPECT_EQ(reference.m_versionRange, "3-");
    EXPECT_EQ(reference.m_checkpoints, (std::map<utfstring, int16_t>{{"img", 1}, {"area", 0}}));
    EXPECT_EQ(g_theRuleSet.FindCategory("ACC", "AccWcag2")->m_fullName,
              "Web Content Accessibility Guidelines 2.0");
}

TEST_F(RuleSetFileTest, FieldsOfARuleElement)
{
    // The body has both an impact element and a conditionals element, as each of them adds to the
    // list of messages.
    const std::string body =
        kUsedByWcag + "<desc>Short</desc><detail>Found %s</detail><location>Here</location>"
                      "<help>Use *alt*.\n\nAlways.</help>"
                      "<predicate targeturl='http://t/' type='derived' states='all' want='anyPages' "
                      "filter-any='img @alt'>//img[not(@alt)]</predicate>"
                      "<impact><ua at='JAWS' browser='IE' os='Windows' mode='browse'>"
                      "<bar>Image *skipped*</bar></ua></impact>"
                      "<conditionals><when><test>/doc[!predicate]</test><desc>C</desc><detail>D</detail>"
                      "<help><![CDATA[<b>raw</b>]]></help></when></conditionals>";
    WriteMainFile(RuleFile(Rule("Full", body,
                                "range='qvx-err-phrase' type='ruleParser' certainty='80' owner='referrer' "
                                "ignorelimits='true' mimematch='false'")));
    ASSERT_TRUE(LoadMain());
    const CRule* rule = g_theRuleSet.FindRule("Full");
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->m_rangeKind, 3);
    // The type is given twice, as ruleParser on the rule and as derived on the predicate; the one
    // on the predicate wins.
    EXPECT_EQ(rule->m_type, kRuleTypeDerived);
    EXPECT_EQ(rule->m_certainty, 80);
    EXPECT_EQ(rule->m_owner, 1);
    EXPECT_EQ(rule->m_ignoreLimits, 1);
    EXPECT_EQ(rule->m_mimeMatch, 0);
    EXPECT_EQ(rule->m_description, "Short");
    EXPECT_EQ(rule->m_detail, "Found %s");
    EXPECT_EQ(rule->m_location, "Here");
    EXPECT_EQ(rule->m_targetUrl, "http://t/");
    EXPECT_EQ(rule->m_predicate, L"//img[not(@alt)]");
    // states='all' is kept as -1, and want='anyPages' on the next line as 2.
    EXPECT_EQ(rule->m_stateScope, -1);
    EXPECT_EQ(rule->m_pageScope, 2);
    // The two terms img and @alt fill the first two slots and the third stays zero.
    EXPECT_NE(rule->m_filterKeys[0], 0u);
    EXPECT_NE(rule->m_filterKeys[1], 0u);
    EXPECT_EQ(rule->m_filterKeys[2], 0u);
    // Help text is turned into markup while it is read: *alt* becomes emphasis and an empty line
    // becomes two breaks.
    EXPECT_NE(rule->m_help.find("<em>alt</em>"), std::string::npos) << rule->m_help;
    EXPECT_NE(rule->m_help.find("<br/><br/>"), std::string::npos) << rule->m_help;
    ASSERT_EQ(rule->m_messages.size(), 2u);
    // The impact element comes first, as a message whose test /doc selects the root of any
    // annotated copy.
    EXPECT_EQ(rule->m_messages[0].m_test, L"/doc");
    // Searching backwards from position 0 can match only at the start, so this checks a prefix.
    // The attributes of ua are joined in the order at, browser, os, mode.
    EXPECT_EQ(rule->m_messages[0].m_help.rfind("<p>Impact on users:</p><ul><li>JAWS IE Windows browse: ", 0),
              0u)
        << rule->m_messages[0].m_help;
    EXPECT_NE(rule->m_messages[0].m_help.find("<em>skipped</em>"), std::string::npos);
    // The mark !predicate is replaced by the rule's own predicate, so /doc[!predicate] becomes
    // /doc[//img[not(@alt)]].
    EXPECT_EQ(rule->m_messages[1].m_test, L"/doc[//img[not(@alt)]]");
    EXPECT_EQ(rule->m_messages[1].m_description, "C");
    EXPECT_EQ(rule->m_messages[1].m_detail, "D");
    // Help given as markup in a CDATA section passes through unchanged.
    EXPECT_EQ(rule->m_messages[1].m_help, "<b>raw</b>");
}

TEST_F(RuleSetFileTest, TextsFollowTheReportLanguage)
{
    // The first element in document order that has no language or has the report language is
    // taken. For de that is "plain", since it stands before the German one; for fr it is "fr",
    // which comes first. The detail has only a German text, so it stays empty for the other
    // languages.
    const std::string body = kUsedByWcag +
                             "<desc language='fr'>fr</desc><desc>plain</desc><desc language='de'>de</desc>"
                             "<detail language='de'>nur de</detail>";
    WriteMainFile(RuleFile(Rule("Texts", body)));
    struct Case
    {
        const wchar_t* language;
        const char* desc;
        const char* detail;
    };
    // The last language holds both kinds of quote; it has to match nothing and still leave the
    // look-up working.
    const Case cases[] = {
        {L"de", "plain", "nur de"}, {L"fr", "fr", ""},        {L"en", "plain", ""},
        {L"", "plain", ""},         {L"x'y\"z", "plain", ""},
    };
    for (const Case& c : cases)
    {
        // Texts are picked while the file is read, so a change of language takes effect only with
        // the next load.
        g_thePrefs.m_reportLanguage.m_value = c.language;
        ASSERT_TRUE(LoadMain());
        const CRule* rule = g_theRuleSet.FindRule("Texts");
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(rule->m_description, c.desc) << OsToUtf8(c.language);
        EXPECT_EQ(rule->m_detail, c.detail) << OsToUtf8(c.language);
    }
}

TEST_F(RuleSetFileTest, QuotesInIdsCannotChangeTheLookUps)
{
    // An XPath 1.0 string literal has no escape and cannot hold both kinds of quote, so the second
    // id, which has both, needs more than a choice of the right delimiter.
    const std::string categories =
        "<category categoryid=\"Acc'Quote\" classid=\"ACC\" state=\"0\"><name>Q</name>"
        "</category><category categoryid='Acc\"Both&apos;' classid='ACC' state='0'>"
        "<name>B</name></category>";
    WriteMainFile("<ruleset version='1'><rules><class classid='ACC' state='0'/>" + categories +
                  Rule("Apostrophe", "<usedby category=\"Acc'Quote\"/>") +
                  Rule("Both", "<usedby category='Acc\"Both&apos;'/>") +
                  Rule("Injected", "<usedby category=\"x' or '1'='1\"/>") + "</rules></ruleset>");
    ASSERT_TRUE(LoadMain());
    EXPECT_EQ(CategoryIds(*g_theRuleSet.FindRule("Apostrophe")), std::vector<std::string>{"Acc'Quote"});
    EXPECT_EQ(CategoryIds(*g_theRuleSet.FindRule("Both")), std::vector<std::string>{"Acc\"Both'"});
    // A quote cannot widen the look-up to every category.
    EXPECT_TRUE(g_theRuleSet.FindRule("Injected")->GetCategoryRefs().empty());
}

TEST_F(RuleSetFileTest, APlainFileWithTheMainRootFindsNoCategories)
{
    WriteMainFile(RuleFile(""));
    // The main file defines AccWcag2 as well, but that does not help: a rule finds its categories
    // in its own file, and for a plain file only below a rules root. The rule itself is still
    // read.
    WriteBytes("x.rules.xml", RuleFile(Rule("PlainRoot", kUsedByWcag)));
    g_theRuleSet.Init();
    ASSERT_NE(g_theRuleSet.FindRule("PlainRoot"), nullptr);
    EXPECT_TRUE(g_theRuleSet.FindRule("PlainRoot")->GetCategoryRefs().empty());
}

TEST_F(RuleSetFileTest, StoredChoicesApplyExceptToFixedClassesAndCategories)
{
    WriteMainFile(
        RuleFile(Rule("R", kUsedByWcag + "<usedby category='AccFixed'/><usedby category='FixOne'/>")));
    // Init reads the stored choices, so they have to be set before it. FIX and AccFixed are stored
    // as 0 to show that the 5 in the file outweighs a stored choice.
    g_thePrefs.SetRuleState("ACC", 2);
    g_thePrefs.SetRuleState("FIX", 0);
    g_thePrefs.SetRuleState("AccWcag2", 2);
    g_thePrefs.SetRuleState("AccFixed", 0);
    g_thePrefs.SetRuleState("AccWcag2.1", 7); // out of range: the file's state stays
    g_theRuleSet.Init();
    EXPECT_EQ(g_theRuleSet.FindClass("ACC")->m_state, 2);
    EXPECT_EQ(g_theRuleSet.FindClass("FIX")->m_state, 5);
    EXPECT_EQ(g_theRuleSet.FindCategory("ACC", "AccWcag2")->m_state, 2);
    EXPECT_EQ(g_theRuleSet.FindCategory("ACC", "AccFixed")->m_state, 5);
    EXPECT_EQ(g_theRuleSet.FindCategory("ACC", "AccWcag2.1")->m_state, 2);
    EXPECT_EQ(g_theRuleSet.FindCategory("ACC", "AccWcag2")->m_maxPriority, 6);

    // Shut-down stores the choices back.
    g_theRuleSet.FindCategory("ACC", "AccWcag2")->m_state = 0;
    // Term writes the states to the preferences before it empties the rule set, so the change has
    // to be made ahead of it.
    g_theRuleSet.Term();
    EXPECT_FALSE(g_theRuleSet.IsLoaded());
    // Reading with at throws if the key is absent, so this also requires that the state was stored
    // at all.
    EXPECT_EQ(g_thePrefs.m_ruleStates.m_value.at("AccWcag2"), 0);
    // The stored 0 was never applied to the fixed class, and its real state 5 now overwrites it.
    EXPECT_EQ(g_thePrefs.m_ruleStates.m_value.at("FIX"), 5);
}
