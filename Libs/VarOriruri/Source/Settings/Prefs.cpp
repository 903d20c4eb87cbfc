// The settings object: construction, the read and write passes against the
// store, and the engine's shut-down step.
#include "Settings/Prefs.h"

#include "Foundation/LogContext.h"
#include "Foundation/SettingsAccess.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/TimeTicks.h"
#include "Foundation/Utilities.h"
#include "Platform/WinPort.h"
#include "Platform/AppHost.h"
#include "Settings/PrefsStore.h"

#include <mutex>

// The process-wide settings, built during static initialization. Construction sets defaults and
// folders and then lets Read lay the stored values over them; Write puts the current values back,
// and Term does so a last time at shut-down. Both passes hold PassLock while they open the store,
// move each value and close it again, because the store is a single object shared by all
// instances.
CPrefs g_thePrefs("", true);

namespace
{

// The settings' answers to the foundation beneath them.
constexpr CSettingsAccess kSettingsAccess{
    [] { return GetAppDataFolder(); },
    [] { return g_thePrefs.m_rootDir; },
    [] { return CPrefs::GetWebView(); },
    [](const CDebugContext& context) { g_thePrefs.Dump(&context); },
};
// Initialized for the side effect of the call. Objects of one file are initialized in order, so
// g_thePrefs is complete before the foundation can reach it through these callbacks, and its own
// constructor runs before they are installed.
[[maybe_unused]] const bool g_settingsAccessInstalled = (SetSettingsAccess(&kSettingsAccess), true);

// Passes of different threads (the global instance on the interface thread,
// a crawl's instance on the scan thread) take turns.
std::recursive_mutex& PassLock()
{
    // Recursive, so that a pass started by a thread already inside one does not deadlock. It is
    // local to the function because the constructor of g_thePrefs can call Read before later
    // objects of this file are initialized.
    static std::recursive_mutex lock;
    return lock;
}

} // namespace

// The order matters: defaults first, then folders and the store name, and Read only after them,
// since anything assigned later would overwrite what was loaded. With read false, or when the
// application may not load settings, the defaults stand.
CPrefs::CPrefs(const char* address, bool read)
{
    IncrementLibraryInstances();
    m_prefsSiteUrl.m_value = address ? address : "";

    // Defaults of the store-bound settings.
    m_pageTimeout.m_value = 180000;
    m_pageDelay.m_value = 100;
    m_style.m_value = 1;
    m_crawlDepth.m_value = 2147483646;
    m_useAreaTags.m_value = 1;
    m_useJavaScript.m_value = 2;
    m_runJavaScript.m_value = 1;
    m_runActiveX.m_value = 1;
    m_useREP.m_value = 1;
    m_newPageDays.m_value = 14;
    m_tipFlags.m_value = -1;
    m_asyncCalls.m_value = 1;
    m_offscreenThumbs.m_value = 1;
    m_toolPaths.Add(L"");
    m_toolPaths.Add(L"");
    m_acceptTypes.Add("text/*");
    m_acceptTypes.Add("image/*");
    m_acceptTypes.Add("application/pdf");
    m_reportLanguage.m_value = L"en";
    m_spellingLanguage.m_value = L"en-us";
    m_spellingOptions.m_value = 31;
    m_mapFontName.m_value = L"Arial";
    m_mapFontName.m_value = GetDefaultMapFontName();
    m_mapFontSize.m_value = 8;
    m_mapTextColor.m_value = 0x000000;
    m_mapBackColor.m_value = 0xFFFFFF;
    m_mapFrameColor.m_value = 0x000000;
    m_minReadingAge.m_value = 100;
    m_maxExternalPageCount.m_value = 2147483646;
    m_maxPageCount.m_value = 16072;
    m_maxLinkCount.m_value = INT64_MAX;
    m_maxIssueCount.m_value = 20;
    m_maxLocationCount.m_value = 5;
    m_limitLinksOut.m_value = 2147483646;
    m_userAgentString.m_value = L"Custom User Agent";
    m_webView.m_value = 2;
    m_useContentSniffing.m_value = 1;
    m_parseHtml5.m_value = 1;
    m_cancelPopups.m_value = 1;
    m_deleteMapXml.m_value = 1;
    m_thumbWidth.m_value = 60;
    m_thumbHeight.m_value = 44;

    // Resource folders.
    m_rootDir = GetResourcesFolder();
    // Names are appended directly from here on, so each folder text has to end in a separator.
    m_resDir = m_rootDir + L"Graphics/";
    m_helpDir = m_rootDir + L"Help/";
    m_templateDir = m_rootDir + L"Templates/";
    m_mapTemplateDir = m_templateDir + L"Maps/";
    m_exportTemplateDir = m_rootDir + L"Exports/Maps/";
    if (IsGlobal())
        m_mapStyle = NewPrefsMapStyle(static_cast<int>(m_style.m_value));

    // Schemas and rules, built in and the user's. A folder that cannot be
    // made is used all the same.
    m_schemasLocation = 1;
    m_rulesLocation = 1;
    m_schemasDir = GetBuiltInSchemasFolder();
    m_rulesDir = GetBuiltInRulesFolder();
    m_ruleSetFile = m_rulesDir + L"current.ruleset";
    // This call also tries to create the folders above, which leaves one level to make for each of
    // the two user folders.
    const OsString dataFolder = GetAppDataFolder();
    m_userSchemasDir = dataFolder + L"Schemas/";
    CreateDirectory(m_userSchemasDir.c_str());
    m_userRulesDir = dataFolder + L"Rules/";
    CreateDirectory(m_userRulesDir.c_str());
    m_userRuleSetFile = m_userRulesDir + L"current.ruleset";

    // The process's private temporary folder, the same for every instance.
    m_tmpDir = GetProcessTempFolder(&m_tmpDirError);
    // An empty path means that the folder could not be made: m_tmpDirError then has the reason,
    // and no thumbnail folder is set up.
    if (!m_tmpDir.empty())
    {
        m_tmpResourceDir = m_tmpDir + L"thumbnails/";
        CreateDirectory(m_tmpResourceDir.c_str());
    }

    m_welcomePage = m_helpDir + L"App/welcome.htm";
    m_homePage.m_value = L"file://" + m_welcomePage;
    m_htmlExtension.m_value = L".htm";
    for (auto& set : m_customColors.m_value)
        set = {0x999999, 0x666666, 0x333333, 0xFFFFFF};
    m_treeViewText.m_value = 2;

    // Only the global instance scans the templates; other instances skip this step.
    if (IsGlobal())
    {
        ScanXslTemplates(m_xslTemplates, m_mapTemplateDir, L"*.xsl*");
        ScanXslTemplates(m_xslExportTemplates, m_exportTemplateDir, L"*.xsl*");
    }

    if (address && *address)
    {
        OsString name = Utf8ToOs(address);
        for (auto& c : name)
            if (c == L'/' || c == L'\\' || c == L':')
                c = L'_';
        // Addresses that agree in their first 255 characters end up with the same name.
        if (name.size() > 255)
            name.resize(255);
        m_storeName = L"/Sites/" + name;
    }

    if (read && AppCanLoadPrefs())
        Read();
    m_downloadThreadCount = SupportsDownloadThreads() ? 4 : 0;
    // Comes after Read so that it counts on from the stored number; the raised count reaches the
    // file only with a later Write.
    ++m_timesRun.m_value;
}

CPrefs::~CPrefs()
{
    // The instance count is given back here so that the short-lived
    // instances (crawls, dumps) do not raise it for good.
    DecrementLibraryInstances();
}

bool CPrefs::IsGlobal() const
{
    // Compares addresses, so a copy of the global object is not global.
    return this == &g_thePrefs;
}

// Called by Read before anything is loaded and also when the store did not open, so the tool paths
// have at least two entries and the accept types are not empty at that point. Lists that are
// already long enough keep their contents.
void CPrefs::SetDefaultLists()
{
    if (m_toolPaths.m_value.size() < 2)
    {
        while (m_toolPaths.m_value.size() < 2)
            m_toolPaths.Add(L"");
        m_toolPaths.Save();
    }
    if (m_acceptTypes.m_value.empty())
    {
        m_acceptTypes.Add("text/*");
        m_acceptTypes.Add("image/*");
        m_acceptTypes.Add("application/pdf");
    }
    // Unlike the lists, this is reset on each call, so a Read that finds no stored language ends
    // with this one and not with the previous value.
    m_spellingLanguage.m_value = L"en-us";
}

// Lays the stored values over the current ones. The loaders in PrefsStore.cpp leave a value as it
// was when its key is missing or holds an unsuitable type, so defaults survive entry by entry.
void CPrefs::Read()
{
    std::lock_guard pass(PassLock());
    const bool open = OpenPrefsStore(m_storeName.c_str()) == 0;
    SetDefaultLists();
    if (!open)
        return;

    m_lastWrite.Load();
    m_prefsSiteUrl.Load();
    // Load reports whether a number was found; the result is not needed here because a failed load
    // leaves the number unchanged.
    for (CPrefsLong* number :
         {&m_prefsBuild,      &m_sitesMapped,   &m_pagesMapped,     &m_mappingTime,       &m_pageTimeout,
          &m_pageDelay,       &m_domReadyDelay, &m_style,           &m_usePaths,          &m_useAreaTags,
          &m_autoLogin,       &m_useParamTags,  &m_useJavaScript,   &m_runJavaScript,     &m_runActiveX,
          &m_visitSubDomains, &m_useREP,        &m_useCanonical,    &m_useCache,          &m_ignoreCGI,
          &m_newPageDays,     &m_asyncCalls,    &m_offscreenThumbs, &m_showLegacyFeatures})
        number->Load();
    m_recentScans.Load();
    m_recentURLs.Load();
    m_additionalURLs.Load();
    m_blockedURLs.Load();
    m_ignoredParams.Load();
    m_seoKeywords.Load();
    m_errKeywords.Load();
    m_requiredKeywords.Load();
    m_ignoredRules.Load();
    m_ruleStates.Load();
    m_toolPaths.Load();
    m_additionalDomains.Load();
    m_htmlExtension.Load();
    m_mapFontName.Load();
    for (CPrefsLong* number : {&m_mapFontSize, &m_mapTextColor, &m_mapBackColor, &m_mapFrameColor})
        number->Load();
    m_customColors.Load();
    for (CPrefsLong* number : {&m_timesRun, &m_eulaBuild, &m_crawlDepth, &m_tipFlags})
        number->Load();
    m_acceptTypes.Load();
    m_treeViewText.Load();
    m_restartSiteFile.Load();
    m_restartStateFile.Load();
    m_restartUrl.Load();
    // Write does not save m_maxPageCount, m_maxLinkCount or m_limitLinksOut. Entries for them in
    // the file are still honoured here, and a Write keeps them as they are.
    for (CPrefsLong* number :
         {&m_maxPageCount, &m_maxPageWeight, &m_minReadingAge, &m_maxExternalPageCount, &m_maxLinkCount,
          &m_maxIssueCount, &m_maxLocationCount, &m_limitLinksOut, &m_allowIgnoreLimits, &m_userAgent})
        number->Load();
    m_userAgentString.Load();
    for (CPrefsLong* number : {&m_webView, &m_saveViewSource, &m_freeUnusedLibs, &m_useContentSniffing,
                               &m_parseHtml5, &m_cancelPopups, &m_deleteMapXml, &m_noFollowMaps,
                               &m_canvasWidth, &m_canvasHeight, &m_thumbWidth, &m_thumbHeight, &m_autoUpdate})
        number->Load();
    m_reportLanguage.Load();
    m_spellingLanguage.Load();
    m_spellingOptions.Load();

    // Bit 16 is switched on whatever was stored: 3 becomes 19, while the default 31 already
    // contains it.
    m_spellingOptions.m_value |= 16;
    // Has to come before the style object is made from the number. A rejected number becomes 2,
    // not the constructor's default of 1.
    if (m_style.m_value == -1 || !IsValidMapStyleNumber(m_style.m_value))
        m_style.m_value = 2;
    if (IsGlobal())
    {
        // The loaded number can differ from the one the constructor used, so the style object is
        // made again before its own settings are loaded.
        m_mapStyle = NewPrefsMapStyle(static_cast<int>(m_style.m_value));
        LoadMapStylePrefs(*m_mapStyle);
    }
    m_benchmarks.Load();
    // Write stamps the running build, so settings last written by an older build migrate and those
    // of the same or a newer build do not. A build of 0 or less is left alone as well.
    if (m_prefsBuild.m_value > 0 && m_prefsBuild.m_value < static_cast<int64_t>(AppGetBuild()))
        MigrateOldSettings();
    // Closing writes the file only if something was put into the store during the pass; a plain
    // read leaves it untouched.
    ClosePrefsStore();
}

// Opening reads the file again, and each Save replaces just its own key in memory, so entries that
// this pass does not save are carried over into the new file.
void CPrefs::Write()
{
    if (!AppCanSavePrefs())
        return;
    std::lock_guard pass(PassLock());
    // The store refuses to open when the file exists but cannot be read; returning here keeps the
    // current values from replacing it.
    if (OpenPrefsStore(m_storeName.c_str()) != 0)
        return;
    // Both stamps must be set before the saves below, which take the values as they are at that
    // moment.
    m_lastWrite.m_value = AnsiToUtf8(GetHttpDateNow());
    m_prefsBuild.m_value = AppGetBuild();

    m_lastWrite.Save();
    m_prefsSiteUrl.Save();
    for (CPrefsLong* number :
         {&m_prefsBuild,    &m_sitesMapped,     &m_pagesMapped,       &m_mappingTime,     &m_timesRun,
          &m_eulaBuild,     &m_pageTimeout,     &m_pageDelay,         &m_domReadyDelay,   &m_style,
          &m_crawlDepth,    &m_usePaths,        &m_useAreaTags,       &m_autoLogin,       &m_useParamTags,
          &m_useJavaScript, &m_runJavaScript,   &m_runActiveX,        &m_visitSubDomains, &m_useREP,
          &m_useCanonical,  &m_useCache,        &m_ignoreCGI,         &m_newPageDays,     &m_tipFlags,
          &m_asyncCalls,    &m_offscreenThumbs, &m_showLegacyFeatures})
        number->Save();
    m_recentScans.Save();
    m_recentURLs.Save();
    m_additionalURLs.Save();
    m_blockedURLs.Save();
    m_ignoredParams.Save();
    m_seoKeywords.Save();
    m_errKeywords.Save();
    m_requiredKeywords.Save();
    m_ignoredRules.Save();
    m_ruleStates.Save();
    m_toolPaths.Save();
    m_additionalDomains.Save();
    m_acceptTypes.Save();
    m_defaultDir.Save();
    m_htmlExtension.Save();
    m_mapFontName.Save();
    for (CPrefsLong* number : {&m_mapFontSize, &m_mapTextColor, &m_mapBackColor, &m_mapFrameColor})
        number->Save();
    m_customColors.Save();
    m_treeViewText.Save();
    m_restartSiteFile.Save();
    m_restartStateFile.Save();
    m_restartUrl.Save();
    for (CPrefsLong* number : {&m_maxPageWeight, &m_minReadingAge, &m_maxExternalPageCount, &m_maxIssueCount,
                               &m_maxLocationCount, &m_allowIgnoreLimits, &m_userAgent})
        number->Save();
    m_userAgentString.Save();
    for (CPrefsLong* number :
         {&m_webView, &m_saveViewSource, &m_freeUnusedLibs, &m_useContentSniffing, &m_cancelPopups,
          &m_noFollowMaps, &m_thumbWidth, &m_thumbHeight, &m_autoUpdate})
        number->Save();
    m_reportLanguage.Save();
    m_spellingLanguage.Save();
    m_spellingOptions.Save();
    m_benchmarks.Save();
    // The file is written here, once for the whole pass. The call returns nothing, so a failed
    // write shows only in the log and on the standard error.
    ClosePrefsStore();
}

// Clears the restart values before the last write so that the next start does not find them in the
// store.
void CPrefs::Term()
{
    g_thePrefs.m_restartSiteFile.m_value.clear();
    g_thePrefs.m_restartStateFile.m_value.clear();
    g_thePrefs.m_restartUrl.m_value.clear();
    if (AppCanSavePrefs())
        g_thePrefs.Write();
    // The temporary folder is shared by all instances of the process, so it goes only in this
    // final step. The name is empty for an instance built without an address, as g_thePrefs is.
    if (g_thePrefs.m_storeName.empty())
        RemoveProcessTempFolder();
}

// Creates the two levels one after the other, the outer one first. The results are not checked, so
// the returned path, which ends in "/", may name a folder that does not exist.
OsString GetAppDataFolder()
{
    OsString folder = GetUserLibraryFolder() + L"/Quorvane Software/";
    CreateDirectory(folder.c_str());
    folder += L"Quorvane";
    CreateDirectory(folder.c_str());
    return folder + L"/";
}

void LoadStopWords()
{
    // Neither Read nor Write touches these words; they come from the string resource on each call.
    g_thePrefs.m_junkWords = LoadStringUtf8(kTextStopWords);
}
