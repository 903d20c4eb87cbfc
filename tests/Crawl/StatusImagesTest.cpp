// The web's status images and MIME-type icons, and the PNG copies a crawl
// writes into the working thumbnails folder.
#include "Crawl/WebPersistenceTestSupport.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Text/TextConversion.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

namespace
{
namespace fs = std::filesystem;

// The file name of an image's resource, "-" for an empty image.
std::string FileOf(const CDrawBitmap& image)
{
    if (image.IsEmpty())
        return "-";
    // Comparing file names instead of full paths keeps the expectations free of the folder the
    // resources are loaded from.
    return fs::path(OsToUtf8(image.m_resourcePath)).filename().string();
}

// The names of the files in the folder.
std::set<std::string> FilesIn(const fs::path& folder)
{
    std::set<std::string> names;
    // Goes through one level and takes in subfolders and symbolic links too, so a leftover of
    // either kind shows up in the set.
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Compares the first eight bytes with the PNG signature. A file shorter than that puts the stream
// into a failed state and gives false, as does one that cannot be opened.
bool IsPngFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    char magic[8] = {};
    file.read(magic, sizeof magic);
    return file && std::string(magic, 8) == "\x89PNG\r\n\x1a\n";
}

// The full list a crawl writes: errIcon0 to errIcon10 and eleven MIME types with the slash turned
// into an underscore, 22 files in all. Tests compare whole sets, so a surplus file fails them just
// as a missing one does.
std::set<std::string> ExpectedImageFiles()
{
    std::set<std::string> names;
    for (int n = 0; n <= 10; ++n)
        names.insert("errIcon" + std::to_string(n) + ".png");
    for (const char* type :
         {"application_pdf", "application_msword",
          "application_vnd.openxmlformats-officedocument.wordprocessingml.document",
          "application_vnd.openxmlformats-officedocument.wordprocessingml.template",
          "application_vnd.ms-excel", "application_vnd.openxmlformats-officedocument.spreadsheetml.sheet",
          "application_vnd.openxmlformats-officedocument.spreadsheetml.template",
          "application_vnd.ms-powerpoint",
          "application_vnd.openxmlformats-officedocument.presentationml.template",
          "application_vnd.openxmlformats-officedocument.presentationml.slideshow",
          "application_vnd.openxmlformats-officedocument.presentationml.presentation"})
        names.insert(std::string(type) + ".png");
    return names;
}

// Loads the images into the global web before each test. The test home is a member and therefore
// exists before SetUp runs.
class StatusImagesTest : public ::testing::Test
{
protected:
    void SetUp() override { g_theWeb.LoadStatusImages(); }
    TestHome m_home;
};

TEST_F(StatusImagesTest, EveryImageIsLoadedWithItsVectorTwin)
{
    for (const CDrawBitmap& image : g_theWeb.GetStatusImages())
    {
        EXPECT_FALSE(image.IsEmpty()) << FileOf(image);
        EXPECT_FALSE(image.m_svgPath.empty()) << FileOf(image);
    }
    // One icon for each of the eleven MIME names in ExpectedImageFiles.
    EXPECT_EQ(g_theWeb.GetMimeIcons().size(), 11u);
    for (const auto& [type, icon] : g_theWeb.GetMimeIcons())
        EXPECT_FALSE(icon.IsEmpty()) << type;
}

TEST_F(StatusImagesTest, ImageClassesPickTheirImages)
{
    // Classes 0, 1 and 5 share one image, and 2, 4 and 10 another. The values -1 and 11 lie just
    // outside the range 0 to 10 and get the general HTTP error image instead of reading past the
    // end.
    const std::vector<std::pair<int, std::string>> cases = {
        {9, "errUnvisited.png"},  {6, "errNotFound.png"},     {7, "errTimeout.png"},
        {3, "errParseError.png"}, {8, "errUnauthorized.png"}, {0, "errMemError.png"},
        {1, "errMemError.png"},   {5, "errMemError.png"},     {2, "errHttpError.png"},
        {4, "errHttpError.png"},  {10, "errHttpError.png"},   {-1, "errHttpError.png"},
        {11, "errHttpError.png"},
    };
    for (const auto& [imageClass, file] : cases)
        EXPECT_EQ(FileOf(g_theWeb.GetStatusImage(imageClass)), file) << imageClass;

    // Here the status is first turned into an image class: 404 ends at the same file as class 6
    // above. Statuses 200 and 799 end at the image of classes 0, 1 and 5.
    const std::vector<std::pair<int32_t, std::string>> statuses = {
        {404, "errNotFound.png"},
        {401, "errUnauthorized.png"},
        {kStatusTimedOut, "errTimeout.png"},
        {kStatusUnvisited, "errUnvisited.png"},
        {kStatusHtmlError, "errParseError.png"},
        {500, "errHttpError.png"},
        {200, "errMemError.png"},
        {799, "errMemError.png"},
    };
    for (const auto& [status, file] : statuses)
        EXPECT_EQ(FileOf(g_theWeb.GetStatusImageForStatus(status)), file) << status;
}

// A known type has to occur inside the text given, not the other way round. So
// "application/vnd.ms-excel.sheet.macroEnabled.12" matches through its beginning, while
// "application/" alone matches nothing. Null and empty texts give the empty image.
TEST_F(StatusImagesTest, MimeIconsMatchAnywhereIgnoringCase)
{
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"application/pdf", "iconPDF.png"},
        {"application/pdf; charset=binary", "iconPDF.png"},
        {"APPLICATION/MSWORD", "iconDOC.png"},
        {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "iconDOC.png"},
        {"application/vnd.ms-excel.sheet.macroEnabled.12", "iconXLS.png"},
        {"application/vnd.openxmlformats-officedocument.presentationml.slideshow", "iconPPT.png"},
        {"text/html", "-"},
        {"application/", "-"},
        {"", "-"},
        {nullptr, "-"},
    };
    for (const auto& [type, file] : cases)
        EXPECT_EQ(FileOf(g_theWeb.GetMimeIcon(type)), file) << (type ? type : "(none)");
}

// Loading into any other web object does nothing, and its getters still answer with an empty
// image. Class 6 has an image on the global web, so the empty result comes from the object asked.
TEST_F(StatusImagesTest, OnlyTheGlobalWebHoldsImages)
{
    CWeb other;
    other.LoadStatusImages();
    EXPECT_TRUE(other.GetStatusImage(6).IsEmpty());
    EXPECT_TRUE(other.GetMimeIcons().empty());
    EXPECT_TRUE(other.GetMimeIcon("application/pdf").IsEmpty());
}

TEST_F(StatusImagesTest, ImageFilesAreWrittenAsPng)
{
    const fs::path folder = m_home.Root() / "images";
    fs::create_directories(folder);
    // The folder is passed with its trailing slash.
    SaveImageFiles(folder.wstring() + L"/");
    EXPECT_EQ(FilesIn(folder), ExpectedImageFiles());
    for (const std::string& name : FilesIn(folder))
        EXPECT_TRUE(IsPngFile(folder / name)) << name;

    // A folder that cannot be written to, or none, is passed over.
    EXPECT_NO_THROW(SaveImageFiles((m_home.Root() / "missing").wstring() + L"/"));
    // The missing folder is not created on the way.
    EXPECT_FALSE(fs::exists(m_home.Root() / "missing"));
    EXPECT_NO_THROW(SaveImageFiles(OsString()));
}

// Uses a real crawl, because the test below calls neither the loading nor the saving of images
// itself.
class StatusImagesCrawl : public LoopbackCrawl
{
};

TEST_F(StatusImagesCrawl, EveryCrawlStartWritesTheImageFiles)
{
    // What an earlier crawl left in the working folder goes; a file the
    // folder only links to stays.
    const fs::path outside = m_home.Root() / "outside.png";
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // the crawl starts.
    std::ofstream(outside) << "kept";
    std::ofstream(m_thumbnails / "p0x1234.png") << "old thumbnail";
    // A folder with a file in it can only go if the clearing works recursively.
    fs::create_directories(m_thumbnails / "sub");
    std::ofstream(m_thumbnails / "sub" / "x.png") << "old";
    // The link has to be removed as a link. Following it would delete or overwrite the file
    // outside the working folder.
    fs::create_symlink(outside, m_thumbnails / "link.png");

    Crawl("/a.html");
    // The exact set shows that the old thumbnail, the subfolder and the link are all gone.
    EXPECT_EQ(FilesIn(m_thumbnails), ExpectedImageFiles());
    EXPECT_TRUE(fs::exists(outside));
}
} // namespace
