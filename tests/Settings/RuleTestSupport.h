#pragma once
// A private home and rules folder around each rule-set test. The global
// rule set is emptied and the global settings that rules touch are put back
// afterwards.
#include "Foundation/Text/TextConversion.h"
#include "Host/HeadlessHost.h"
#include "Settings/Prefs.h"
#include "Settings/PrefsStore.h"
#include "Settings/RuleSet.h"
#include "Support/TestHome.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// The main rule file form of an XML text: header, then the zlib stream.
inline std::string PackRuleFile(const std::string& xml)
{
    uLongf size = compressBound(static_cast<uLong>(xml.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(xml.data()),
              static_cast<uLong>(xml.size()), 9);
    packed.resize(size);
    return std::string("QRUL ROT13", 11) + packed;
}

// The global settings that rules touch, kept to be put back after a test.
class SavedRuleSettings
{
public:
    void Save()
    {
        m_rulesDir = g_thePrefs.m_rulesDir;
        m_ruleSetFile = g_thePrefs.m_ruleSetFile;
        m_language = g_thePrefs.m_reportLanguage.m_value;
        m_ignored = g_thePrefs.m_ignoredRules.m_value;
        m_states = g_thePrefs.m_ruleStates.m_value;
    }
    void Restore() const
    {
        g_thePrefs.m_rulesDir = m_rulesDir;
        g_thePrefs.m_ruleSetFile = m_ruleSetFile;
        g_thePrefs.m_reportLanguage.m_value = m_language;
        g_thePrefs.m_ignoredRules.m_value = m_ignored;
        g_thePrefs.m_ruleStates.m_value = m_states;
    }

private:
    OsString m_rulesDir;
    OsString m_ruleSetFile;
    OsString m_language;
    std::vector<utfstring> m_ignored;
    std::map<utfstring, int64_t> m_states;
};

// The rule set the build packed, loaded for a test that checks pages with
// it (crawls among them); Unload empties it and puts the rule settings back.
class BuiltRuleSetScope
{
public:
    void Load()
    {
        m_saved.Save();
        g_thePrefs.m_reportLanguage.m_value = L"en";
        g_thePrefs.m_ignoredRules.m_value.clear();
        g_thePrefs.m_ruleStates.m_value.clear();
        g_thePrefs.m_rulesDir = GetBuiltInRulesFolder();
        g_thePrefs.m_ruleSetFile = g_thePrefs.m_rulesDir + L"current.ruleset";
        g_theRuleSet.Clear();
        g_theRuleSet.Init();
    }
    void Unload()
    {
        ClosePrefsStore();
        g_theRuleSet.Clear();
        SetCurrentCrawlPrefs(nullptr);
        m_saved.Restore();
    }

private:
    SavedRuleSettings m_saved;
};

class RuleSetFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_theRuleSet.Clear();
        m_savedRules.Save();
        m_rulesDir = m_home.Root() / "Rules";
        std::filesystem::create_directories(m_rulesDir);
        g_thePrefs.m_rulesDir = m_rulesDir.wstring() + L"/";
        g_thePrefs.m_ruleSetFile = g_thePrefs.m_rulesDir + L"current.ruleset";
        g_thePrefs.m_reportLanguage.m_value = L"en";
        g_thePrefs.m_ignoredRules.m_value.clear();
        g_thePrefs.m_ruleStates.m_value.clear();
        m_host.Install();
    }
    void TearDown() override
    {
        ClosePrefsStore();
        g_theRuleSet.Clear();
        SetCurrentCrawlPrefs(nullptr);
        m_savedRules.Restore();
    }

    void WriteBytes(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(m_rulesDir / name, std::ios::binary) << bytes;
    }
    void WriteMainFile(const std::string& xml) const { WriteBytes("current.ruleset", PackRuleFile(xml)); }
    OsString MainFile() const { return g_thePrefs.m_ruleSetFile; }
    // Loads the main rule file the build packed from the authored source.
    static void LoadBuiltRuleSet()
    {
        g_thePrefs.m_rulesDir = GetBuiltInRulesFolder();
        g_thePrefs.m_ruleSetFile = g_thePrefs.m_rulesDir + L"current.ruleset";
        g_theRuleSet.Init();
    }

    // The texts of the messages the host was asked to show.
    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& message : m_host.GetMessages())
            texts.push_back(message.text);
        return texts;
    }

    TestHome m_home;
    CHeadlessHost m_host;
    std::filesystem::path m_rulesDir;

private:
    SavedRuleSettings m_savedRules;
};
