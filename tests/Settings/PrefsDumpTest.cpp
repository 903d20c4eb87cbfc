// The settings dump: its lines, the full and the changed-only forms, and
// credentials kept out of it.
#include "Foundation/LogContext.h"
#include "Foundation/LogTestSupport.h"
#include "Settings/PrefsTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

using PrefsDumpTest = PrefsFixture;

CDebugContext Full()
{
    CDebugContext context;
    context.m_level = -1;
    return context;
}

const CDebugContext kChanged;

// The names of the dump's entries in order: a line's text up to its tab, or
// a list header's up to its "...".
std::vector<std::string> EntryNames(const std::string& dump)
{
    std::vector<std::string> names;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("  ", 0) == 0)
            continue;
        const size_t tab = line.find('\t');
        const size_t dots = line.find("...");
        names.push_back(line.substr(0, tab != std::string::npos ? tab : dots));
    }
    return names;
}

} // namespace

TEST_F(PrefsDumpTest, AnUnchangedObjectShowsOnlyItsRecentScansAndTheMissingMapStyle)
{
    CPrefs prefs("", false);
    EXPECT_EQ(prefs.DumpChanged(&kChanged), "m_mapStyle nullptr\n");
    prefs.AddRecentScan("http://a/", 4);
    prefs.AddRecentScan("http://b/", 5);
    EXPECT_EQ(prefs.DumpChanged(&kChanged),
              "m_recentScans...\n  http://b/ (5)\n  http://a/ (4)\nm_mapStyle nullptr\n");

    // An object for another address is compared with defaults for that address.
    CPrefs site("http://example.com/", false);
    EXPECT_EQ(site.DumpChanged(&kChanged), "m_mapStyle nullptr\n");
}

TEST_F(PrefsDumpTest, ChangedValuesAreListedInTheirLineForms)
{
    CPrefs prefs("", false);
    prefs.m_pageTimeout.m_value = 1000;
    prefs.m_homePage.m_value = L"file:///start/\u00E9.htm";
    prefs.m_userAgentString.m_value = L"Agent";
    EXPECT_EQ(prefs.DumpChanged(&kChanged), "m_pageTimeout\t 1000\n"
                                            "m_homePage\t file:///start/\xC3\xA9.htm\n"
                                            "m_userAgentString.m_value\t Agent\n"
                                            "m_mapStyle nullptr\n");

    // A list that grew shows its header and every element.
    CPrefs lists("", false);
    lists.AddBlockedUrl("*/a/*");
    lists.AddBlockedUrl("*/b/*");
    EXPECT_EQ(lists.DumpChanged(&kChanged), "m_blockedURLs...\n  */a/*\n  */b/*\nm_mapStyle nullptr\n");
    // Lists shown only in the full dump stay out of the changed one.
    CPrefs tools("", false);
    tools.m_toolPaths.m_value = {L"/bin/x", L"/bin/y", L"/bin/z"};
    tools.m_recentURLs.m_value = {L"http://r/"};
    EXPECT_EQ(tools.DumpChanged(&kChanged), "m_mapStyle nullptr\n");
}

TEST_F(PrefsDumpTest, TheFullDumpListsEveryEntryInOrder)
{
    CPrefs prefs("", false);
    prefs.m_junkWords = "at the";
    const CDebugContext full = Full();
    const std::string dump = prefs.DumpChanged(&full);
    const std::vector<std::string> expected = {
        "m_sitesMapped",
        "m_pagesMapped",
        "m_mappingTime",
        "m_timesRun",
        "m_eulaBuild",
        "m_pageTimeout",
        "m_pageDelay",
        "m_domReadyDelay",
        "m_style",
        "m_crawlDepth",
        "m_usePaths",
        "m_useAreaTags",
        "m_autoLogin",
        "m_useParamTags",
        "m_useJavaScript",
        "m_runJavaScript",
        "m_runActiveX",
        "m_visitSubDomains",
        "m_useREP",
        "m_useCanonical",
        "m_useCache",
        "m_ignoreCGI",
        "m_newPageDays",
        "m_tipFlags",
        "m_offscreenThumbs",
        "m_showLegacyFeatures",
        "m_homePage",
        "m_defaultDir",
        "m_htmlExtension",
        "m_reportLanguage",
        "m_spellingLanguage",
        "m_spellingOptions",
        "m_mapFontName",
        "m_mapFontSize",
        "m_mapTextColor",
        "m_mapBackColor",
        "m_mapFrameColor",
        "m_treeViewText",
        "m_restartSiteFile",
        "m_restartStateFile",
        "m_restartUrl",
        "m_rootDir",
        "m_resDir",
        "m_templateDir",
        "m_exportTemplateDir",
        "m_tmpResourceDir",
        "m_tmpDir",
        "m_helpDir",
        "m_welcomePage",
        "m_junkWords",
        "m_imageMap",
        "m_maxPageWeight",
        "m_minReadingAge",
        "m_maxExternalPageCount",
        "m_maxIssueCount",
        "m_maxLocationCount",
        "m_limitLinksOut",
        "m_allowIgnoreLimits",
        "m_userAgent",
        "m_userAgentString.m_value",
        "m_noFollowMaps",
        "m_recentURLs",
        "m_additionalURLs.m_value",
        "m_blockedURLs",
        "m_ignoredParams",
        "m_seoKeywords",
        "m_errKeywords",
        "m_requiredKeywords",
        "m_ignoredRules",
        "m_toolPaths",
        "m_additionalDomains",
        "m_mapStyle nullptr",
    };
    EXPECT_EQ(EntryNames(dump), expected) << dump;
    EXPECT_EQ(dump.rfind("m_sitesMapped\t 0\nm_pagesMapped\t 0\n", 0), 0u);
    EXPECT_NE(dump.find("m_timesRun\t 1\n"), std::string::npos);
    EXPECT_NE(dump.find("m_tipFlags\t -1\n"), std::string::npos);
    EXPECT_NE(dump.find("m_junkWords\t at the\n"), std::string::npos);
    EXPECT_NE(dump.find("m_defaultDir\t \n"), std::string::npos);
    // Empty lists keep their header; the two empty tool paths are two lines.
    EXPECT_NE(dump.find("m_recentURLs...\nm_additionalURLs"), std::string::npos);
    EXPECT_NE(dump.find("m_toolPaths...\n  \n  \nm_additionalDomains...\n"), std::string::npos);
}

TEST_F(PrefsDumpTest, CredentialsInAddressesAreNeverShown)
{
    CPrefs prefs("", false);
    prefs.m_additionalURLs.m_value =
        L"http://user:secret@one.example/a\nhttps://bob@two.example/?q=a@b\nplain@mail";
    prefs.m_recentURLs.m_value = {L"ftp://anon:pw@files.example/"};
    prefs.AddRecentScan("https://admin:hunter2@site.example:8080/", 4);
    prefs.m_blockedURLs.m_value = {"http://x:y@blocked.example/*"};
    prefs.m_restartUrl.m_value = L"http://user:pass@restart.example/";
    for (const CDebugContext& context : {Full(), kChanged})
    {
        const std::string dump = prefs.DumpChanged(&context);
        for (const char* secret :
             {"secret", "user:", "bob@", "anon:", "pw@", "admin", "hunter2", "x:y", "pass@"})
            EXPECT_EQ(dump.find(secret), std::string::npos) << secret << "\n" << dump;
        EXPECT_NE(dump.find("http://***@one.example/a\n"), std::string::npos) << dump;
        EXPECT_NE(dump.find("https://***@two.example/?q=a@b\nplain@mail\n"), std::string::npos) << dump;
        EXPECT_NE(dump.find("  https://***@site.example:8080/ (4)\n"), std::string::npos) << dump;
        EXPECT_NE(dump.find("http://***@restart.example/"), std::string::npos) << dump;
    }
}

TEST(PrefsDumpLog, TheDumpGoesIntoTheLogAtLevelEight)
{
    TestHome home;
    CPrefs prefs("", false);
    g_theLog.Start(kLogThread);
    prefs.Dump(&kChanged);
    g_theLog.Stop();
    const auto entries = LogEntries(ReadWholeFile(home.DataFolder() / "Quorv.log"));
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[0], "#########Dumping CPrefs##########\n");
    EXPECT_EQ(entries[1], "m_mapStyle nullptr\n\n");

    // With the level off nothing is written.
    g_theLog.Start(kLogCrawl);
    prefs.Dump(&kChanged);
    g_theLog.Stop();
    for (const auto& entry : LogEntries(ReadWholeFile(home.DataFolder() / "Quorv.log")))
        EXPECT_EQ(entry.find("Dumping"), std::string::npos);
}
