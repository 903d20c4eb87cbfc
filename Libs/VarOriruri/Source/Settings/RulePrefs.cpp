// The rule settings kept beside the settings object's own entries, the
// factory reset and the migration of old rule choices.
#include "Foundation/Text/TextConversion.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"
#include "Settings/PrefsStore.h"
#include "Settings/RuleSet.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

// A number under a key of our own making; false when nothing is stored (or
// the store is closed).
bool ReadStoredNumber(const OsString& key, int64_t& number)
{
    CPrefsLong value(key.c_str());
    // On failure number is left untouched, so callers put their default in it beforehand and may
    // ignore the answer.
    if (!ReadPrefsValue(&value, value.GetData(), value.GetSize(), value.GetKind()))
        return false;
    number = value.m_value;
    return true;
}

void WriteStoredNumber(const OsString& key, int64_t number)
{
    CPrefsLong value(key.c_str());
    value.m_value = number;
    WritePrefsValue(&value, value.GetData(), value.GetSize(), value.GetKind());
}

OsString KeyOf(const char* id, const wchar_t* suffix)
{
    // "BugEdge" with L"-VersionFrom" gives "BugEdge-VersionFrom"; a null id leaves the bare suffix
    // as the key.
    return Utf8ToOs(id ? id : "") + suffix;
}

int64_t WholeNumber(double value)
{
    // NaN is dealt with first because clamp would let it through, and converting it to an integer
    // is undefined.
    if (std::isnan(value))
        return 0;
    // The bounds lie just inside the 64-bit range, about 9.22e18, so the cast cannot overflow.
    // Fractions are cut towards zero: 10.9 becomes 10.
    return static_cast<int64_t>(std::clamp(value, -9.0e18, 9.0e18));
}

// The version-from a category starts with: its earliest common version when
// the rule files give it a range, else the latest; 0 for an unknown id.
int64_t DefaultVersionFrom(const char* id)
{
    const CRuleCategory* category = g_theRuleSet.FindCategoryById(id ? id : "");
    if (!category)
        return 0;
    // With an earliest common version of 11 and a latest of 120 this answers 11; when the two are
    // equal the answer is 100000.
    if (category->m_earliestCommonVersion < category->m_latestVersion)
        return WholeNumber(category->m_earliestCommonVersion);
    return WholeNumber(kLatestVersion);
}

} // namespace

bool CPrefs::OpenStore() const
{
    // Answers true without opening anything, so that callers such as ApplyStoredSettings carry on;
    // the priority and version getters then answer their defaults.
    if (!AppCanLoadPrefs())
        return true;
    return OpenPrefsStore(m_storeName.c_str()) == 0;
}

void CPrefs::CloseStore() const
{
    ClosePrefsStore();
}

int32_t CPrefs::GetRuleState(const char* id, int32_t defaultState) const
{
    const auto found = m_ruleStates.m_value.find(id ? id : "");
    // The unsigned cast makes a negative state huge, so one comparison rejects both -1 and 7 and
    // the caller's default is used.
    if (found == m_ruleStates.m_value.end() || static_cast<uint64_t>(found->second) >= 6)
        return defaultState;
    return static_cast<int32_t>(found->second);
}

void CPrefs::SetRuleState(const char* id, int32_t state)
{
    // Changes only the map in this object, unlike the priority and version setters, which write to
    // the store at once. A state out of range is held too, but GetRuleState then answers the
    // caller's default.
    m_ruleStates.m_value[id ? id : ""] = static_cast<uint32_t>(state);
}

int16_t CPrefs::GetRulePriority(const char* id) const
{
    if (!AppCanLoadPrefs())
        return 6;
    // 6 stands when nothing is stored, the same maximum a new category starts with.
    int64_t stored = 6;
    ReadStoredNumber(KeyOf(id, L"-Priority"), stored);
    // Only the low 16 bits count: a stored 65542 reads as 6 and 65535 as -1.
    return static_cast<int16_t>(static_cast<uint16_t>(stored & 0xFFFF));
}

void CPrefs::SetRulePriority(const char* id, int32_t priority) const
{
    if (!AppCanSavePrefs())
        return;
    const OsString key = KeyOf(id, L"-Priority");
    int64_t stored = 6;
    ReadStoredNumber(key, stored);
    const int16_t wanted = static_cast<int16_t>(priority);
    // The full stored number is compared, so a stored 65542 is rewritten when 6 is wanted,
    // although GetRulePriority reads both as 6. With nothing stored, setting 6 writes nothing.
    if (wanted != stored)
        WriteStoredNumber(key, wanted);
}

double CPrefs::GetRuleVersionFrom(const char* id) const
{
    // The default comes from the loaded rule set, so the answer for an id with nothing stored can
    // change when the rule files do.
    int64_t version = DefaultVersionFrom(id);
    if (AppCanLoadPrefs())
        ReadStoredNumber(KeyOf(id, L"-VersionFrom"), version);
    return static_cast<double>(version);
}

void CPrefs::SetRuleVersionFrom(const char* id, double version) const
{
    if (!AppCanSavePrefs())
        return;
    const int64_t wanted = WholeNumber(version);
    // Compares with the version in effect, default included. Choosing the default while nothing is
    // stored writes nothing, so the category goes on following the rule files; a different stored
    // version is overwritten.
    if (wanted != WholeNumber(GetRuleVersionFrom(id)))
        WriteStoredNumber(KeyOf(id, L"-VersionFrom"), wanted);
}

utfstring CPrefs::GetRuleText(const char* id) const
{
    // The key is the bare id without a suffix. CRuleSet keeps the current preset of a group this
    // way, under the group's id.
    const OsString key = Utf8ToOs(id ? id : "");
    CPrefsOsStr value(key.c_str());
    value.Load();
    return OsToUtf8(value.m_value);
}

void CPrefs::SetRuleText(const char* id, const char* text) const
{
    const OsString key = Utf8ToOs(id ? id : "");
    CPrefsOsStr value(key.c_str());
    value.m_value = Utf8ToOs(text ? text : "");
    value.Save();
}

void CPrefs::FactoryReset()
{
    // The defaults are taken from a second object and only values are copied over, so this object
    // stays in place and pointers to it or its members remain valid.
    auto fresh = std::make_unique<CPrefs>(m_prefsSiteUrl.m_value.c_str(), false);
    // Must come before the copying, so that what it puts into the fresh object is carried over as
    // well.
    fresh->SetDefaultLists();

    // A number setting that is not in this list keeps its present value through a reset, so a new
    // one has to be added here as a pair. The pointers reach into both objects, which outlive the
    // loop.
    for (auto [mine, theirs] : std::initializer_list<std::pair<CPrefsLong*, const CPrefsLong*>>{
             {&m_pageTimeout, &fresh->m_pageTimeout},
             {&m_pageDelay, &fresh->m_pageDelay},
             {&m_domReadyDelay, &fresh->m_domReadyDelay},
             {&m_style, &fresh->m_style},
             {&m_crawlDepth, &fresh->m_crawlDepth},
             {&m_usePaths, &fresh->m_usePaths},
             {&m_useAreaTags, &fresh->m_useAreaTags},
             {&m_autoLogin, &fresh->m_autoLogin},
             {&m_useParamTags, &fresh->m_useParamTags},
             {&m_useJavaScript, &fresh->m_useJavaScript},
             {&m_runJavaScript, &fresh->m_runJavaScript},
             {&m_runActiveX, &fresh->m_runActiveX},
             {&m_visitSubDomains, &fresh->m_visitSubDomains},
             {&m_useREP, &fresh->m_useREP},
             {&m_useCanonical, &fresh->m_useCanonical},
             {&m_useCache, &fresh->m_useCache},
             {&m_newPageDays, &fresh->m_newPageDays},
             {&m_ignoreCGI, &fresh->m_ignoreCGI},
             {&m_tipFlags, &fresh->m_tipFlags},
             {&m_asyncCalls, &fresh->m_asyncCalls},
             {&m_offscreenThumbs, &fresh->m_offscreenThumbs},
             {&m_showLegacyFeatures, &fresh->m_showLegacyFeatures},
             {&m_mapFontSize, &fresh->m_mapFontSize},
             {&m_mapTextColor, &fresh->m_mapTextColor},
             {&m_mapBackColor, &fresh->m_mapBackColor},
             {&m_mapFrameColor, &fresh->m_mapFrameColor},
             {&m_maxPageWeight, &fresh->m_maxPageWeight},
             {&m_maxExternalPageCount, &fresh->m_maxExternalPageCount},
             {&m_minReadingAge, &fresh->m_minReadingAge},
             {&m_maxIssueCount, &fresh->m_maxIssueCount},
             {&m_maxLocationCount, &fresh->m_maxLocationCount},
             {&m_limitLinksOut, &fresh->m_limitLinksOut},
             {&m_allowIgnoreLimits, &fresh->m_allowIgnoreLimits},
             {&m_userAgent, &fresh->m_userAgent},
             {&m_webView, &fresh->m_webView},
             {&m_saveViewSource, &fresh->m_saveViewSource},
             {&m_freeUnusedLibs, &fresh->m_freeUnusedLibs},
             {&m_useContentSniffing, &fresh->m_useContentSniffing},
             {&m_parseHtml5, &fresh->m_parseHtml5},
             {&m_cancelPopups, &fresh->m_cancelPopups},
             {&m_canvasWidth, &fresh->m_canvasWidth},
             {&m_canvasHeight, &fresh->m_canvasHeight},
             {&m_thumbWidth, &fresh->m_thumbWidth},
             {&m_thumbHeight, &fresh->m_thumbHeight},
             {&m_spellingOptions, &fresh->m_spellingOptions},
             {&m_autoUpdate, &fresh->m_autoUpdate},
             {&m_treeViewText, &fresh->m_treeViewText},
         })
        mine->m_value = theirs->m_value;
    m_mapFontName.m_value = fresh->m_mapFontName.m_value;
    m_userAgentString.m_value = fresh->m_userAgentString.m_value;
    m_reportLanguage.m_value = fresh->m_reportLanguage.m_value;
    m_spellingLanguage.m_value = fresh->m_spellingLanguage.m_value;
    m_schemasLocation = fresh->m_schemasLocation;
    m_rulesLocation = fresh->m_rulesLocation;
    m_htmlExtension.m_value = fresh->m_htmlExtension.m_value;
    m_customColors.m_value = fresh->m_customColors.m_value;
    m_additionalURLs.m_value = fresh->m_additionalURLs.m_value;

    m_blockedURLs.m_value = fresh->m_blockedURLs.m_value;
    m_ignoredParams.m_value = fresh->m_ignoredParams.m_value;
    m_seoKeywords.m_value = fresh->m_seoKeywords.m_value;
    m_errKeywords.m_value = fresh->m_errKeywords.m_value;
    m_requiredKeywords.m_value = fresh->m_requiredKeywords.m_value;
    m_ignoredRules.m_value = fresh->m_ignoredRules.m_value;
    // Forgets the class and category choices. The Reload at the end then finds no state of the
    // user's here and keeps those the rule files give, unless the fresh object brings some of its
    // own.
    m_ruleStates.m_value = fresh->m_ruleStates.m_value;
    m_toolPaths.m_value = fresh->m_toolPaths.m_value;
    m_additionalDomains.m_value = fresh->m_additionalDomains.m_value;
    m_acceptTypes.m_value = fresh->m_acceptTypes.m_value;

    // A fresh style for the copied "DefaultStyle", made once the map font is
    // back at its default, since a new style takes its font from there.
    if (IsGlobal())
        m_mapStyle = NewPrefsMapStyle(static_cast<int>(m_style.m_value));

    // The style and the rule setters below write single values straight to the store, so it stays
    // open until they are done.
    OpenPrefsStore(m_storeName.c_str());
    // The style's own stored settings are reset too, or the next start
    // would load the old ones back.
    if (m_mapStyle && AppCanSavePrefs())
        SaveMapStylePrefs(*m_mapStyle);
    // Done while the rule set is loaded, because DefaultVersionFrom looks the categories up there.
    // The setter writes only where the version in effect differs from the default.
    for (const char* browser : {"BugEdge", "BugMicrosoft", "BugMozilla", "BugSafari", "BugOpera", "BugChrome",
                                "BugBlackberry", "BugAndroidMobile", "BugSafariMobile"})
        SetRuleVersionFrom(browser, static_cast<double>(DefaultVersionFrom(browser)));
    SetRulePriority("AccWcag2", 6);
    SetRulePriority("AccWcag2.1", 6);
    // ApplyStoredSettings passes over an empty text, so after the reload the group keeps the
    // preset it was loaded with.
    SetRuleText("PresetsAccCompat", "");
    // Closed before Reload, which opens and closes the store for itself in ApplyStoredSettings.
    ClosePrefsStore();
    Write();
    // Comes last because it reads the choices back: run earlier, it would pick up the old
    // priorities and versions. It stores nothing first, so the choices still held in the rule set
    // are dropped and cannot undo the reset.
    g_theRuleSet.Reload();
}

void CPrefs::MigrateOldSettings()
{
    // Only settings of builds 1 to 1792 are converted; with 0 or 1793 nothing is touched. The
    // conversion must not run twice on the same settings: the first run takes the ids out of the
    // ignored list, so a second would switch them back on.
    if (m_prefsBuild.m_value < 1 || m_prefsBuild.m_value > 1792)
        return;
    for (const char* id : {"ERR",
                           "ACC",
                           "BUG",
                           "LEG",
                           "SEO",
                           "W3C",
                           "USE",
                           "AccWcag1",
                           "AccWcag2",
                           "AccSection508",
                           "AccSection508-2017",
                           "AccMatterhorn",
                           "BugMicrosoft",
                           "BugEdge",
                           "BugChrome",
                           "BugMozilla",
                           "BugSafari",
                           "BugOpera",
                           "BugSafariMobile",
                           "BugAndroidMobile",
                           "BugBlackBerry",
                           "SeoGoogle",
                           "SeoYahoo",
                           "SeoMsn",
                           "SeoRobotsTxt",
                           "SeoOther",
                           "W3cHtml",
                           "W3cHtml5",
                           "W3cDepr"})
    {
        // Classes and categories used to be switched off through the list of ignored rules. With
        // "SEO" in it, the class gets state 2 and the entry goes; entries that are not among these
        // ids stay in the list.
        if (IndexOfUtf8(m_ignoredRules, id) >= 0)
        {
            SetRuleState(id, kRuleStateIgnored);
            std::erase(m_ignoredRules.m_value, utfstring(id));
        }
        else
        {
            // Stored explicitly, since without an entry GetRuleState would fall back to the state
            // from the rule files, which may be off.
            SetRuleState(id, kRuleStateOn);
        }
    }
}
