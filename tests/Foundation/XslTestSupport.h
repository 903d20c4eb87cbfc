#pragma once
// Shared pieces of the XSLT and ZIP package tests: a private folder, the
// authored stylesheets, running command-line tools and catching engine errors.
#include "Foundation/Error.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlLibraries.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace xsltest
{

namespace fs = std::filesystem;

inline fs::path DataFolder()
{
    return fs::path(QUORV_TEST_SOURCE_DIR) / "Foundation" / "data" / "xslt";
}

// A text as one shell word.
inline std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a shell command; its exit status and what it printed (both streams).
struct CommandResult
{
    int status = -1;
    std::string output;
};
inline CommandResult RunCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline bool HaveTool(const std::string& name)
{
    return RunCommand("command -v " + name + " >/dev/null").status == 0;
}

// What a call threw: whether it did, the error's class name and code.
struct Thrown
{
    bool thrown = false;
    long code = 0;
    std::string kind;
    std::wstring message;
};
inline Thrown Catch(const std::function<void()>& call)
{
    Thrown result;
    try
    {
        call();
    }
    catch (CError* error)
    {
        result.thrown = true;
        result.code = error->GetCode();
        const CError& object = *error;
        result.kind = typeid(object).name();
        wchar_t text[1024] = {};
        error->GetMessage(text, sizeof text / sizeof text[0]);
        result.message = text;
        CError::Release(error);
    }
    return result;
}
template <class ErrorClass> std::string KindOf()
{
    return typeid(ErrorClass).name();
}

class TempFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitXmlLibraries();
        std::string pattern = (fs::temp_directory_path() / "quorv-xsl-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    OsString Wide(const fs::path& relative) const { return Utf8ToOs((m_folder / relative).string()); }
    std::string Narrow(const fs::path& relative) const { return (m_folder / relative).string(); }
    void Write(const fs::path& relative, const std::string& content) const
    {
        fs::create_directories((m_folder / relative).parent_path());
        std::ofstream(m_folder / relative, std::ios::binary) << content;
    }
    std::string Read(const fs::path& relative) const
    {
        std::ifstream in(m_folder / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Every file name below the folder, sorted.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(m_folder))
            names.push_back(entry.path().lexically_relative(m_folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_folder;
};

} // namespace xsltest
