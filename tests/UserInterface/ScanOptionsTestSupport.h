#pragma once
// Around each scan-options test: a private home (so the settings store is
// a fresh file), the rule set the build packed, and every setting the
// window edits put back afterwards, so the test program's later tests see
// the settings they started with.
#include "Foundation/LogContext.h"
#include "Maps/MapStyle.h"
#include "ScanOptions/ScanOptionsModel.h"
#include "ScanOptions/ScanOptionsRuleAccess.h"
#include "ScanOptions/TokenList.h"
#include "Settings/Prefs.h"
#include "Settings/PrefsStore.h"
#include "Settings/RuleSet.h"
#include "Settings/RuleTestSupport.h"
#include "Support/TestHome.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

// The settings the window reads or writes, kept to be put back.
class SavedScanOptionSettings
{
public:
    SavedScanOptionSettings()
    {
        for (CPrefsLong* number : Numbers())
            m_numbers.push_back(number->m_value);
        for (CPrefsOsStr* text : Texts())
            m_texts.push_back(text->m_value);
        for (CPrefsUtfStrList* list : Lists())
            m_lists.push_back(list->m_value);
        m_webViewUserAgent = g_thePrefs.m_webViewUserAgent;
    }
    ~SavedScanOptionSettings()
    {
        size_t i = 0;
        for (CPrefsLong* number : Numbers())
            number->m_value = m_numbers[i++];
        i = 0;
        for (CPrefsOsStr* text : Texts())
            text->m_value = m_texts[i++];
        i = 0;
        for (CPrefsUtfStrList* list : Lists())
            list->m_value = m_lists[i++];
        g_thePrefs.m_webViewUserAgent = m_webViewUserAgent;
    }
    SavedScanOptionSettings(const SavedScanOptionSettings&) = delete;
    SavedScanOptionSettings& operator=(const SavedScanOptionSettings&) = delete;

    static std::vector<CPrefsLong*> Numbers()
    {
        CPrefs& p = g_thePrefs;
        return {&p.m_thumbWidth,       &p.m_thumbHeight,     &p.m_useREP,        &p.m_maxIssueCount,
                &p.m_maxLocationCount, &p.m_visitSubDomains, &p.m_crawlDepth,    &p.m_autoLogin,
                &p.m_useJavaScript,    &p.m_runJavaScript,   &p.m_pageDelay,     &p.m_pageTimeout,
                &p.m_userAgent,        &p.m_spellingOptions, &p.m_maxPageWeight, &p.m_maxExternalPageCount,
                &p.m_minReadingAge};
    }
    static std::vector<CPrefsOsStr*> Texts()
    {
        return {&g_thePrefs.m_userAgentString, &g_thePrefs.m_spellingLanguage};
    }
    static std::vector<CPrefsUtfStrList*> Lists()
    {
        CPrefs& p = g_thePrefs;
        return {&p.m_blockedURLs, &p.m_additionalDomains, &p.m_errKeywords, &p.m_requiredKeywords,
                &p.m_seoKeywords};
    }

private:
    std::vector<int64_t> m_numbers;
    std::vector<OsString> m_texts;
    std::vector<std::vector<utfstring>> m_lists;
    OsString m_webViewUserAgent;
};

class ScanOptionsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_settingsBefore = SettingsText();
        m_saved.emplace();
        m_rules.Load();
    }
    void TearDown() override
    {
        m_rules.Unload();
        m_saved.reset();
        EXPECT_EQ(SettingsText(), m_settingsBefore) << "a setting was left changed";
    }

    static std::string SettingsText()
    {
        CDebugContext everything;
        everything.m_level = -1;
        return g_thePrefs.DumpChanged(&everything);
    }

    // What the settings and the rule selection hold now, as text: equal
    // texts mean nothing the window edits has changed.
    static std::string Fingerprint()
    {
        utfstring rules;
        g_theRuleSet.SaveSettings(rules);
        return SettingsText() + rules;
    }

    TestHome m_home;
    std::string m_settingsBefore;
    std::optional<SavedScanOptionSettings> m_saved;
    BuiltRuleSetScope m_rules;
};
