#pragma once
// The settings object: one member per setting, each bound to its key in the
// settings store, plus the folders and paths derived from the platform when
// the object is built. The process holds one global instance, g_thePrefs,
// built during static initialisation and read from the store at once; each
// crawl builds a short-lived one of its own for its start address. Members
// are read and assigned directly; there is no lock (the interface changes
// settings only while no crawl runs).
#include "Platform/StringTypes.h"
#include "Settings/BenchmarkSet.h"
#include "Settings/PrefsMapStyle.h"
#include "Settings/PrefsValue.h"

#include <cstdint>
#include <memory>

class CDebugContext;

class CPrefs
{
public:
    // Builds the object for a start address (the empty text for the global
    // instance); with read set, reads the store when the host allows it.
    CPrefs(const char* address, bool read);
    virtual ~CPrefs();

    CPrefs(const CPrefs&) = delete;
    CPrefs& operator=(const CPrefs&) = delete;

    // One read pass and one write pass against the store, in the fixed key
    // order. A store that is not available leaves the values alone.
    void Read();
    void Write();
    // The defaults that depend on list contents.
    void SetDefaultLists();
    // Engine shut-down, on g_thePrefs: forgets the restart state, writes the
    // settings and removes the process's temporary folder.
    static void Term();

    // The settings dump (-1 in the context's level: every setting; else only
    // those that differ from their defaults), one line per setting.
    utfstring DumpChanged(const CDebugContext* context) const;
    // Writes the dump into the log at level 8.
    void Dump(const CDebugContext* context) const;

    int32_t GetDownloadThreadCount() const { return m_downloadThreadCount; }
    static int GetWebView() { return 2; }
    int64_t GetMaxPageCount() const { return m_maxPageCount.m_value; }

    // Derived settings.
    //
    // The user-agent text for a choice (-1: the stored "UserAgent"): 0 the
    // web view's own, 1 the product token, 3 both, anything else the custom text.
    void GetUserAgent(OsString& agent, int64_t choice) const;
    // With flag 0, records the web view's own user agent, cleaned.
    void SetWebViewUserAgent(int flag, const wchar_t* agent);
    // The pages the crawl may take from the host of the address.
    int64_t GetMaxExternalPageCount(const char* address) const;
    // The link limit: "MaxLinkCount", or what the memory budget leaves
    // beside the string pool.
    int64_t GetMaxLinkCount() const;
    // What the memory budget leaves for links beside a string pool of that size.
    static int64_t LinkLimitForPoolBytes(int64_t poolBytes);
    // Now less "NewPageDays", in 100-ns ticks since 1601.
    uint64_t GetNewPageCutoff() const;

    // Records a started crawl at the front of the recent scans (at most 4,
    // each address and mode once).
    void AddRecentScan(const char* address, int64_t mode);
    // Each puts the text last in its list, once.
    void AddBlockedUrl(const char* text);
    void AddSeoKeyword(const char* text);
    void AddErrorKeyword(const char* text);
    void AddRequiredKeyword(const char* text);
    void AddSubsiteUrl(const char* text);
    void AddIgnoredRule(const char* id);
    // The position of the first element equal to the text byte for byte, or -1.
    static int64_t IndexOfUtf8(const CPrefsUtfStrList& list, const char* text);

    // Rule settings: per class or category id a state (in "Rule States"), a
    // priority (id + "-Priority") and a first browser version (id +
    // "-VersionFrom"), and per preset group its current preset (under the
    // id). The direct reads and writes need the store open: OpenStore, the
    // calls, CloseStore. With the store closed they read defaults and write
    // nothing.
    bool OpenStore() const;
    void CloseStore() const;
    int32_t GetRuleState(const char* id, int32_t defaultState) const;
    void SetRuleState(const char* id, int32_t state);
    int16_t GetRulePriority(const char* id) const;
    void SetRulePriority(const char* id, int32_t priority) const;
    double GetRuleVersionFrom(const char* id) const;
    void SetRuleVersionFrom(const char* id, double version) const;
    utfstring GetRuleText(const char* id) const;
    void SetRuleText(const char* id, const char* text) const;
    // Returns every user-facing setting and the rule selection to the
    // factory state, writes the settings and reloads the rule set.
    void FactoryReset();
    // Converts the rule choices of settings written by builds up to 1792.
    void MigrateOldSettings();

    // Replaces the map style by a copy of the style and makes its number
    // the "DefaultStyle".
    void SetMapStyle(const CMapStyle& style);

    // Custom palettes 7 to 10; null for any other palette.
    const CPrefsColorSet* GetCustomColor(int palette) const;
    // Kind 1 built in, 2 the user's, 0 the active one; null for other kinds.
    const wchar_t* GetSchemasFolder(int kind) const;
    const wchar_t* GetRulesFolder(int kind) const;
    const wchar_t* GetRuleSetFile(int kind) const;
    // For g_thePrefs only: the list becomes the file names matching folder + pattern.
    void ScanXslTemplates(CPrefsOsStrList& list, const OsString& folder, const wchar_t* pattern);
    // The position of the named map template, else the default position when
    // it lies within the list, else 0.
    int64_t FindXslTemplate(const wchar_t* name, int64_t defaultPosition) const;

    // Store-bound settings, in declaration order.
    CPrefsUtfStr m_lastWrite{L"LastWrite"};
    CPrefsUtfStr m_prefsSiteUrl{L"PrefsSiteUrl"};
    CPrefsLong m_prefsBuild{L"PrefsBuild"};
    CPrefsLong m_sitesMapped{L"SitesMapped"};
    CPrefsLong m_pagesMapped{L"PagesMapped"};
    CPrefsLong m_mappingTime{L"MappingTime"};
    CPrefsLong m_timesRun{L"TimesRun"};
    CPrefsLong m_eulaBuild{L"EULABuild"};
    CPrefsLong m_pageTimeout{L"PageTimeout"};
    CPrefsLong m_pageDelay{L"PageDelay"};
    CPrefsLong m_domReadyDelay{L"DomReadyDelay"};
    CPrefsLong m_style{L"DefaultStyle"};
    CPrefsLong m_crawlDepth{L"CrawlDepth"};
    CPrefsLong m_usePaths{L"UseDirPaths"};
    CPrefsLong m_useAreaTags{L"UseAreaTags"};
    CPrefsLong m_autoLogin{L"AutoLogin"};
    CPrefsLong m_useParamTags{L"UseParamTags"};
    CPrefsLong m_useJavaScript{L"ParseJavaScript"};
    CPrefsLong m_runJavaScript{L"RunJavaScript"};
    CPrefsLong m_runActiveX{L"RunActiveX"};
    CPrefsLong m_visitSubDomains{L"VisitSubDomains"};
    CPrefsLong m_useREP{L"UseRobotProtocol"};
    CPrefsLong m_useCanonical{L"UseCanonicalTags"};
    CPrefsLong m_useCache{L"UseCacheWhileMapping"};
    CPrefsLong m_ignoreCGI{L"IgnoreCGIScripts"};
    CPrefsLong m_newPageDays{L"NewPageDays"};
    CPrefsLong m_tipFlags{L"TipFlags"};
    CPrefsLong m_asyncCalls{L"AsyncCalls"};
    CPrefsLong m_offscreenThumbs{L"OffscreenThumbs"};
    CPrefsLong m_showLegacyFeatures{L"ShowLegacyFeatures"};
    CPrefsVector m_recentScans{L"RecentScans", L"Url%d"};
    CPrefsOsStrList m_recentURLs{L"Recent URL List", L"Url%d"};
    CPrefsOsStr m_additionalURLs{L"Additional URLs"};
    CPrefsUtfStrList m_blockedURLs{L"Blocked URL List", L"Url%d"};
    CPrefsUtfStrList m_ignoredParams{L"Ignored Param List", L"Param%d"};
    CPrefsUtfStrList m_seoKeywords{L"SEO Keyword List", L"Key%d"};
    CPrefsUtfStrList m_errKeywords{L"Error Keyword List", L"Key%d"};
    CPrefsUtfStrList m_requiredKeywords{L"Required Keyword List", L"Key%d"};
    CPrefsUtfStrList m_ignoredRules{L"Ignored Rule List", L"Rule%d"};
    CPrefsLongMap m_ruleStates{L"Rule States"};
    CPrefsOsStrList m_toolPaths{L"Tool Paths", L"Tool%d"};
    CPrefsUtfStrList m_additionalDomains{L"Subsite URL List", L"Url%d"};
    CPrefsOsStrList m_xslTemplates{L"XSL Templates", L"Xsl%d"};
    CPrefsOsStrList m_xslExportTemplates{L"XSL Export Templates", L"Xsl%d"};
    CPrefsUtfStrList m_acceptTypes{L"Accept Types", L"Mime%d"};
    // The current map style (the style of "DefaultStyle" with its own
    // settings); only the global instance holds one.
    CPrefsMapStyle m_mapStyle;
    CPrefsOsStr m_homePage{L"HomePage"};
    CPrefsOsStr m_defaultDir{L"DefaultDir"};
    CPrefsOsStr m_htmlExtension{L"MapExtension"};
    CPrefsOsStr m_reportLanguage{L"ReportLanguage"};
    CPrefsOsStr m_spellingLanguage{L"SpellingLanguage"};
    CPrefsLong m_spellingOptions{L"SpellingOptions"};
    CPrefsOsStr m_mapFontName{L"MapFontName"};
    CPrefsLong m_mapFontSize{L"MapFontPointSize"};
    CPrefsLong m_mapTextColor{L"MapTextColor"};
    CPrefsLong m_mapBackColor{L"MapBackColor"};
    CPrefsLong m_mapFrameColor{L"MapFrameColor"};
    CPrefsColors m_customColors{L"CustomColors", L"Color%d-%d"};
    CPrefsLong m_treeViewText{L"TreeViewText"};
    CPrefsOsStr m_restartStateFile{L"RestartStateFile"};
    CPrefsOsStr m_restartSiteFile{L"RestartSiteFile"};
    CPrefsOsStr m_restartUrl{L"RestartUrl"};
    CPrefsLong m_maxPageWeight{L"MaxPageWeight"};
    CPrefsLong m_minReadingAge{L"MinReadingAge"};
    CPrefsLong m_maxExternalPageCount{L"MaxExternalPageCount"};
    CPrefsLong m_maxPageCount{L"MaxPageCount"};
    CPrefsLong m_maxLinkCount{L"MaxLinkCount"};
    CPrefsLong m_maxIssueCount{L"MaxIssueCount"};
    CPrefsLong m_maxLocationCount{L"MaxLocationCount"};
    CPrefsLong m_limitLinksOut{L"LimitLinksOut2"};
    CPrefsLong m_allowIgnoreLimits{L"AllowIgnoreLimits"};
    CPrefsLong m_userAgent{L"UserAgent"};
    CPrefsOsStr m_userAgentString{L"UserAgentString"};
    CPrefsLong m_webView{L"WebView"};
    CPrefsLong m_saveViewSource{L"SaveViewSource"};
    CPrefsLong m_freeUnusedLibs{L"FreeUnusedLibs"};
    CPrefsLong m_useContentSniffing{L"UseContentSniffing"};
    CPrefsLong m_parseHtml5{L"ParseHtml5"};
    CPrefsLong m_cancelPopups{L"CancelPopups"};
    CPrefsLong m_deleteMapXml{L"DeleteMapXml"};
    CPrefsLong m_noFollowMaps{L"NoFollowMaps"};
    CPrefsLong m_canvasWidth{L"CanvasWidth"};
    CPrefsLong m_canvasHeight{L"CanvasHeight"};
    CPrefsLong m_thumbWidth{L"ThumbWidth"};
    CPrefsLong m_thumbHeight{L"ThumbHeight"};
    CPrefsLong m_autoUpdate{L"AutoUpdate"};

    // The history of scan results, loaded last by Read and saved last by
    // Write under "Benchmarks".
    CBenchmarkSet m_benchmarks;

    // Derived values. Folders end with "/".
    int32_t m_schemasLocation = 1;
    OsString m_schemasDir;
    OsString m_userSchemasDir;
    int32_t m_rulesLocation = 1;
    OsString m_rulesDir;
    OsString m_userRulesDir;
    OsString m_ruleSetFile;
    OsString m_userRuleSetFile;
    OsString m_exportTemplateDir;
    OsString m_rootDir;
    OsString m_resDir;
    OsString m_templateDir;
    OsString m_mapTemplateDir;
    OsString m_tmpResourceDir;
    OsString m_uploadDir;
    // The process's private temporary folder; empty when it could not be
    // made (m_tmpDirError then says why): never fall back to a shared place.
    OsString m_tmpDir;
    OsString m_helpDir;
    OsString m_welcomePage;
    utfstring m_junkWords;
    OsString m_imageMap;
    OsString m_documentExtension;
    OsString m_webViewUserAgent;
    OsString m_storeName;
    int32_t m_downloadThreadCount = 0;
    std::string m_tmpDirError;

private:
    bool IsGlobal() const;
};

extern CPrefs g_thePrefs;

// The per-user data folder, ending in "/": the user's data folder, then
// "Quorvane Software/Quorvane/", each level created when missing.
OsString GetAppDataFolder();
// Engine start-up: the stop words of g_thePrefs come from host text 50008.
void LoadStopWords();
// Replaces every tab, line end, quote and apostrophe and every character
// from 128 up by a space; the length stays.
void SanitizeUserAgent(OsString& agent);
// The address of the maker's update-information page for this build; the
// text lives in one static string that the next call rebuilds.
const char* GetUpdateWatchUrl();
