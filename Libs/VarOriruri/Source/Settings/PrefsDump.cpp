// The settings dump: one line per setting, named by member, for diagnosis.
// The full dump goes into the log when it stops; the dump of changes goes
// into support requests. User names and passwords inside addresses never
// appear in the clear.
#include "Foundation/Text/FormatString.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/Prefs.h"

namespace
{

// Replaces the user name and password of every "scheme://user:password@host"
// in the text by "***".
utfstring MaskCredentials(utfstring text)
{
    for (size_t from = text.find("://"); from != utfstring::npos; from = text.find("://", from))
    {
        from += 3;
        const size_t end = text.find_first_of("/?#\\ \t\r\n", from);
        const size_t at = text.rfind('@', end == utfstring::npos ? utfstring::npos : end - 1);
        if (at != utfstring::npos && at >= from && (end == utfstring::npos || at < end))
        {
            text.replace(from, at - from, "***");
            from += 3;
        }
    }
    return text;
}

class CDumpWriter
{
public:
    CDumpWriter(const CPrefs& prefs, const CPrefs& defaults, bool full)
        : m_prefs(prefs), m_defaults(defaults), m_full(full)
    {
    }

    // Rule F: only in the full dump.
    void FullNumber(const char* name, CPrefsLong CPrefs::*member)
    {
        if (m_full)
            Number(name, (m_prefs.*member).m_value);
    }

    // Rule C: in the full dump, else when it differs from the default.
    void ChangedNumber(const char* name, CPrefsLong CPrefs::*member)
    {
        if (m_full || (m_prefs.*member).m_value != (m_defaults.*member).m_value)
            Number(name, (m_prefs.*member).m_value);
    }

    void ChangedText(const char* name, CPrefsOsStr CPrefs::*member)
    {
        ChangedText(name, (m_prefs.*member).m_value, (m_defaults.*member).m_value);
    }

    void ChangedText(const char* name, OsString CPrefs::*member)
    {
        ChangedText(name, m_prefs.*member, m_defaults.*member);
    }

    void FullNarrowText(const char* name, const utfstring& value)
    {
        if (m_full)
            Line(FormatString("%hs\t %hs\n", name, MaskCredentials(value).c_str()));
    }

    // Lists count as changed when their number of elements differs.
    template <typename List> void ChangedList(const char* name, List CPrefs::*member)
    {
        const auto& list = (m_prefs.*member).m_value;
        if (m_full || list.size() != (m_defaults.*member).m_value.size())
            ListLines(name, list);
    }

    template <typename List> void FullList(const char* name, List CPrefs::*member)
    {
        if (m_full)
            ListLines(name, (m_prefs.*member).m_value);
    }

    // Rule N: whenever the list has an element.
    void RecentScans(const char* name, const std::vector<CPrefsVectorEntry>& scans)
    {
        if (scans.empty())
            return;
        Line(FormatString("%hs...\n", name));
        for (const auto& scan : scans)
            Line(FormatString("  %hs (%li)\n", MaskCredentials(scan.m_text).c_str(),
                              static_cast<long>(scan.m_number)));
    }

    void Line(const utfstring& line) { m_text += line; }
    utfstring Take() { return std::move(m_text); }

private:
    void Number(const char* name, int64_t value)
    {
        Line(FormatString("%hs\t %ld\n", name, static_cast<long>(value)));
    }

    void ChangedText(const char* name, const OsString& value, const OsString& defaultValue)
    {
        // Length or any character; wide texts are written through UTF-8 so
        // that no character can make the line fail.
        if (m_full || value != defaultValue)
            Line(FormatString("%hs\t %hs\n", name, MaskCredentials(OsToUtf8(value)).c_str()));
    }

    void ListLines(const char* name, const std::vector<utfstring>& list)
    {
        Line(FormatString("%hs...\n", name));
        for (const auto& item : list)
            Line(FormatString("  %hs\n", MaskCredentials(item).c_str()));
    }

    void ListLines(const char* name, const std::vector<OsString>& list)
    {
        Line(FormatString("%hs...\n", name));
        for (const auto& item : list)
            Line(FormatString("  %hs\n", MaskCredentials(OsToUtf8(item)).c_str()));
    }

    const CPrefs& m_prefs;
    const CPrefs& m_defaults;
    const bool m_full;
    utfstring m_text;
};

} // namespace

utfstring CPrefs::DumpChanged(const CDebugContext* context) const
{
    CPrefs defaults(m_prefsSiteUrl.m_value.c_str(), false);
    defaults.SetDefaultLists();
    CDumpWriter dump(*this, defaults, context && context->m_level == -1);

    dump.FullNumber("m_sitesMapped", &CPrefs::m_sitesMapped);
    dump.FullNumber("m_pagesMapped", &CPrefs::m_pagesMapped);
    dump.FullNumber("m_mappingTime", &CPrefs::m_mappingTime);
    dump.FullNumber("m_timesRun", &CPrefs::m_timesRun);
    dump.FullNumber("m_eulaBuild", &CPrefs::m_eulaBuild);

    dump.ChangedNumber("m_pageTimeout", &CPrefs::m_pageTimeout);
    dump.ChangedNumber("m_pageDelay", &CPrefs::m_pageDelay);
    dump.ChangedNumber("m_domReadyDelay", &CPrefs::m_domReadyDelay);
    dump.ChangedNumber("m_style", &CPrefs::m_style);
    dump.ChangedNumber("m_crawlDepth", &CPrefs::m_crawlDepth);
    dump.ChangedNumber("m_usePaths", &CPrefs::m_usePaths);
    dump.ChangedNumber("m_useAreaTags", &CPrefs::m_useAreaTags);
    dump.ChangedNumber("m_autoLogin", &CPrefs::m_autoLogin);
    dump.ChangedNumber("m_useParamTags", &CPrefs::m_useParamTags);
    dump.ChangedNumber("m_useJavaScript", &CPrefs::m_useJavaScript);
    dump.ChangedNumber("m_runJavaScript", &CPrefs::m_runJavaScript);
    dump.ChangedNumber("m_runActiveX", &CPrefs::m_runActiveX);
    dump.ChangedNumber("m_visitSubDomains", &CPrefs::m_visitSubDomains);
    dump.ChangedNumber("m_useREP", &CPrefs::m_useREP);
    dump.ChangedNumber("m_useCanonical", &CPrefs::m_useCanonical);
    dump.ChangedNumber("m_useCache", &CPrefs::m_useCache);
    dump.ChangedNumber("m_ignoreCGI", &CPrefs::m_ignoreCGI);
    dump.ChangedNumber("m_newPageDays", &CPrefs::m_newPageDays);
    dump.ChangedNumber("m_tipFlags", &CPrefs::m_tipFlags);
    dump.ChangedNumber("m_offscreenThumbs", &CPrefs::m_offscreenThumbs);
    dump.ChangedNumber("m_showLegacyFeatures", &CPrefs::m_showLegacyFeatures);

    dump.ChangedText("m_homePage", &CPrefs::m_homePage);
    dump.ChangedText("m_defaultDir", &CPrefs::m_defaultDir);
    dump.ChangedText("m_htmlExtension", &CPrefs::m_htmlExtension);
    dump.ChangedText("m_reportLanguage", &CPrefs::m_reportLanguage);
    dump.ChangedText("m_spellingLanguage", &CPrefs::m_spellingLanguage);
    dump.ChangedNumber("m_spellingOptions", &CPrefs::m_spellingOptions);
    dump.ChangedText("m_mapFontName", &CPrefs::m_mapFontName);
    dump.ChangedNumber("m_mapFontSize", &CPrefs::m_mapFontSize);
    dump.ChangedNumber("m_mapTextColor", &CPrefs::m_mapTextColor);
    dump.ChangedNumber("m_mapBackColor", &CPrefs::m_mapBackColor);
    dump.ChangedNumber("m_mapFrameColor", &CPrefs::m_mapFrameColor);
    dump.ChangedNumber("m_treeViewText", &CPrefs::m_treeViewText);
    dump.ChangedText("m_restartSiteFile", &CPrefs::m_restartSiteFile);
    dump.ChangedText("m_restartStateFile", &CPrefs::m_restartStateFile);
    dump.ChangedText("m_restartUrl", &CPrefs::m_restartUrl);

    dump.ChangedText("m_rootDir", &CPrefs::m_rootDir);
    dump.ChangedText("m_resDir", &CPrefs::m_resDir);
    dump.ChangedText("m_templateDir", &CPrefs::m_templateDir);
    dump.ChangedText("m_exportTemplateDir", &CPrefs::m_exportTemplateDir);
    dump.ChangedText("m_tmpResourceDir", &CPrefs::m_tmpResourceDir);
    dump.ChangedText("m_tmpDir", &CPrefs::m_tmpDir);
    dump.ChangedText("m_helpDir", &CPrefs::m_helpDir);
    dump.ChangedText("m_welcomePage", &CPrefs::m_welcomePage);
    dump.FullNarrowText("m_junkWords", m_junkWords);
    dump.ChangedText("m_imageMap", &CPrefs::m_imageMap);

    dump.ChangedNumber("m_maxPageWeight", &CPrefs::m_maxPageWeight);
    dump.ChangedNumber("m_minReadingAge", &CPrefs::m_minReadingAge);
    dump.ChangedNumber("m_maxExternalPageCount", &CPrefs::m_maxExternalPageCount);
    dump.ChangedNumber("m_maxIssueCount", &CPrefs::m_maxIssueCount);
    dump.ChangedNumber("m_maxLocationCount", &CPrefs::m_maxLocationCount);
    dump.ChangedNumber("m_limitLinksOut", &CPrefs::m_limitLinksOut);
    dump.ChangedNumber("m_allowIgnoreLimits", &CPrefs::m_allowIgnoreLimits);
    dump.ChangedNumber("m_userAgent", &CPrefs::m_userAgent);
    dump.ChangedText("m_userAgentString.m_value", &CPrefs::m_userAgentString);
    dump.ChangedNumber("m_noFollowMaps", &CPrefs::m_noFollowMaps);

    dump.RecentScans("m_recentScans", m_recentScans.m_value);
    dump.FullList("m_recentURLs", &CPrefs::m_recentURLs);
    dump.ChangedText("m_additionalURLs.m_value", &CPrefs::m_additionalURLs);
    dump.ChangedList("m_blockedURLs", &CPrefs::m_blockedURLs);
    dump.ChangedList("m_ignoredParams", &CPrefs::m_ignoredParams);
    dump.ChangedList("m_seoKeywords", &CPrefs::m_seoKeywords);
    dump.ChangedList("m_errKeywords", &CPrefs::m_errKeywords);
    dump.ChangedList("m_requiredKeywords", &CPrefs::m_requiredKeywords);
    dump.ChangedList("m_ignoredRules", &CPrefs::m_ignoredRules);
    dump.FullList("m_toolPaths", &CPrefs::m_toolPaths);
    dump.ChangedList("m_additionalDomains", &CPrefs::m_additionalDomains);
    if (!m_mapStyle)
        dump.Line("m_mapStyle nullptr\n");
    return dump.Take();
}

void CPrefs::Dump(const CDebugContext* context) const
{
    // Building the dump costs a second settings object; skip it while the
    // log would drop it anyway.
    if (!g_theLog.IsOn(kLogThread))
        return;
    const utfstring text = DumpChanged(context);
    g_theLog.Log(kLogThread, "#########Dumping CPrefs##########\n");
    g_theLog.Log(kLogThread, "%hs\n", text.c_str());
}
