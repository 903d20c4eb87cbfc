// The links and titles the link extractor finds on real pages, compared with
// an independent HTML5 parser (html5lib, run by scripts/html5lib-links.py).
// They agree on every page of the PostgreSQL manual and of the Python
// documentation. Where this extractor means to differ, a fixture page shows
// each difference:
//  - only the references of HTML 4.01's Latin-1 set (and &lt; &gt; &amp;
//    &quot;) are decoded; other HTML5 names such as &hellip; or &rarr; stay
//    as written, in addresses and titles alike;
//  - a title is what lies between its tags with markup left out (an end tag
//    inside it ends what it collects), where HTML5 reads a title as raw
//    text; blanks and line ends become spaces and the page record trims it;
//  - every address attribute makes a link, so a tag that repeats href gives
//    two links where HTML5 keeps the first attribute;
//  - the scanner knows no raw-text elements besides SCRIPT: links inside a
//    TEXTAREA are links here;
//  - only A, AREA, IMG, FRAME, LINK and PARAM carry links (IFRAME, EMBED,
//    OBJECT, SOURCE and SCRIPT addresses are page checking's), so the script
//    lists no others either.
#include "FrontEnds/HtmlCompiler.h"
#include "FrontEnds/HtmlTestPage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

const char* const kPython = "/usr/bin/python3";
const fs::path kPostgresDocs = "/usr/share/doc/postgresql-doc-15/html";

fs::path Script()
{
    return fs::path(QUORV_TEST_SOURCE_DIR) / ".." / "scripts" / "html5lib-links.py";
}

bool HaveHtml5lib()
{
    const std::string command = std::string(kPython) + " -c 'import html5lib' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// Collapses runs of white space to one space and trims both ends.
std::string Squeeze(const std::string& text)
{
    std::string out;
    bool space = false;
    for (const char c : text)
    {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f')
        {
            space = true;
            continue;
        }
        if (space && !out.empty())
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

struct Difference
{
    std::string file;
    std::vector<std::string> oursOnly;
    std::vector<std::string> theirsOnly;
    std::string ourTitle;
    std::string theirTitle;
};

// Runs both parsers over the files; returns the pages where they differ and
// counts the pages compared and the links found.
std::vector<Difference> Compare(const std::vector<std::string>& files, size_t* compared, size_t* links)
{
    std::string command = std::string(kPython) + " " + Script().string();
    for (const std::string& file : files)
        command += " '" + file + "'";
    std::vector<Difference> differences;
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return differences;
    std::string line;
    char buffer[65536];
    while (fgets(buffer, sizeof buffer, pipe.get()))
    {
        line += buffer;
        if (line.empty() || line.back() != '\n')
            continue;
        const nlohmann::json expected = nlohmann::json::parse(line);
        line.clear();
        const std::string file = expected["file"];

        HtmlTestPage page;
        page.address = "file://" + file;
        CHtmlCompiler::ParseFile(page, fs::path(file).wstring(), {}, 0);

        std::vector<std::string> ours = page.LinkTexts();
        std::vector<std::string> theirs = expected["links"].get<std::vector<std::string>>();
        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
        Difference difference{
            file, {}, {}, Squeeze(page.title), Squeeze(expected["title"].get<std::string>())};
        std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(),
                            std::back_inserter(difference.oursOnly));
        std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(),
                            std::back_inserter(difference.theirsOnly));
        if (!difference.oursOnly.empty() || !difference.theirsOnly.empty() ||
            difference.ourTitle != difference.theirTitle)
            differences.push_back(difference);
        *links += ours.size();
        ++*compared;
    }
    return differences;
}

// The HTML files under the folder and its subfolders, leaving out folders
// whose names begin with "_" (sources and static files of generated docs).
std::vector<std::string> HtmlFilesUnder(const fs::path& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (auto entry = fs::recursive_directory_iterator(folder, error);
         entry != fs::recursive_directory_iterator(); entry.increment(error))
    {
        if (entry->is_directory() && entry->path().filename().string().rfind('_', 0) == 0)
            entry.disable_recursion_pending();
        else if (entry->path().extension() == ".html")
            files.push_back(entry->path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every page of a real site agrees with html5lib, or the site is not there.
void ExpectAgreementOn(const fs::path& folder, const char* package)
{
    if (!fs::is_directory(folder))
        GTEST_SKIP() << package << " is not installed";
    if (!HaveHtml5lib())
        GTEST_SKIP() << "python3-html5lib is not installed";
    const std::vector<std::string> files = HtmlFilesUnder(folder);
    size_t compared = 0;
    size_t links = 0;
    for (const Difference& difference : Compare(files, &compared, &links))
        ADD_FAILURE() << difference.file << ": " << ::testing::PrintToString(difference.oursOnly)
                      << " only here, " << ::testing::PrintToString(difference.theirsOnly)
                      << " only in html5lib; title \"" << difference.ourTitle << "\" against \""
                      << difference.theirTitle << "\"";
    EXPECT_EQ(compared, files.size());
    EXPECT_GT(links, files.size() * 5);
}

TEST(HtmlHtml5lib, LinksAndTitlesOfThePostgresqlDocsAgree)
{
    ExpectAgreementOn(kPostgresDocs, "postgresql-doc-15");
}

// A second site, written by another generator: its pages carry canonical
// links (to themselves), script and style elements and HTML5 markup.
TEST(HtmlHtml5lib, LinksAndTitlesOfThePythonDocsAgree)
{
    ExpectAgreementOn("/usr/share/doc/python3.11/html", "python3.11-doc");
}

TEST(HtmlHtml5lib, TheIntendedDifferencesAndNoOthers)
{
    if (!HaveHtml5lib())
        GTEST_SKIP() << "python3-html5lib is not installed";
    const std::string fixture =
        std::string(QUORV_TEST_SOURCE_DIR) + "/FrontEnds/data/html5lib-differences.html";
    size_t compared = 0;
    size_t links = 0;
    const std::vector<Difference> differences = Compare({fixture}, &compared, &links);
    ASSERT_EQ(compared, 1u);
    ASSERT_EQ(differences.size(), 1u);
    const Difference& difference = differences[0];
    EXPECT_EQ(difference.oursOnly,
              (std::vector<std::string>{"1 in-textarea.html", "1 two.html", "1 x&rarr;y.html"}));
    EXPECT_EQ(difference.theirsOnly, std::vector<std::string>{"1 x\u2192y.html"});
    EXPECT_EQ(difference.ourTitle, "Caf\u00e9 &hellip; bold");
    EXPECT_EQ(difference.theirTitle, "Caf\u00e9 \u2026 <b>bold</b>");
}

} // namespace
