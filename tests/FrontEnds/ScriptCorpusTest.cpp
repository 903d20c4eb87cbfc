// Real scripts through the whole front end, behaviour analysis included: the
// JavaScript files Debian ships, and every program (valid or not) of the
// test262-parser-tests package. None may crash, hang or leave the copy with
// open elements.
#include "FrontEnds/ScriptTreeDocument.h"
#include "FrontEnds/ScriptXPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

fs::path NpmTestData()
{
    if (const char* env = std::getenv("QUORV_NPM_TESTDATA"))
        return env;
    return QUORV_NPM_TESTDATA;
}

// Parses and analyses one script; returns the number of elements written.
size_t RunThrough(const std::string& text, const std::string& name)
{
    ScriptTreeDocument document;
    document.state.runMark = true;
    xmlNodePtr script = document.RunScript(text);
    EXPECT_EQ(document.Current(), document.Root()) << name;
    EXPECT_EQ(document.OpenCount(), 0) << name;
    EXPECT_EQ(document.OverClosed(), 0) << name;
    return ScriptXPath::SelectNodes(script, ".//*").size();
}

struct DebianScript
{
    const char* path;
    size_t minimumFunctions;
};

TEST(ScriptCorpus, DebianJavaScriptLibraries)
{
    const std::vector<DebianScript> scripts = {
        {"/usr/share/javascript/jquery/jquery.js", 500},
        {"/usr/share/javascript/jquery/jquery.min.js", 400},
        {"/usr/share/javascript/underscore/underscore.js", 150},
        {"/usr/share/javascript/underscore/underscore.min.js", 50},
    };
    int found = 0;
    for (const DebianScript& entry : scripts)
    {
        if (!fs::exists(entry.path))
            continue;
        ++found;
        const std::string text = ReadFile(entry.path);
        ScriptTreeDocument document;
        document.state.runMark = true;
        xmlNodePtr script = document.RunScript(text);
        EXPECT_EQ(document.Current(), document.Root()) << entry.path;
        EXPECT_EQ(document.OverClosed(), 0) << entry.path;
        // Most of the library is understood: its functions are in the tree.
        EXPECT_GE(ScriptXPath::SelectNodes(script, ".//qvx-function").size(), entry.minimumFunctions)
            << entry.path;
    }
    if (found == 0)
        GTEST_SKIP() << "libjs-jquery and libjs-underscore are not installed";
}

TEST(ScriptCorpus, Test262ParserTests)
{
    const fs::path root = NpmTestData() / "test262-parser-tests";
    if (!fs::exists(root / "pass"))
        GTEST_SKIP() << "test262-parser-tests not found under " << NpmTestData()
                     << " (scripts/setup-npm-testdata.sh installs it)";
    size_t files = 0;
    size_t elements = 0;
    for (const char* folder : {"pass", "pass-explicit", "fail", "early"})
    {
        std::vector<fs::path> paths;
        for (const auto& entry : fs::directory_iterator(root / folder))
            if (entry.path().extension() == ".js")
                paths.push_back(entry.path());
        std::sort(paths.begin(), paths.end());
        for (const fs::path& path : paths)
        {
            elements += RunThrough(ReadFile(path), path.string());
            ++files;
        }
    }
    EXPECT_GT(files, 5000u);
    EXPECT_GT(elements, files);
}

} // namespace
