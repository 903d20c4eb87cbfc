// Every HTML page of Debian's PostgreSQL and Python documentation through
// the link extractor: no scanner failure, no syntax error, a title and links.
#include "FrontEnds/HtmlCompiler.h"
#include "FrontEnds/HtmlTestPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

const fs::path kPostgresDocs = "/usr/share/doc/postgresql-doc-15/html";

// The HTML files under the folder and its subfolders, leaving out folders
// whose names begin with "_" (sources and static files of generated docs).
std::vector<fs::path> HtmlFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (auto entry = fs::recursive_directory_iterator(folder, error);
         entry != fs::recursive_directory_iterator(); entry.increment(error))
    {
        if (entry->is_directory() && entry->path().filename().string().rfind('_', 0) == 0)
            entry.disable_recursion_pending();
        else if (entry->path().extension() == ".html")
            files.push_back(entry->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

void ExpectEveryPageParses(const fs::path& folder, const char* package)
{
    const std::vector<fs::path> files = HtmlFiles(folder);
    if (files.empty())
        GTEST_SKIP() << package << " is not installed";
    int64_t links = 0;
    for (const fs::path& file : files)
    {
        HtmlTestPage page;
        page.address = "file://" + file.string();
        const CHtmlParseStats stats = CHtmlCompiler::ParseFile(page, file.wstring(), {}, 0);
        EXPECT_EQ(stats.result, 0) << file;
        EXPECT_EQ(stats.syntaxErrors, 0) << file;
        EXPECT_TRUE(page.failures.empty()) << file;
        EXPECT_NE(page.title, page.address) << file << " has no title";
        EXPECT_FALSE(page.docType.empty()) << file;
        EXPECT_GT(stats.tokens, 0) << file;
        links += static_cast<int64_t>(page.links.size());
    }
    // The pages of a manual link to each other heavily.
    EXPECT_GT(links, static_cast<int64_t>(files.size()) * 5);
}

TEST(HtmlCorpus, EveryPostgresqlDocPageScansAndParsesWithoutError)
{
    ExpectEveryPageParses(kPostgresDocs, "postgresql-doc-15");
}

TEST(HtmlCorpus, EveryPythonDocPageScansAndParsesWithoutError)
{
    ExpectEveryPageParses("/usr/share/doc/python3.11/html", "python3.11-doc");
}

} // namespace
