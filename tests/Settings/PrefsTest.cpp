// The settings object: defaults, derived folders, store names, and the read
// and write passes.
#include "Foundation/Text/TextConversion.h"
#include "Platform/AppHost.h"
#include "Maps/MapStyle.h"
#include "Settings/PrefsTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace fs = std::filesystem;

namespace
{

// One row ties a stored key to its member and default. The pointer to member holds no object, so
// one loop can check the whole table against any CPrefs instance.
struct NumberDefault
{
    const char* name;
    CPrefsLong CPrefs::*member;
    int64_t value;
};

// Every number setting and its default, before the constructor's own
// increment of "TimesRun".
const NumberDefault kNumberDefaults[] = {
    {"PrefsBuild", &CPrefs::m_prefsBuild, 0},
    {"SitesMapped", &CPrefs::m_sitesMapped, 0},
    {"PagesMapped", &CPrefs::m_pagesMapped, 0},
    {"MappingTime", &CPrefs::m_mappingTime, 0},
    {"EULABuild", &CPrefs::m_eulaBuild, 0},
    {"PageTimeout", &CPrefs::m_pageTimeout, 180000},
    {"PageDelay", &CPrefs::m_pageDelay, 100},
    {"DomReadyDelay", &CPrefs::m_domReadyDelay, 0},
    {"DefaultStyle", &CPrefs::m_style, 1},
    {"CrawlDepth", &CPrefs::m_crawlDepth, 2147483646},
    {"UseDirPaths", &CPrefs::m_usePaths, 0},
    {"UseAreaTags", &CPrefs::m_useAreaTags, 1},
    {"AutoLogin", &CPrefs::m_autoLogin, 0},
    {"UseParamTags", &CPrefs::m_useParamTags, 0},
    {"ParseJavaScript", &CPrefs::m_useJavaScript, 2},
    {"RunJavaScript", &CPrefs::m_runJavaScript, 1},
    {"RunActiveX", &CPrefs::m_runActiveX, 1},
    {"VisitSubDomains", &CPrefs::m_visitSubDomains, 0},
    {"UseRobotProtocol", &CPrefs::m_useREP, 1},
    {"UseCanonicalTags", &CPrefs::m_useCanonical, 0},
    {"UseCacheWhileMapping", &CPrefs::m_useCache, 0},
    {"IgnoreCGIScripts", &CPrefs::m_ignoreCGI, 0},
    {"NewPageDays", &CPrefs::m_newPageDays, 14},
    {"TipFlags", &CPrefs::m_tipFlags, -1},
    {"AsyncCalls", &CPrefs::m_asyncCalls, 1},
    {"OffscreenThumbs", &CPrefs::m_offscreenThumbs, 1},
    {"ShowLegacyFeatures", &CPrefs::m_showLegacyFeatures, 0},
    {"SpellingOptions", &CPrefs::m_spellingOptions, 31},
    {"MapFontPointSize", &CPrefs::m_mapFontSize, 8},
    {"MapTextColor", &CPrefs::m_mapTextColor, 0x000000},
    {"MapBackColor", &CPrefs::m_mapBackColor, 0xFFFFFF},
    {"MapFrameColor", &CPrefs::m_mapFrameColor, 0x000000},
    {"TreeViewText", &CPrefs::m_treeViewText, 2},
    {"MaxPageWeight", &CPrefs::m_maxPageWeight, 0},
    {"MinReadingAge", &CPrefs::m_minReadingAge, 100},
    {"MaxExternalPageCount", &CPrefs::m_maxExternalPageCount, 2147483646},
    {"MaxPageCount", &CPrefs::m_maxPageCount, 16072},
    {"MaxLinkCount", &CPrefs::m_maxLinkCount, INT64_MAX},
    {"MaxIssueCount", &CPrefs::m_maxIssueCount, 20},
    {"MaxLocationCount", &CPrefs::m_maxLocationCount, 5},
    {"LimitLinksOut2", &CPrefs::m_limitLinksOut, 2147483646},
    {"AllowIgnoreLimits", &CPrefs::m_allowIgnoreLimits, 0},
    {"UserAgent", &CPrefs::m_userAgent, 0},
    {"WebView", &CPrefs::m_webView, 2},
    {"SaveViewSource", &CPrefs::m_saveViewSource, 0},
    {"FreeUnusedLibs", &CPrefs::m_freeUnusedLibs, 0},
    {"UseContentSniffing", &CPrefs::m_useContentSniffing, 1},
    {"ParseHtml5", &CPrefs::m_parseHtml5, 1},
    {"CancelPopups", &CPrefs::m_cancelPopups, 1},
    {"DeleteMapXml", &CPrefs::m_deleteMapXml, 1},
    {"NoFollowMaps", &CPrefs::m_noFollowMaps, 0},
    {"CanvasWidth", &CPrefs::m_canvasWidth, 0},
    {"CanvasHeight", &CPrefs::m_canvasHeight, 0},
    {"ThumbWidth", &CPrefs::m_thumbWidth, 60},
    {"ThumbHeight", &CPrefs::m_thumbHeight, 44},
    {"AutoUpdate", &CPrefs::m_autoUpdate, 0},
};

using PrefsTest = PrefsFixture;

} // namespace

TEST_F(PrefsTest, AFreshObjectHoldsEveryDefault)
{
    // Read from an empty home: no file, so every value is its default.
    CPrefs prefs("", true);
    for (const auto& number : kNumberDefaults)
    {
        // Applies the row's member pointer to this object. The name is streamed so that a failure
        // says which row it was.
        EXPECT_EQ((prefs.*number.member).m_value, number.value) << number.name;
        // The table holds narrow names while the keys are wide, so the name is converted before
        // the texts are compared.
        EXPECT_STREQ((prefs.*number.member).m_key, Utf8ToOs(number.name).c_str());
    }
    // The stored count defaults to 0 and the constructor adds one, which is why this setting is
    // not in the table.
    EXPECT_EQ(prefs.m_timesRun.m_value, 1);

    EXPECT_EQ(prefs.m_lastWrite.m_value, "");
    EXPECT_EQ(prefs.m_prefsSiteUrl.m_value, "");
    EXPECT_EQ(prefs.m_additionalURLs.m_value, L"");
    EXPECT_EQ(prefs.m_defaultDir.m_value, L"");
    EXPECT_EQ(prefs.m_htmlExtension.m_value, L".htm");
    EXPECT_EQ(prefs.m_reportLanguage.m_value, L"en");
    EXPECT_EQ(prefs.m_spellingLanguage.m_value, L"en-us");
    EXPECT_EQ(prefs.m_userAgentString.m_value, L"Custom User Agent");
    EXPECT_EQ(prefs.m_mapFontName.m_value, GetDefaultMapFontName());
    // The line above would also pass if both sides were empty, so the name is checked to be a real
    // one.
    EXPECT_FALSE(prefs.m_mapFontName.m_value.empty());
    EXPECT_EQ(prefs.m_homePage.m_value, L"file://" + prefs.m_welcomePage);
    EXPECT_EQ(prefs.m_restartUrl.m_value, L"");

    EXPECT_TRUE(prefs.m_recentScans.m_value.empty());
    EXPECT_TRUE(prefs.m_blockedURLs.m_value.empty());
    EXPECT_TRUE(prefs.m_ruleStates.m_value.empty());
    // The default is two empty paths, not an empty list. A later case relies on that difference.
    EXPECT_EQ(prefs.m_toolPaths.m_value, (std::vector<OsString>{L"", L""}));
    EXPECT_EQ(prefs.m_acceptTypes.m_value, (std::vector<utfstring>{"text/*", "image/*", "application/pdf"}));
    for (const auto& set : prefs.m_customColors.m_value)
        EXPECT_EQ(set, (CPrefsColorSet{0x999999, 0x666666, 0x333333, 0xFFFFFF}));
    // Only the global instance scans the template folders or has a map style.
    EXPECT_TRUE(prefs.m_xslTemplates.m_value.empty());
    EXPECT_EQ(prefs.m_mapStyle, nullptr);
    EXPECT_EQ(prefs.GetDownloadThreadCount(), 4);
    // Called on the class, so unlike its neighbours this answer does not come from the object
    // built above.
    EXPECT_EQ(CPrefs::GetWebView(), 2);
    EXPECT_EQ(prefs.GetMaxPageCount(), 16072);
}

TEST_F(PrefsTest, FoldersAreDerivedFromThePlatform)
{
    // With false as second argument the settings are not read, and the folders must be filled in
    // all the same.
    CPrefs prefs("", false);
    const OsString root = GetResourcesFolder();
    // The expectations below append folder names straight to the root, so they need its closing
    // slash. The check is fatal because without the slash each of them would fail for the same
    // reason.
    ASSERT_EQ(root.back(), L'/');
    EXPECT_EQ(prefs.m_rootDir, root);
    EXPECT_EQ(prefs.m_resDir, root + L"Graphics/");
    EXPECT_EQ(prefs.m_helpDir, root + L"Help/");
    EXPECT_EQ(prefs.m_welcomePage, root + L"Help/App/welcome.htm");
    EXPECT_EQ(prefs.m_templateDir, root + L"Templates/");
    EXPECT_EQ(prefs.m_mapTemplateDir, root + L"Templates/Maps/");
    EXPECT_EQ(prefs.m_exportTemplateDir, root + L"Exports/Maps/");
    EXPECT_EQ(prefs.m_schemasDir, GetBuiltInSchemasFolder());
    EXPECT_EQ(prefs.m_rulesDir, GetBuiltInRulesFolder());
    EXPECT_EQ(prefs.m_ruleSetFile, GetBuiltInRulesFolder() + L"current.ruleset");

    const fs::path data = m_home.DataFolder();
    EXPECT_EQ(GetAppDataFolder(), Utf8ToOs(data.string() + "/"));
    // The user's own folders lie under the data folder of the private home, while the built-in
    // ones above come from the resources.
    EXPECT_EQ(prefs.m_userSchemasDir, Utf8ToOs((data / "Schemas").string() + "/"));
    EXPECT_EQ(prefs.m_userRuleSetFile, Utf8ToOs((data / "Rules" / "current.ruleset").string()));
    // The user folders must exist on disk by now, not only as texts in the object.
    EXPECT_TRUE(fs::is_directory(data / "Schemas"));
    EXPECT_TRUE(fs::is_directory(data / "Rules"));
    EXPECT_TRUE(prefs.m_uploadDir.empty());
    EXPECT_TRUE(prefs.m_imageMap.empty());
    EXPECT_TRUE(prefs.m_documentExtension.empty());
    EXPECT_FALSE(GetOSVersionString().empty());
}

TEST_F(PrefsTest, TheStoreNameIsTheCleanedAddress)
{
    const struct
    {
        std::string address;
        OsString name;
    } cases[] = {
        {"", L""},
        {"a/b:c", L"/Sites/a_b_c"},
        {"http://example.com\\x", L"/Sites/http___example.com_x"},
        {std::string(300, 'x'), L"/Sites/" + OsString(255, L'x')},
    };
    for (const auto& c : cases)
    {
        CPrefs prefs(c.address.c_str(), false);
        EXPECT_EQ(prefs.m_storeName, c.name) << c.address;
        // The address itself is kept as given, neither cleaned nor cut, even for the one with 300
        // characters.
        EXPECT_EQ(prefs.m_prefsSiteUrl.m_value, c.address);
    }
    // Seven characters for "/Sites/" and five for "a_b_c": the stored length must match the
    // visible text, with no leftover characters at the end.
    EXPECT_EQ(CPrefs("a/b:c", false).m_storeName.size(), 7u + 5u);
}

TEST_F(PrefsTest, TheReadPassAdjustsWhatItReads)
{
    // Each entry meets a different rule of the read pass: a value that gets corrected, an empty
    // list that must beat a default, a counter that goes up, and a stored address that competes
    // with the one given to the constructor.
    WriteEntries("<integer key=\"SpellingOptions\">0</integer>"
                 "<integer key=\"DefaultStyle\">-1</integer>"
                 "<array key=\"Tool Paths\"/>"
                 "<array key=\"Accept Types\"/>"
                 "<integer key=\"TimesRun\">5</integer>"
                 "<string key=\"PrefsSiteUrl\">http://stored/</string>"
                 "<string key=\"SpellingLanguage\">de</string>");
    CPrefs prefs("http://given/", true);
    // A stored 0 does not stay 0 but becomes 16. The loop below stores 31 to show that another
    // value is left alone.
    EXPECT_EQ(prefs.m_spellingOptions.m_value, 16);
    EXPECT_EQ(prefs.m_style.m_value, 2);
    // The defaults of the lists come before the load, so stored empty lists stay empty.
    EXPECT_TRUE(prefs.m_toolPaths.m_value.empty());
    EXPECT_TRUE(prefs.m_acceptTypes.m_value.empty());
    // The stored 5 is loaded before the constructor adds its one. In the other order the load
    // would overwrite the increment.
    EXPECT_EQ(prefs.m_timesRun.m_value, 6);
    // The stored address wins over the one given to the constructor, because the load comes after
    // the argument was taken.
    EXPECT_EQ(prefs.m_prefsSiteUrl.m_value, "http://stored/");
    EXPECT_EQ(prefs.m_spellingLanguage.m_value, L"de");

    // 0 and 6 are kept as they are. The numbers just past 6, far above it and below zero all
    // become style 2.
    const struct
    {
        int64_t stored;
        int64_t read;
    } styles[] = {{0, 0}, {6, 6}, {7, 2}, {99, 2}, {100, 2}, {-5, 2}};
    for (const auto& style : styles)
    {
        WriteEntries("<integer key=\"SpellingOptions\">31</integer><integer key=\"DefaultStyle\">" +
                     std::to_string(style.stored) + "</integer>");
        CPrefs again("", true);
        // Style 100 is the first stylesheet of the map templates folder, a
        // valid style whenever the folder holds one.
        const int64_t read =
            style.stored == 100 && !g_thePrefs.m_xslTemplates.m_value.empty() ? style.stored : style.read;
        EXPECT_EQ(again.m_style.m_value, read) << style.stored;
        EXPECT_EQ(again.m_spellingOptions.m_value, 31);
    }
}

TEST_F(PrefsTest, TheGlobalReadPassMakesTheStyleWithItsOwnSettings)
{
    // The global object is shared with other cases, so its style, style number and spelling
    // options are saved here and put back at the end. The style has to be cloned because the reads
    // below replace it.
    const auto savedStyle = g_thePrefs.m_mapStyle->Clone();
    const int64_t savedNumber = g_thePrefs.m_style.m_value;
    const int64_t savedSpelling = g_thePrefs.m_spellingOptions.m_value;
    // The last two keys belong to the style object and not to CPrefs, so finding them on the new
    // style shows that the read pass also loaded the style's own settings.
    WriteEntries("<integer key=\"DefaultStyle\">4</integer><integer key=\"titleStyle\">3</integer>"
                 "<string key=\"mapFontName\">Liberation Serif</string>");
    g_thePrefs.Read();
    // Fatal, because the next lines go through the pointer.
    ASSERT_NE(g_thePrefs.m_mapStyle, nullptr);
    EXPECT_EQ(g_thePrefs.m_mapStyle->GetStyleNumber(), 4);
    EXPECT_EQ(g_thePrefs.m_mapStyle->titleStyle.m_value, 3);
    EXPECT_EQ(g_thePrefs.m_mapStyle->mapFontName.m_value, "Liberation Serif");

    // An invalid number reads as the isometric style.
    WriteEntries("<integer key=\"DefaultStyle\">42</integer>");
    g_thePrefs.Read();
    // The style object must follow the corrected number and not the stored 42.
    EXPECT_EQ(g_thePrefs.m_mapStyle->GetStyleNumber(), 2);

    // Hands the saved clone back by reference, followed by the two plain numbers that the reads
    // changed.
    g_thePrefs.SetMapStyle(*savedStyle);
    g_thePrefs.m_style.m_value = savedNumber;
    g_thePrefs.m_spellingOptions.m_value = savedSpelling;
}

TEST_F(PrefsTest, WhatOneObjectWritesTheNextReads)
{
    CPrefs first("", true);
    // Each value set here differs from its default, so an entry lost on the way shows up as the
    // default in the second object.
    first.m_pageTimeout.m_value = 1000;
    first.m_sitesMapped.m_value = 3;
    first.m_additionalURLs.m_value = L"http://one/\nhttp://two/";
    first.m_blockedURLs.m_value = {"*/private/*"};
    first.m_recentURLs.m_value = {L"http://r\u00E9/"};
    first.m_recentScans.m_value = {{"http://a/", 5}};
    first.m_ruleStates.m_value = {{"R1", 1}};
    first.m_customColors.m_value[2] = {1, 2, 3, 4};
    first.m_userAgentString.m_value = L"Agent/1.0";
    first.m_restartUrl.m_value = L"http://restart/";
    // Read but never written.
    first.m_maxPageCount.m_value = 5;
    first.m_maxLinkCount.m_value = 6;
    first.m_limitLinksOut.m_value = 7;
    first.m_parseHtml5.m_value = 0;
    first.m_deleteMapXml.m_value = 0;
    first.m_canvasWidth.m_value = 8;
    first.m_canvasHeight.m_value = 9;
    // Written but never read.
    first.m_defaultDir.m_value = L"/home/someone";
    // The file is examined right after this call without closing the store here, so Write has to
    // complete the file by itself.
    first.Write();

    const std::string file = ReadFile();
    EXPECT_NE(file.find("<string key=\"DefaultDir\">/home/someone</string>"), std::string::npos);
    // A setting that is read but not written must leave no entry at all, as a stored 5 would
    // replace the default at the next start.
    EXPECT_EQ(file.find("MaxPageCount"), std::string::npos);
    // The build number was not set above, so the write pass supplies the current one itself.
    EXPECT_NE(file.find("<integer key=\"PrefsBuild\">" + std::to_string(AppGetBuild()) + "</integer>"),
              std::string::npos);

    // A new object shares no memory with the first, so what it holds comes from the file or from
    // the defaults.
    CPrefs second("", true);
    EXPECT_EQ(second.m_pageTimeout.m_value, 1000);
    EXPECT_EQ(second.m_sitesMapped.m_value, 3);
    EXPECT_EQ(second.m_additionalURLs.m_value, first.m_additionalURLs.m_value);
    EXPECT_EQ(second.m_blockedURLs.m_value, first.m_blockedURLs.m_value);
    EXPECT_EQ(second.m_recentURLs.m_value, first.m_recentURLs.m_value);
    EXPECT_EQ(second.m_recentScans.m_value, first.m_recentScans.m_value);
    EXPECT_EQ(second.m_ruleStates.m_value, first.m_ruleStates.m_value);
    EXPECT_EQ(second.m_customColors.m_value, first.m_customColors.m_value);
    EXPECT_EQ(second.m_userAgentString.m_value, L"Agent/1.0");
    EXPECT_EQ(second.m_restartUrl.m_value, L"http://restart/");
    // The default is 0, so a match with the running build shows that the entry was written and
    // read.
    EXPECT_EQ(second.m_prefsBuild.m_value, AppGetBuild());
    // "LastWrite" is an HTTP date: "Tue, 05 Mar 2024 14:07:09 GMT".
    EXPECT_EQ(second.m_lastWrite.m_value.size(), 29u) << second.m_lastWrite.m_value;
    EXPECT_TRUE(second.m_lastWrite.m_value.ends_with(" GMT"));
    // Each construction counts: the first read 0 and stored 1.
    EXPECT_EQ(second.m_timesRun.m_value, 2);

    // The first object held 5 here. Getting 16072 back shows that its change ended with the
    // object, and the same goes for the six settings below.
    EXPECT_EQ(second.m_maxPageCount.m_value, 16072);
    EXPECT_EQ(second.m_maxLinkCount.m_value, INT64_MAX);
    EXPECT_EQ(second.m_limitLinksOut.m_value, 2147483646);
    EXPECT_EQ(second.m_parseHtml5.m_value, 1);
    EXPECT_EQ(second.m_deleteMapXml.m_value, 1);
    EXPECT_EQ(second.m_canvasWidth.m_value, 0);
    EXPECT_EQ(second.m_canvasHeight.m_value, 0);
    // The entry was found in the file above, yet the read pass does not pick it up and the default
    // stays.
    EXPECT_EQ(second.m_defaultDir.m_value, L"");
}

TEST_F(PrefsTest, WithoutAStoreEverySettingKeepsItsDefault)
{
    // A file that exists but cannot be read: nothing is read, nothing written.
    fs::create_directories(FilePath());
    // The failed open reports on stderr. The text is captured to keep it out of the output and
    // then dropped, as its wording is checked with the store.
    testing::internal::CaptureStderr();
    CPrefs prefs("", true);
    prefs.m_pageTimeout.m_value = 1;
    prefs.Write();
    testing::internal::GetCapturedStderr();
    // The write could not reach a file, but it must not reset the value in memory either.
    EXPECT_EQ(prefs.m_pageTimeout.m_value, 1);
    // The two empty default paths are there although no load took place, so the defaults do not
    // depend on an open store.
    EXPECT_EQ(prefs.m_toolPaths.m_value.size(), 2u);
    EXPECT_TRUE(fs::is_directory(FilePath()));
}

TEST_F(PrefsTest, StopWordsComeFromTheHost)
{
    // LoadStopWords fills the global object, so the old words are kept and put back for other
    // cases.
    const utfstring saved = g_thePrefs.m_junkWords;
    LoadStopWords();
    // The words arrive as one text with single spaces between them, and the ampersand counts as a
    // word.
    EXPECT_EQ(g_thePrefs.m_junkWords, "at the of or to and in it &");
    g_thePrefs.m_junkWords = saved;
}
