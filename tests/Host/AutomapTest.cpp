// The unattended rescan of a saved report, run in this process.
#include "Crawl/Site.h"
#include "Foundation/Text/TextConversion.h"
#include "ScanTestSupport.h"

#include <filesystem>
#include <fstream>

namespace
{

// Adds a saved report to the scan fixture, so that each test can start AppAutomap with nothing but
// a file.
class AutomapTest : public ScanFixture
{
protected:
    // Scans the fixture site and saves its report; the process is then as
    // it is at launch: nothing loaded, idle.
    OsString SaveReport()
    {
        Scan("/index.html");
        const OsString path = Utf8ToOs((m_home.Root() / "report.site").string());
        SaveMapOnThread(CSiteMap::GetCurrentMap(), path);
        CSiteMap::SetCurrentMap(nullptr);
        g_theWeb.Clear();
        // Empties the server's list of requests, so a test sees only those of the rescan.
        TakeRequests();
        CrawlerHostState.store(kHostIdle);
        return path;
    }
};

// Replaces the file's content with exactly these bytes. The stream is a temporary, so the file is
// closed when the statement ends; an empty text leaves a file of length 0.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

// Follows one report through the whole unattended run, then opens the saved file again to prove
// that it holds the site.
TEST_F(AutomapTest, RescansTheReportAndSavesItInPlace)
{
    const OsString path = SaveReport();
    const auto before = std::filesystem::last_write_time(OsToUtf8(path));
    // Starts with a text so that the check below proves a successful run empties it.
    utfstring problem = "unset";
    EXPECT_TRUE(AppAutomap(path.c_str(), &problem));
    EXPECT_TRUE(problem.empty()) << problem;
    EXPECT_EQ(CrawlerHostState.load(), kHostTerminating);
    // The pages of the report were asked for again (its site's robots.txt
    // is already known).
    std::vector<std::string> expected = kFixtureSite;
    // The list must contain robots.txt, as erasing the end iterator is undefined.
    expected.erase(std::find(expected.begin(), expected.end(), "/robots.txt"));
    EXPECT_EQ(TakeRequests(), expected);
    // Equal times are accepted, because a quick run can fall within one step of the file system's
    // clock.
    EXPECT_GE(std::filesystem::last_write_time(OsToUtf8(path)), before);
    // The saved report opens with the site's pages.
    CSiteMap::SetCurrentMap(nullptr);
    // The pages in memory are dropped first, so the count below can come only from the file.
    g_theWeb.Clear();
    ASSERT_NE(OpenMapOnThread(path), nullptr);
    ASSERT_NE(g_theWeb.GetStartSite(), nullptr);
    EXPECT_EQ(g_theWeb.GetStartSite()->GetPageCount(), 13);
    // The report's pages lie in a folder beside the file, named like it without the ending:
    // "report" for "report.site".
    EXPECT_TRUE(std::filesystem::is_regular_file(m_home.Root() / "report" / "map.htm"));
}

// Tries a missing file, one with foreign text and an empty one. Each must fail with a message,
// make no request and leave the disk as it was.
TEST_F(AutomapTest, AReportThatCannotBeReadIsNeitherScannedNorSaved)
{
    const auto damaged = m_home.Root() / "damaged.site";
    const auto empty = m_home.Root() / "empty.site";
    WriteBytes(damaged, "This is no report at all, only text.");
    WriteBytes(empty, "");
    for (const std::filesystem::path& path : {m_home.Root() / "missing.site", damaged, empty})
    {
        SCOPED_TRACE(path.string());
        const bool existed = std::filesystem::exists(path);
        const std::string bytes = existed ? ReadWholeFile(path) : std::string();
        // The round before left the state at terminating, so each one is put back to idle.
        CrawlerHostState.store(kHostIdle);
        g_theLog.Start(kLogError);
        utfstring problem;
        EXPECT_FALSE(AppAutomap(Utf8ToOs(path.string()).c_str(), &problem));
        g_theLog.Stop();
        EXPECT_EQ(CrawlerHostState.load(), kHostTerminating);
        EXPECT_NE(problem.find("Unable to open the file " + path.string()), std::string::npos) << problem;
        EXPECT_TRUE(LoggedError("AppAutomap: caught CError\n"));
        EXPECT_TRUE(TakeRequests().empty());
        // A missing report must not be created by the failed run.
        EXPECT_EQ(std::filesystem::exists(path), existed);
        if (existed)
        {
            EXPECT_EQ(ReadWholeFile(path), bytes);
        }
    }
}
