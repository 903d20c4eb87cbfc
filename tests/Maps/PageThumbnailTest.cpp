// A page's thumbnail files: the name chosen for its picture (MIME icon,
// status image, its own thumbnail), the references a map makes of it, and
// finding the files of an opened map's folder.
#include "../Crawl/CrawlTestSupport.h"
#include "../Support/TestHome.h"
#include "Crawl/Page.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Text/TextConversion.h"
#include "Maps/SiteMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
class PageThumbnailTest : public CrawlFixture
{
protected:
    void SetUp() override
    {
        CrawlFixture::SetUp();
        g_theWeb.LoadStatusImages();
        m_page = MakeSite("http://example.test/");
        m_page->m_id = 7;
        m_folder = m_home.Root() / "thumbnails";
        fs::create_directories(m_folder);
        m_map = CSiteMap::NewMap(CMapStyle::NewStyle(2, nullptr));
        m_map->SetThumbnailFolder(m_folder.wstring() + L"/");
    }

    void TearDown() override
    {
        m_map.reset();
        CrawlFixture::TearDown();
    }

    void Describe(const char* mime, int32_t status, bool taken)
    {
        m_page->m_headers.m_mimeType = mime;
        m_page->SetStatus(status);
        m_page->SetFlags(PageFlag::ThumbnailTaken, taken);
        m_page->SetFlags(PageFlag::ThumbnailInWorkFolder, false);
        m_page->m_thumbnail = 0;
    }

    void WriteFile(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(m_folder / name, std::ios::binary) << bytes;
    }

    TestHome m_home;
    fs::path m_folder;
    CPage* m_page = nullptr;
    std::unique_ptr<CSiteMap> m_map;
};

TEST_F(PageThumbnailTest, NamesFollowThePictureShown)
{
    struct Case
    {
        const char* mime;
        int32_t status;
        bool taken;
        bool statusIcons;
        std::string name;
    };
    const std::string notFound = GetStatusIconName(404) + ".png";
    const Case cases[] = {
        {"application/pdf", 404, true, true, "application_pdf.png"},
        {"Application/PDF; charset=x", 200, false, false, "application_pdf.png"},
        // A type only containing a registered one is named by that one: no
        // text of the server reaches the name.
        {"x/../../application/msword/..", 200, false, false, "application_msword.png"},
        {"text/html", 404, true, true, notFound},
        {"text/html", 404, true, false, "7.png"},
        {"text/html", 0, false, true, GetStatusIconName(0) + ".png"},
        {"text/html", 200, true, true, "7.png"},
        {"text/html", 200, false, true, "7.gif"},
        {"", kStatusUserPage, false, true, "7.gif"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.mime) + " " + std::to_string(test.status));
        Describe(test.mime, test.status, test.taken);
        EXPECT_EQ(m_page->GetThumbnailFileName(test.statusIcons), test.name);
    }
    // The crawl names the file it captures into once the page is marked.
    Describe("text/html", 200, true);
    EXPECT_EQ(m_page->GetWorkThumbnailPath(L"/work/"), L"/work/7.png");
}

TEST_F(PageThumbnailTest, MapReferencesUseTheStylesStatusImages)
{
    Describe("text/html", 404, true);
    m_map->GetStyle()->showErrors.m_value = 1;
    EXPECT_EQ(m_map->GetThumbnailPath(m_page, MapSave::Document),
              "thumbnails/" + GetStatusIconName(404) + ".png");
    m_map->GetStyle()->showErrors.m_value = 0;
    EXPECT_EQ(m_map->GetThumbnailPath(m_page, MapSave::Document), "thumbnails/7.png");
    EXPECT_EQ(m_map->GetThumbnailPath(m_page, MapSave::Temporary), OsToUtf8(m_folder.wstring()) + "/7.png");
}

TEST_F(PageThumbnailTest, AnOpenedMapsFilesAreFoundWhereTheyExist)
{
    struct Case
    {
        const char* label;
        const char* mime;
        const char* file; // written into the folder first, when not null
        std::string bytes;
        CrawlScope scope;
        int linkType;
        bool found;
        bool taken = true; // the page's thumbnail-taken mark before the look
    };
    const Case cases[] = {
        {"a thumbnail file", "text/html", "7.png", "png", CrawlScope::StartSite, CLink::typeLink, true},
        {"no file", "text/html", nullptr, "", CrawlScope::StartSite, CLink::typeLink, false},
        {"an empty file", "text/html", "7.png", "", CrawlScope::StartSite, CLink::typeLink, false},
        {"another page's file", "text/html", "8.png", "png", CrawlScope::StartSite, CLink::typeLink, false},
        {"a MIME icon", "application/pdf", "application_pdf.png", "png", CrawlScope::StartSite,
         CLink::typeLink, false},
        {"all sites", "text/html", "7.png", "png", CrawlScope::AllSites, CLink::typeLink, false},
        {"a user page", "text/html", "7.png", "png", CrawlScope::StartSite, CLink::typeUserPage, false},
        // A picture written when a document opened, found by a document
        // that does not yet know it was taken.
        {"a written picture", "text/html", "7.png", "png", CrawlScope::StartSite, CLink::typeLink, true,
         false},
        {"a picture never taken", "text/html", "7.gif", "gif", CrawlScope::StartSite, CLink::typeLink, true,
         false},
        {"neither", "text/html", "8.png", "png", CrawlScope::StartSite, CLink::typeLink, false, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.label);
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        if (test.file)
            WriteFile(test.file, test.bytes);
        Describe(test.mime, 200, test.taken);
        g_theWeb.m_scope = test.scope;
        const uint8_t savedType = m_page->m_link->m_type;
        m_page->m_link->m_type = static_cast<uint8_t>(test.linkType);
        m_page->FindThumbnailFile(*m_map);
        m_page->m_link->m_type = savedType;
        g_theWeb.m_scope = CrawlScope::StartSite;
        EXPECT_EQ(m_page->m_thumbnail, test.found ? kThumbnailInFile : 0);
        if (!test.taken)
            EXPECT_EQ(m_page->TestFlag(PageFlag::ThumbnailTaken),
                      test.found && test.file == std::string("7.png"));
    }
    EXPECT_FALSE(m_page->HasThumbnailFile(nullptr));
}

TEST_F(PageThumbnailTest, SavedPicturesArePngFilesNamedByNumber)
{
    Describe("text/html", 404, false);
    m_page->SaveThumbnail(m_folder.wstring() + L"/");
    EXPECT_TRUE(m_page->TestFlag(PageFlag::ThumbnailTaken));
    std::ifstream file(m_folder / "7.png", std::ios::binary);
    std::string signature(8, '\0');
    file.read(signature.data(), 8);
    EXPECT_EQ(signature, "\x89PNG\r\n\x1A\n");

    // A folder that cannot be written is logged, not thrown.
    Describe("text/html", 200, false);
    EXPECT_NO_THROW(m_page->SaveThumbnail((m_home.Root() / "missing" / "").wstring()));
}
} // namespace
