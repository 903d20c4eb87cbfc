// Site-map documents after a crawl of the fixture site: the crawl ends with
// its map; a document saves with its map folder, opens as the current map
// and saves again alike; a damaged document gives a read error; a save
// killed halfway leaves the previous document readable.
#include "../Crawl/WebPersistenceTestSupport.h"
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Foundation/Error.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Text/TextConversion.h"
#include "Maps/MapJobs.h"
#include "Maps/SiteMap.h"
#include "Platform/AppHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// A file that can't be opened reads as empty, so comparing two missing files would report them
// alike. Check that one exists first.
std::string FileBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Where two files first differ; -1 when they are alike.
long FirstDifference(const fs::path& a, const fs::path& b)
{
    const std::string x = FileBytes(a);
    const std::string y = FileBytes(b);
    const auto [i, j] = std::mismatch(x.begin(), x.end(), y.begin(), y.end());
    // The mismatch stops at the end of the shorter file, so both ends must be reached for -1. For
    // "abc" and "abcd" the result is 3, the length of the shorter one.
    return i == x.end() && j == y.end() ? -1 : static_cast<long>(i - x.begin());
}

class MapDocumentTest : public LoopbackCrawl
{
protected:
    void SetUp() override
    {
        LoopbackCrawl::SetUp();
        m_savedExtension = g_thePrefs.m_documentExtension;
        g_thePrefs.m_documentExtension = L".site";
    }

    void TearDown() override
    {
        // Drops the current map while the crawl it belongs to still exists, since a map refers to
        // pages of that crawl.
        CSiteMap::SetCurrentMap(nullptr);
        g_thePrefs.m_documentExtension = m_savedExtension;
        LoopbackCrawl::TearDown();
    }

    // A drawn map of the crawl, created.
    static std::unique_ptr<CSiteMap> DrawnMap()
    {
        // The caller owns the result, and it does not become the current map. Style 2 gives the
        // map whose class tag reads "IsoM" after reopening.
        std::unique_ptr<CSiteMap> map = CSiteMap::NewMap(CMapStyle::NewStyle(2, nullptr));
        map->Create();
        return map;
    }

    // Here m_home is the test's folder, not a page.
    fs::path Path(const std::string& name) const { return m_home.Root() / name; }

    OsString m_savedExtension;
};

TEST_F(MapDocumentTest, ACrawlEndsWithItsSiteMapAsTheCurrentMap)
{
    Crawl("/");
    CSiteMap* map = CSiteMap::GetCurrentMap();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(g_theWeb.GetStartSite(), nullptr);
    EXPECT_EQ(map->GetRootPage(), g_theWeb.GetStartSite()->GetHomePage());
    ASSERT_NE(map->GetStyle(), nullptr);

    // A rescan keeps the current map's style.
    map->GetStyle()->titleStyle.m_value = 4;
    // From here on the old map's pointer serves as an address to compare with and is not followed,
    // as the rescan puts another map in its place.
    Crawl("/", CrawlCommand::Rescan);
    ASSERT_NE(CSiteMap::GetCurrentMap(), nullptr);
    EXPECT_NE(CSiteMap::GetCurrentMap(), map) << "a new map for the rescan";
    EXPECT_EQ(CSiteMap::GetCurrentMap()->GetStyle()->titleStyle.m_value, 4);
}

TEST_F(MapDocumentTest, ADocumentSavesOpensAsTheCurrentMapAndSavesAgainAlike)
{
    Crawl("/");
    // Counted now because the web is cleared before the document is opened.
    const size_t pages = g_theWeb.GetStartSite()->GetPages().size();
    std::unique_ptr<CSiteMap> map = DrawnMap();
    // A changed title format draws the map again, as the map window does;
    // the page setup takes the drawing's size, as a temporary save has it.
    map->GetStyle()->titleStyle.m_value = 3;
    map->GetPageSetup()->ResetDrawingSize();
    map->Redraw();
    // The document keeps "#" and "%" in its name, but its map folder gets an underscore for each:
    // "first#1%" becomes "first_1_".
    const fs::path first = Path("maps/first#1%.site");
    fs::create_directories(first.parent_path());
    const OsString firstPath = first.wstring();
    SaveMapOnThread(map.get(), firstPath);

    const fs::path folder = Path("maps/first_1_");
    EXPECT_TRUE(fs::is_regular_file(first));
    EXPECT_TRUE(fs::is_regular_file(folder / "map.htm"));
    EXPECT_TRUE(fs::is_regular_file(folder / "map.svg"));
    EXPECT_TRUE(fs::is_directory(folder / "thumbnails"));
    // Saving also moves the map to its new place: the document, page and thumbnail paths now point
    // there, the last with a closing slash.
    EXPECT_EQ(map->GetDocumentPath(), firstPath);
    EXPECT_EQ(map->GetHtmlPath(), (folder / "map.htm").wstring());
    EXPECT_EQ(map->GetThumbnailFolder(), (folder / "thumbnails").wstring() + L"/");
    // The map goes before the web is cleared, so that it does not outlive the pages it shows.
    map.reset();

    // With the web emptied, the page count and root page checked below can come only from the
    // document.
    g_theWeb.Clear();
    CSiteMap* opened = OpenMapOnThread(firstPath);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(CSiteMap::GetCurrentMap(), opened);
    EXPECT_EQ(opened->GetClassTag(), MakeClassTag("IsoM"));
    EXPECT_EQ(opened->GetStyle()->titleStyle.m_value, 3);
    EXPECT_EQ(g_theWeb.GetStartSite()->GetPages().size(), pages);
    EXPECT_EQ(opened->GetRootPage(), g_theWeb.GetStartSite()->GetHomePage());
    EXPECT_EQ(opened->GetHtmlPath(), (folder / "map.htm").wstring());

    const fs::path second = Path("maps/second.site");
    SaveMapOnThread(opened, second.wstring());
    // Byte for byte equality also means that nothing in the document or its page may depend on the
    // document's own name, which differs between the two saves.
    EXPECT_EQ(FirstDifference(second, first), -1);
    EXPECT_EQ(FirstDifference(Path("maps/second/map.htm"), folder / "map.htm"), -1);
}

TEST_F(MapDocumentTest, SavingAndOpeningEndTheirProgressRanges)
{
    Crawl("/");
    std::unique_ptr<CSiteMap> map = DrawnMap();
    const OsString path = Path("progress.site").wstring();
    int64_t low = 0;
    int64_t high = 0;

    // The document alone: its archive fills the range 0 to 30.
    AppResetProgress();
    // The qualified call bypasses the override of the drawn map, so just the base class's part of
    // the save runs and its range stays in place to be checked.
    map->CSiteMap::Save(&path, MapSave::Archive, 0);
    AppGetProgressRange(&low, &high);
    EXPECT_EQ(high, 30);
    EXPECT_EQ(AppGetProgress(), high);

    // A whole save ends at 100, its sub-maps and drawing included.
    AppResetProgress();
    SaveMapOnThread(map.get(), path);
    EXPECT_EQ(AppGetProgress(), 100);
    map.reset();

    // Opening reads in its first range, finds the thumbnails and draws in
    // the next one, and ends at that range's end.
    AppResetProgress();
    ASSERT_NE(OpenMapOnThread(path), nullptr);
    AppGetProgressRange(&low, &high);
    // A low end above 0 shows that the first range was left for a later one; a high end below 100
    // shows that opening does not claim the whole scale.
    EXPECT_GT(low, 0);
    EXPECT_LT(high, 100);
    EXPECT_EQ(AppGetProgress(), high);
    // Progress is global state, so it is cleared for whichever test runs next.
    AppResetProgress();
}

TEST_F(MapDocumentTest, OpeningADocumentWithoutThumbnailsWritesEachPagesPicture)
{
    Crawl("/");
    std::unique_ptr<CSiteMap> map = DrawnMap();
    const fs::path document = Path("pictures.site");
    SaveMapOnThread(map.get(), document.wstring());
    map.reset();
    const fs::path thumbnails = Path("pictures") / "thumbnails";
    // Without the folder there is nothing to find on opening, so the pictures have to be made
    // anew.
    fs::remove_all(thumbnails);

    g_theWeb.Clear();
    ASSERT_NE(OpenMapOnThread(document.wstring()), nullptr);
    ASSERT_TRUE(fs::is_directory(thumbnails));
    size_t pages = 0;
    for (const CPage* page : g_theWeb.GetStartSite()->GetPages())
    {
        ++pages;
        const fs::path file = thumbnails / page->GetThumbnailFileName(false);
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
        // The first four bytes of the PNG signature, which tell a real picture from an empty or
        // placeholder file.
        EXPECT_EQ(FileBytes(file).substr(0, 4), "\x89PNG") << file;
        // The picture now lies in the map folder, so the page must not look for it in the work
        // folder.
        EXPECT_FALSE(page->TestFlag(PageFlag::ThumbnailInWorkFolder));
    }
    // Keeps the loop from passing without having checked anything but a single page.
    EXPECT_GT(pages, 1u);

    // Opened again, unsaved or saved in between, the pictures are found
    // where they were written (a failed page's reference is its status
    // image instead).
    const auto expectFound = [&document](bool saveFirst)
    {
        // Reopens the same document, after saving the current map over it if asked. The save has
        // to come before the clearing, while the map's pages still exist.
        SCOPED_TRACE(saveFirst ? "saved" : "not saved");
        if (saveFirst)
            SaveMapOnThread(CSiteMap::GetCurrentMap(), document.wstring());
        g_theWeb.Clear();
        ASSERT_NE(OpenMapOnThread(document.wstring()), nullptr);
        size_t found = 0;
        // Pages shown by a MIME type icon, user pages and pages without a success status are left
        // out, as they need not have a picture file of their own.
        for (const CPage* page : g_theWeb.GetStartSite()->GetPages())
            if (g_theWeb.GetMimeIconType(page->GetEffectiveMimeType().c_str()).empty() &&
                page->m_link->m_type != CLink::typeUserPage && IsSuccessStatus(page->GetStatus()))
            {
                EXPECT_EQ(page->m_thumbnail, kThumbnailInFile) << page->Url();
                EXPECT_TRUE(page->TestFlag(PageFlag::ThumbnailTaken)) << page->Url();
                ++found;
            }
        // Guards against the filter leaving out every page, which would make the checks above pass
        // unseen.
        EXPECT_GT(found, 0u);
    };
    expectFound(false);
    // This round saves the map that the round before opened, so it also shows that references
    // found on opening survive a save.
    expectFound(true);
}

TEST_F(MapDocumentTest, ADamagedDocumentGivesAReadErrorAndKeepsTheCurrentMap)
{
    Crawl("/");
    CSiteMap* current = CSiteMap::GetCurrentMap();
    const fs::path good = Path("good.site");
    // A second map writes the good document, so the current map is left alone and its address can
    // be compared later.
    std::unique_ptr<CSiteMap> map = DrawnMap();
    const OsString goodPath = good.wstring();
    map->Save(&goodPath, MapSave::Archive, 0);
    const std::string bytes = FileBytes(good);
    ASSERT_GT(bytes.size(), 200u);

    // Four kinds of damage. The last keeps the first and last 120 bytes and the full length: a
    // document of 1000 bytes has 760 bytes of 0xff between them, so the fault shows up well into
    // reading.
    const std::vector<std::pair<std::string, std::string>> damaged = {
        {"empty", ""},
        {"truncated", bytes.substr(0, bytes.size() / 2)},
        {"not an archive", std::string(400, 'x')},
        {"scrambled middle",
         bytes.substr(0, 120) + std::string(bytes.size() - 240, '\xff') + bytes.substr(bytes.size() - 120)},
    };
    for (const auto& [name, content] : damaged)
    {
        const fs::path path = Path("damaged.site");
        // One path serves all cases, each replacing the content before it. The unnamed stream
        // closes at the end of the statement, so the bytes are on disk when Open reads them.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        try
        {
            CSiteMap::Open(path.wstring());
            ADD_FAILURE() << name << " opened";
        }
        catch (CReadError* error)
        {
            EXPECT_NE(error->GetCode(), 0) << name;
            CError::Release(error);
        }
        catch (CError* error)
        {
            // Another kind of error fails the test but still has to be released, and the loop goes
            // on to the next case.
            ADD_FAILURE() << name << " gave error " << std::hex << error->GetCode();
            CError::Release(error);
        }
        // A failed opening must not have replaced the current map, whatever stage the reading had
        // reached.
        EXPECT_EQ(CSiteMap::GetCurrentMap(), current) << name;
    }
}

TEST_F(MapDocumentTest, ATemporarySaveWhoseArchiveFailsStillWritesItsPage)
{
    Crawl("/");
    std::unique_ptr<CSiteMap> map = DrawnMap();
    // A folder where the document should be: the archive cannot replace it.
    const fs::path blocked = Path("blocked.site");
    fs::create_directories(blocked);
    const OsString path = blocked.wstring();
    // A temporary save puts up with the failed archive, so the page can still be shown. Its map
    // folder is "blocked", apart from the folder "blocked.site" that is in the way.
    EXPECT_NO_THROW(map->Save(&path, MapSave::TemporaryFull, 0));
    EXPECT_TRUE(fs::is_regular_file(Path("blocked/map.htm")));
    EXPECT_TRUE(fs::is_directory(blocked)) << "left as it was";

    try
    {
        // The same obstacle is an error for a document save, because there the archive is what the
        // user asked to keep.
        map->Save(&path, MapSave::Document, 0);
        ADD_FAILURE() << "a document save that cannot write its archive throws";
    }
    catch (CWriteError* error)
    {
        CError::Release(error);
    }
}

TEST_F(MapDocumentTest, ATemporarySaveGoesToTheTemporaryFolderAndPreviewsKeepTheHtmlPath)
{
    Crawl("/");
    std::unique_ptr<CSiteMap> map = DrawnMap();
    map->SaveTemp(0, false);
    const OsString document = map->GetDocumentPath();
    EXPECT_EQ(document.rfind(g_thePrefs.m_tmpDir + L"Quorvane/Map", 0), 0u) << OsToUtf8(document);
    EXPECT_TRUE(fs::is_regular_file(fs::path(OsToUtf8(document))));
    EXPECT_TRUE(fs::is_regular_file(fs::path(OsToUtf8(map->GetHtmlPath()))));

    const OsString html = map->GetHtmlPath();
    // A preview writes its page to a fixed name in the temporary folder and returns that path,
    // leaving the map's own page path as the temporary save set it.
    const OsString preview = map->SavePreview();
    EXPECT_EQ(map->GetHtmlPath(), html);
    EXPECT_EQ(preview, g_thePrefs.m_tmpDir + L"Quorvane/TmpPreview.htm");
    EXPECT_TRUE(fs::is_regular_file(fs::path(OsToUtf8(preview))));
}

TEST_F(MapDocumentTest, ASaveKilledHalfwayLeavesThePreviousDocumentReadable)
{
    Crawl("/");
    std::unique_ptr<CSiteMap> map = DrawnMap();
    const fs::path document = Path("kept.site");
    const OsString path = document.wstring();
    map->Save(&path, MapSave::Archive, 0);
    const std::string good = FileBytes(document);
    // A forked child has just the thread that called fork, so the server is stopped first instead
    // of being carried over half alive.
    m_server.Stop();

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Saves over and over, saying when each save starts, until killed.
        close(ready[0]);
        for (;;)
        {
            // One byte goes out before each save. The child leaves through _exit, which skips the
            // exit handlers and the test framework's own ending that belong to the parent.
            if (write(ready[1], "s", 1) != 1)
                _exit(1);
            try
            {
                map->Save(&path, MapSave::Archive, 0);
            }
            catch (...)
            {
                _exit(2);
            }
        }
    }
    // With the parent's copy of the write end closed, a child that dies early ends the pipe and
    // the read below returns 0 instead of waiting forever.
    close(ready[1]);
    // Killed while some later save is under way.
    char started = 0;
    // The third byte is sent after two saves have finished, so the kill comes during or after the
    // start of the third.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(read(ready[0], &started, 1), 1);
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is gone, so nothing is still writing when the document is read.
    waitpid(child, &status, 0);
    close(ready[0]);
    // Ended by the signal, and not by its own exit codes 1 for a failed write to the pipe or 2 for
    // a save that threw.
    EXPECT_TRUE(WIFSIGNALED(status));

    // The child saves an unchanged map, so an old and a complete new document have the same bytes
    // and a partial one would differ. Comparing inside EXPECT_TRUE keeps the binary content out of
    // a failure message.
    EXPECT_TRUE(FileBytes(document) == good) << "the document is either the old one or a complete new one";
    // Emptied so that the start site found below must have been read from the document.
    g_theWeb.Clear();
    CSiteMap* const opened = CSiteMap::Open(path);
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(g_theWeb.GetStartSite(), nullptr);
}
} // namespace
