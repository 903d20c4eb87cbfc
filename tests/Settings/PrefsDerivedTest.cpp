// Derived settings: user agents, the recent scans and the other lists,
// custom colours, folders and templates.
#include "Foundation/Text/StringPool.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/TimeTicks.h"
#include "Platform/AppHost.h"
#include "Settings/PrefsTestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{

using PrefsDerivedTest = PrefsFixture;

OsString ProductToken()
{
    return Utf8ToOs(AppGetName()) + L"/" + Utf8ToOs(AppGetVersion());
}

} // namespace

TEST_F(PrefsDerivedTest, TheUserAgentFollowsTheChoice)
{
    CPrefs prefs("", false);
    prefs.m_userAgentString.m_value = L"Custom/2";
    OsString agent;

    // Nothing recorded from the web view yet.
    prefs.m_userAgent.m_value = 3;
    prefs.GetUserAgent(agent, -1);
    EXPECT_EQ(agent, L" " + ProductToken());

    prefs.SetWebViewUserAgent(1, L"ignored");
    EXPECT_EQ(prefs.m_webViewUserAgent, L"");
    prefs.SetWebViewUserAgent(0, L"WebKit \"x\"\t\u00E9");
    EXPECT_EQ(prefs.m_webViewUserAgent, L"WebKit  x   ");

    const struct
    {
        int64_t choice;
        OsString agent;
    } cases[] = {
        {0, L"WebKit  x   "}, {1, ProductToken()}, {2, L"Custom/2"}, {3, L"WebKit  x    " + ProductToken()},
        {7, L"Custom/2"},
    };
    for (const auto& c : cases)
    {
        prefs.GetUserAgent(agent, c.choice);
        EXPECT_EQ(agent, c.agent) << c.choice;
    }
    prefs.m_userAgent.m_value = 1;
    prefs.GetUserAgent(agent, -1);
    EXPECT_EQ(agent, ProductToken());
}

TEST_F(PrefsDerivedTest, SanitizingKeepsTheLengthAndBlanksEveryUnsafeCharacter)
{
    OsString agent = L"a\tb\"c\u00E9d'e\nf\rg\vh\U0001F600i";
    SanitizeUserAgent(agent);
    EXPECT_EQ(agent, L"a b c d e f g h i");
}

TEST_F(PrefsDerivedTest, RecentScansKeepTheFourNewestPairs)
{
    CPrefs prefs("", false);
    auto addresses = [&prefs]
    {
        std::vector<std::pair<utfstring, int64_t>> result;
        for (const auto& scan : prefs.m_recentScans.m_value)
            result.emplace_back(scan.m_text, scan.m_number);
        return result;
    };
    for (const char* address : {"http://1/", "http://2/", "http://3/", "http://4/", "http://5/"})
        prefs.AddRecentScan(address, 4);
    EXPECT_EQ(addresses(), (std::vector<std::pair<utfstring, int64_t>>{
                               {"http://5/", 4}, {"http://4/", 4}, {"http://3/", 4}, {"http://2/", 4}}));

    // The same address with the other mode is another entry.
    prefs.AddRecentScan("http://4/", 5);
    EXPECT_EQ(addresses(), (std::vector<std::pair<utfstring, int64_t>>{
                               {"http://4/", 5}, {"http://5/", 4}, {"http://4/", 4}, {"http://3/", 4}}));
    // The same pair again moves to the front without growing the list.
    prefs.AddRecentScan("http://3/", 4);
    EXPECT_EQ(addresses(), (std::vector<std::pair<utfstring, int64_t>>{
                               {"http://3/", 4}, {"http://4/", 5}, {"http://5/", 4}, {"http://4/", 4}}));
}

TEST_F(PrefsDerivedTest, AddersPutTheTextLastAndOnce)
{
    CPrefs prefs("", false);
    const struct
    {
        const char* name;
        void (CPrefs::*add)(const char*);
        CPrefsUtfStrList CPrefs::*list;
    } adders[] = {
        {"blocked", &CPrefs::AddBlockedUrl, &CPrefs::m_blockedURLs},
        {"seo", &CPrefs::AddSeoKeyword, &CPrefs::m_seoKeywords},
        {"error", &CPrefs::AddErrorKeyword, &CPrefs::m_errKeywords},
        {"required", &CPrefs::AddRequiredKeyword, &CPrefs::m_requiredKeywords},
        {"subsite", &CPrefs::AddSubsiteUrl, &CPrefs::m_additionalDomains},
        {"rule", &CPrefs::AddIgnoredRule, &CPrefs::m_ignoredRules},
    };
    for (const auto& adder : adders)
    {
        (prefs.*adder.list).m_value = {"x", "y", "x"};
        (prefs.*adder.add)("x");
        EXPECT_EQ((prefs.*adder.list).m_value, (std::vector<utfstring>{"y", "x"})) << adder.name;
    }
    // Rule ids arrive as narrow text, which is UTF-8 here.
    prefs.AddIgnoredRule("R\xC3\xA9");
    EXPECT_EQ(prefs.m_ignoredRules.m_value.back(), "R\xC3\xA9");
}

TEST_F(PrefsDerivedTest, IndexOfMatchesWholeTextsByteForByte)
{
    CPrefsUtfStrList list(L"Ignored Rule List", L"Rule%d");
    list.m_value = {"a", "", "B", ""};
    EXPECT_EQ(CPrefs::IndexOfUtf8(list, "a"), 0);
    EXPECT_EQ(CPrefs::IndexOfUtf8(list, ""), 1);
    EXPECT_EQ(CPrefs::IndexOfUtf8(list, "b"), -1);
    EXPECT_EQ(CPrefs::IndexOfUtf8(list, "a "), -1);
}

TEST_F(PrefsDerivedTest, CustomColoursServeOnlyPalettesSevenToTen)
{
    CPrefs prefs("", false);
    prefs.m_customColors.m_value[0] = {1, 2, 3, 4};
    prefs.m_customColors.m_value[3] = {5, 6, 7, 8};
    EXPECT_EQ(prefs.GetCustomColor(6), nullptr);
    EXPECT_EQ(prefs.GetCustomColor(11), nullptr);
    ASSERT_NE(prefs.GetCustomColor(7), nullptr);
    EXPECT_EQ(*prefs.GetCustomColor(7), (CPrefsColorSet{1, 2, 3, 4}));
    EXPECT_EQ(*prefs.GetCustomColor(10), (CPrefsColorSet{5, 6, 7, 8}));
}

TEST_F(PrefsDerivedTest, FolderKindsPickBuiltInUsersOrActive)
{
    CPrefs prefs("", false);
    using Getter = const wchar_t* (CPrefs::*)(int) const;
    const struct
    {
        Getter get;
        int32_t CPrefs::*location;
        OsString CPrefs::*builtIn;
        OsString CPrefs::*user;
    } folders[] = {
        {&CPrefs::GetSchemasFolder, &CPrefs::m_schemasLocation, &CPrefs::m_schemasDir,
         &CPrefs::m_userSchemasDir},
        {&CPrefs::GetRulesFolder, &CPrefs::m_rulesLocation, &CPrefs::m_rulesDir, &CPrefs::m_userRulesDir},
        {&CPrefs::GetRuleSetFile, &CPrefs::m_rulesLocation, &CPrefs::m_ruleSetFile,
         &CPrefs::m_userRuleSetFile},
    };
    for (const auto& folder : folders)
    {
        prefs.*folder.location = 1;
        EXPECT_EQ((prefs.*folder.get)(0), prefs.*folder.builtIn);
        EXPECT_EQ((prefs.*folder.get)(1), prefs.*folder.builtIn);
        EXPECT_EQ((prefs.*folder.get)(2), prefs.*folder.user);
        EXPECT_EQ((prefs.*folder.get)(3), nullptr);
        EXPECT_EQ((prefs.*folder.get)(-1), nullptr);
        prefs.*folder.location = 2;
        EXPECT_EQ((prefs.*folder.get)(0), prefs.*folder.user);
    }
}

TEST_F(PrefsDerivedTest, TemplatesAreFoundByNameOrFallBack)
{
    CPrefs prefs("", false);
    prefs.m_xslTemplates.m_value = {L"a.xsl", L"b.xsl", L"c.xsl", L"d.xsl", L"e.xsl"};
    EXPECT_EQ(prefs.FindXslTemplate(L"c.xsl", 0), 2);
    EXPECT_EQ(prefs.FindXslTemplate(L"missing.xsl", 5), 0);
    EXPECT_EQ(prefs.FindXslTemplate(L"missing.xsl", 4), 4);
    EXPECT_EQ(prefs.FindXslTemplate(L"missing.xsl", -3), -3);
    prefs.m_xslTemplates.Add(L"f.xsl");
    EXPECT_EQ(prefs.FindXslTemplate(L"missing.xsl", 5), 5);
}

TEST_F(PrefsDerivedTest, OnlyTheGlobalObjectScansTemplateFolders)
{
    const fs::path folder = m_home.Root() / "maps";
    fs::create_directories(folder / "sub.xsl.d");
    for (const char* name : {"b.xslt", "a.xsl", "notes.txt"})
        std::ofstream(folder / name) << "x";
    const OsString path = Utf8ToOs(folder.string() + "/");

    CPrefs local("", false);
    local.m_xslTemplates.m_value = {L"kept"};
    local.ScanXslTemplates(local.m_xslTemplates, path, L"*.xsl*");
    EXPECT_EQ(local.m_xslTemplates.m_value, std::vector<OsString>{L"kept"});

    CPrefsOsStrList list(L"XSL Templates", L"Xsl%d");
    list.m_value = {L"old"};
    g_thePrefs.ScanXslTemplates(list, path, L"*.xsl*");
    EXPECT_EQ(list.m_value, (std::vector<OsString>{L"a.xsl", L"b.xslt", L"sub.xsl.d"}));
    g_thePrefs.ScanXslTemplates(list, path, L"*.none");
    EXPECT_TRUE(list.m_value.empty());
}

TEST_F(PrefsDerivedTest, NewPagesAreThoseChangedWithinTheLastDays)
{
    CPrefs prefs("", false);
    const uint64_t before = GetCurrentTicks();
    const uint64_t fortnight = prefs.GetNewPageCutoff();
    EXPECT_GE(fortnight, before - 14 * 864000000000ULL);
    EXPECT_LE(fortnight, GetCurrentTicks() - 14 * 864000000000ULL);
    const uint64_t now = GetCurrentTicks();
    prefs.m_newPageDays.m_value = 0;
    const uint64_t cutoff = prefs.GetNewPageCutoff();
    EXPECT_GE(cutoff, now);
    EXPECT_LE(cutoff, GetCurrentTicks());
    // Stored nonsense stays inside the tick range.
    prefs.m_newPageDays.m_value = INT64_MAX;
    EXPECT_EQ(prefs.GetNewPageCutoff(), 0u);
    prefs.m_newPageDays.m_value = INT64_MIN;
    EXPECT_EQ(prefs.GetNewPageCutoff(), UINT64_MAX);
}

TEST_F(PrefsDerivedTest, TheUpdateAddressNamesThisBuildAndTheSystem)
{
    const std::string address = GetUpdateWatchUrl();
    const std::string front = "Desktop/Quorvane/Linux/UpdateWatch/" + AppGetVersion() + "/?osversion=";
    EXPECT_NE(address.find(front), std::string::npos) << address;
    const std::string system = address.substr(address.find("?osversion=") + 11);
    EXPECT_FALSE(system.empty());
    EXPECT_EQ(system.find(' '), std::string::npos) << system;
    // Each call rebuilds the same text.
    EXPECT_EQ(GetUpdateWatchUrl(), address);
}

TEST_F(PrefsDerivedTest, ExternalHostsOfSocialServicesGiveFewPages)
{
    CPrefs prefs("", false);
    const struct
    {
        const char* address;
        int64_t setting;
        int64_t pages;
    } cases[] = {
        {"https://www.facebook.com/page", 1, 1},
        {"https://www.facebook.com/page", 50, 2},
        {"https://www.flickr.com/photos/x", 50, 0},
        {"https://www.flickr.com/photos/x", 1, 0},
        {"https://example.org/", 50, 50},
        {"https://x.com/someone", 50, 2},
        {"https://box.com/", 50, 50},
        {"https://x.com:8443/someone", 50, 50},
        {"https://WWW.Google.com/Maps/Embed?pb=1", 50, 2},
        {"https://www.google.com/recaptcha/api.js", 7, 2},
        {"https://www.google.com/search?q=x", 50, 50},
        {"not an address", 50, 50},
    };
    for (const auto& c : cases)
    {
        prefs.m_maxExternalPageCount.m_value = c.setting;
        EXPECT_EQ(prefs.GetMaxExternalPageCount(c.address), c.pages) << c.address << " " << c.setting;
    }
}

TEST_F(PrefsDerivedTest, TheLinkLimitComesFromTheSettingOrTheMemoryBudget)
{
    CPrefs prefs("", false);
    const int64_t poolBytes = SharedStringPool().GetByteCount();
    EXPECT_EQ(prefs.GetMaxLinkCount(), (499999832 - poolBytes) / 80);
    if (poolBytes == 0)
    {
        EXPECT_EQ(prefs.GetMaxLinkCount(), 6249997);
    }

    const struct
    {
        int64_t poolBytes;
        int64_t links;
    } budget[] = {{0, 6249997},   {80, 6249996},  {499999751, 1},
                  {499999831, 0}, {499999832, 0}, {INT64_MAX / 2, 0}};
    for (const auto& b : budget)
        EXPECT_EQ(CPrefs::LinkLimitForPoolBytes(b.poolBytes), b.links) << b.poolBytes;

    prefs.m_maxLinkCount.m_value = 1000;
    EXPECT_EQ(prefs.GetMaxLinkCount(), 1000);
}
