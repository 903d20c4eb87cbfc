#pragma once
// A private home and rules folder around each rule-set test. The global
// rule set is emptied and the global settings that rules touch are put back
// afterwards.
#include "Foundation/TextConversion.h"
#include "Host/HeadlessHost.h"
#include "Settings/Prefs.h"
#include "Settings/PrefsStore.h"
#include "Settings/RuleSet.h"
#include "Support/TestHome.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>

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

class RuleSetFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_theRuleSet.Clear();
        m_savedRulesDir = g_thePrefs.m_rulesDir;
        m_savedRuleSetFile = g_thePrefs.m_ruleSetFile;
        m_savedLanguage = g_thePrefs.m_reportLanguage.m_value;
        m_savedIgnored = g_thePrefs.m_ignoredRules.m_value;
        m_savedStates = g_thePrefs.m_ruleStates.m_value;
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
        g_thePrefs.m_rulesDir = m_savedRulesDir;
        g_thePrefs.m_ruleSetFile = m_savedRuleSetFile;
        g_thePrefs.m_reportLanguage.m_value = m_savedLanguage;
        g_thePrefs.m_ignoredRules.m_value = m_savedIgnored;
        g_thePrefs.m_ruleStates.m_value = m_savedStates;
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
    OsString m_savedRulesDir;
    OsString m_savedRuleSetFile;
    OsString m_savedLanguage;
    std::vector<utfstring> m_savedIgnored;
    std::map<utfstring, int64_t> m_savedStates;
};
