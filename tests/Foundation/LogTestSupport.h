#pragma once
// Shared pieces of the tests that read the diagnostic log.
#include "Foundation/LogContext.h"
#include "Support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

inline std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The entries of a log text without their "[HH:MM:SS thread] " prefixes;
// entries end with their own line feeds, so an entry may span lines.
inline std::vector<std::string> LogEntries(const std::string& text)
{
    static const std::regex prefix(R"(\[\d\d:\d\d:\d\d \d+\] )");
    std::vector<std::string> entries;
    std::sregex_iterator it(text.begin(), text.end(), prefix), end;
    std::vector<std::pair<size_t, size_t>> spans;
    for (; it != end; ++it)
        spans.emplace_back(static_cast<size_t>(it->position()), static_cast<size_t>(it->length()));
    for (size_t i = 0; i < spans.size(); ++i)
    {
        const size_t from = spans[i].first + spans[i].second;
        const size_t to = i + 1 < spans.size() ? spans[i + 1].first : text.size();
        entries.push_back(text.substr(from, to - from));
    }
    return entries;
}

// A private home and a stopped log around each test.
class LogFixture : public ::testing::Test
{
protected:
    void SetUp() override { g_theLog.Stop(); }
    void TearDown() override { g_theLog.Stop(); }

    std::filesystem::path LogPath() const { return m_home.DataFolder() / "Quorv.log"; }
    std::vector<std::string> Entries() const { return LogEntries(ReadWholeFile(LogPath())); }

    TestHome m_home;
};
