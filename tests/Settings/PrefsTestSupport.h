#pragma once
// A private home around each settings-object test, with the store closed
// afterwards.
#include "Settings/Prefs.h"
#include "Settings/PrefsStore.h"
#include "Support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

class PrefsFixture : public ::testing::Test
{
protected:
    void TearDown() override { ClosePrefsStore(); }

    std::filesystem::path FilePath() const { return GetPrefsFilePath(); }

    // A settings file holding the given entries.
    void WriteEntries(const std::string& entries) const
    {
        std::filesystem::create_directories(FilePath().parent_path());
        std::ofstream(FilePath()) << "<?xml version=\"1.0\"?>\n<settings version=\"1\">" << entries
                                  << "</settings>\n";
    }

    std::string ReadFile() const
    {
        std::ifstream in(FilePath());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TestHome m_home;
};
