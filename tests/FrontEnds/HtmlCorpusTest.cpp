// Every HTML page of Debian's PostgreSQL documentation through the link
// extractor: no scanner failure, no syntax error, a title and links.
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

std::vector<fs::path> HtmlFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".html")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(HtmlCorpus, EveryPostgresqlDocPageScansAndParsesWithoutError)
{
    const std::vector<fs::path> files = HtmlFiles(kPostgresDocs);
    if (files.empty())
        GTEST_SKIP() << "postgresql-doc-15 is not installed";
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
    // The manual's pages link to each other heavily.
    EXPECT_GT(links, static_cast<int64_t>(files.size()) * 5);
}

} // namespace
