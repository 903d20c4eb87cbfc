// The main window's documents apart from the window: opening by extension,
// report packages, the unsaved-work prompt's texts, the two document
// references and the Save command's title, and saving a crawl's map as a
// report that opens again with the same map.
#include "Documents/MapDocuments.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Documents/DocumentRules.h"
#include "Foundation/Error.h"
#include "Host/ScanTestSupport.h"
#include "Support/TestHome.h"
#include "Text/StringConversionMethods.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using DocumentRules::OpenKind;

// Covers the life of a report document outside the window: deciding what opening a path does,
// wording the save prompt, tracking the temporary and the saved document, and writing and
// reopening a report. DocumentRules supplies the rules as plain functions, while MapDocuments
// holds the two document references and calls back when they change. The last group crawls the
// fixture site first, because saving needs a current map. Those tests work on the global current
// map and web, which the reopening test empties and fills again.
TEST(DocumentRulesTest, TheExtensionDecidesWhatOpeningALocationDoes)
{
    TestHome home;
    // A folder whose name ends in .csv, to show that the extension alone is not enough for an
    // import.
    fs::create_directories(home.Root() / "folder.csv");
    struct Case
    {
        std::string path;
        OpenKind kind;
    };
    // The extension is compared with its case, so .CSV and .SITE fall through to the web view like
    // any unknown one.
    const Case cases[] = {
        {"/a/Data.csv", OpenKind::ImportMapData},
        {"/a/Options.sset", OpenKind::LoadSettings},
        {"/a/Report.site", OpenKind::OpenDocument},
        {"/a/My Report.sited", OpenKind::OpenDocument},
        {"/a/Data.CSV", OpenKind::ShowInWebView},
        {"/a/Report.SITE", OpenKind::ShowInWebView},
        {"/a/page.htm", OpenKind::ShowInWebView},
        {"/a/page.pdf", OpenKind::ShowInWebView},
        {"/a/noextension", OpenKind::ShowInWebView},
        {(home.Root() / "folder.csv").string(), OpenKind::ShowInWebView},
    };
    for (const Case& test : cases)
        EXPECT_EQ(DocumentRules::KindOfLocation(test.path), test.kind) << test.path;
    // A .sited report is a folder whose document is the map.site inside it; a .site report is the
    // document itself.
    EXPECT_EQ(DocumentRules::DocumentPathOf("/a/Report.sited"), "/a/Report.sited/map.site");
    EXPECT_EQ(DocumentRules::DocumentPathOf("/a/Report.site"), "/a/Report.site");
}

TEST(DocumentRulesTest, ThePromptNamesTheSiteAndWhetherChangesOrANewMapAreUnsaved)
{
    const std::string address = "http://example.test/";
    // The first argument chooses between changes to a saved map and a map never saved. The last is
    // an introduction, put before the question with one space.
    const DocumentRules::SavePromptTexts fresh = DocumentRules::MakeSavePromptTexts(false, address, "");
    EXPECT_EQ(fresh.message, "Unsaved Map");
    EXPECT_EQ(fresh.informative, "Do you want to save the sitemap you built for http://example.test/?");
    const DocumentRules::SavePromptTexts changed = DocumentRules::MakeSavePromptTexts(true, address, "");
    EXPECT_EQ(changed.message, "Unsaved Changes");
    EXPECT_EQ(changed.informative,
              "Do you want to save the changes made to the sitemap you built for http://example.test/?");
    EXPECT_EQ(DocumentRules::MakeSavePromptTexts(false, address, "Before scheduling:").informative,
              "Before scheduling: Do you want to save the sitemap you built for http://example.test/?");

    // 20 characters of address and 33 letters make 53, the longest text left whole. One more is
    // cut to 50 and three dots, which is 53 again.
    const std::string fiftyThree = "http://example.test/" + std::string(33, 'a');
    ASSERT_EQ(fiftyThree.size(), 53u);
    EXPECT_EQ(DocumentRules::ShortenSiteText(fiftyThree), fiftyThree);
    const std::string fiftyFour = fiftyThree + "b";
    EXPECT_EQ(DocumentRules::ShortenSiteText(fiftyFour), fiftyFour.substr(0, 50) + "...");
    // A character across byte 50 is left out whole.
    const std::string accented =
        "http://example.test/" + std::string(29, 'a') + "\xc3\xa9" + std::string(10, 'x');
    // The address and the letters fill 49 bytes, so the two bytes of the accented letter lie on
    // both sides of the cut at 50. Keeping one of them would leave broken UTF-8.
    EXPECT_EQ(DocumentRules::ShortenSiteText(accented), accented.substr(0, 49) + "...");
}

TEST(MapDocumentsTest, TheSaveCommandSavesInPlaceOnlyWhileTheSavedFileExists)
{
    TestHome home;
    int changes = 0;
    // The callback counts the changes reported. The counter is declared first because the lambda
    // refers to it for as long as the object lives.
    MapDocuments documents([&] { ++changes; });
    EXPECT_EQ(documents.GetOpenSavePanelInitialDirectory(), (home.Root() / "Desktop").string());
    EXPECT_EQ(documents.GetSaveMenuItemTitle(), "Save\u2026");
    EXPECT_FALSE(documents.HasUnsavedChanges());

    const fs::path report = home.Root() / "Report.sited";
    // An empty folder is enough: making a document reference needs the path to exist but does not
    // look for a map inside. Its type is "site", the same as for a plain .site file.
    fs::create_directories(report);
    const std::optional<QvDocument> saved = QvDocument::CreateDocumentWithContentsOfPath(report.string());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->type, "site");
    EXPECT_EQ(QvDocument::CreateDocumentWithContentsOfPath((home.Root() / "none.site").string()),
              std::nullopt);
    EXPECT_EQ(QvDocument::CreateDocumentWithContentsOfPath(""), std::nullopt);

    // A temporary document is what makes changes count as unsaved; the saved one decides where
    // Save writes.
    documents.ChangeTempDocumentAndSavedDocument(QvDocument{"/tmp/Map1.site", "site"}, saved);
    EXPECT_TRUE(documents.HasUnsavedChanges());
    EXPECT_TRUE(documents.CanSaveChangesToCurrentDocument());
    EXPECT_EQ(documents.GetSaveMenuItemTitle(), "Save");
    // Dropping the temporary document leaves the saved reference alone.
    documents.ChangeTempDocument(std::nullopt);
    EXPECT_EQ(documents.GetSavedDocument(), saved);
    // The package deleted meanwhile: Save asks where again.
    fs::remove_all(report);
    // Nothing was called on the object since the removal, so the file's existence is looked up at
    // each question and not remembered.
    EXPECT_FALSE(documents.CanSaveChangesToCurrentDocument());
    EXPECT_EQ(documents.GetSaveMenuItemTitle(), "Save\u2026");
    // One callback for each of the two Change calls; the questions in between and the deletion on
    // disk report nothing.
    EXPECT_EQ(changes, 2);

    // An empty folder name stands for the default, the Desktop.
    documents.SetOpenSavePanelInitialDirectory("");
    EXPECT_EQ(documents.GetOpenSavePanelInitialDirectory(), (home.Root() / "Desktop").string());
    documents.SetOpenSavePanelInitialDirectory("/srv/reports");
    EXPECT_EQ(documents.GetOpenSavePanelInitialDirectory(), "/srv/reports");
}

namespace
{

// Crawls the fixture site before each test. The ASSERT in SetUp keeps a test body from running
// without a map, since the bodies dereference the current map unchecked.
class SavedReportTest : public ScanFixture
{
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        Scan("/index.html");
        ASSERT_NE(CSiteMap::GetCurrentMap(), nullptr);
    }

    // The addresses of the crawl's pages, sorted.
    static std::vector<std::string> Addresses()
    {
        std::vector<std::string> addresses;
        if (const CSite* site = g_theWeb.GetHomeSite())
            for (const CPage* page : site->GetPages())
                addresses.push_back(page->Url());
        // Sorted so that two lists can be compared whatever order the pages are held in before
        // saving and after loading.
        std::sort(addresses.begin(), addresses.end());
        return addresses;
    }
};

} // namespace

TEST_F(SavedReportTest, AReportSavedAsAPackageOpensAgainWithTheSameMap)
{
    MapDocuments documents;
    // The new temporary document takes its path from the current map, so the crawl has to be
    // finished first.
    documents.SetNewTempDocument();
    ASSERT_TRUE(documents.HasUnsavedChanges());
    EXPECT_EQ(documents.GetTempDocument()->path,
              StringConversionMethods::ConvertOsStringToString(CSiteMap::GetCurrentMap()->GetDocumentPath()));

    // Taken now, because the map and the pages are thrown away before the report is opened.
    const std::vector<std::string> before = Addresses();
    const int style = CSiteMap::GetCurrentMap()->GetStyle()->GetStyleNumber();
    const fs::path report = m_home.Root() / "My Reports" / "Site Report.sited";
    // Only the parent is made here; the .sited folder itself is left to SaveReport.
    fs::create_directories(report.parent_path());
    ASSERT_TRUE(DocumentRules::SaveReport(*CSiteMap::GetCurrentMap(), report.string(), true));
    ASSERT_TRUE(fs::is_regular_file(report / "map.site"));

    // A second save replaces the document whole.
    const auto size = fs::file_size(report / "map.site");
    ASSERT_TRUE(DocumentRules::SaveReport(*CSiteMap::GetCurrentMap(), report.string(), true));
    // Equal size shows that the second save did not append to the first.
    EXPECT_EQ(fs::file_size(report / "map.site"), size);

    // Both the map and the crawled pages are dropped, so the addresses compared below can only
    // come from the file.
    CSiteMap::SetCurrentMap(nullptr);
    g_theWeb.Clear();
    ASSERT_NE(OpenMapOnThread(StringConversionMethods::ConvertStringToOsString(
                  DocumentRules::DocumentPathOf(report.string()))),
              nullptr);
    EXPECT_EQ(Addresses(), before);
    EXPECT_EQ(CSiteMap::GetCurrentMap()->GetStyle()->GetStyleNumber(), style);
}

TEST_F(SavedReportTest, AnHtmlReportMakesItsMapFolderBesideTheDestination)
{
    const fs::path out = m_home.Root() / "out";
    fs::create_directories(out);
    // The document path keeps the "#" and changes only the extension, while the folder made beside
    // it has "_" in its place.
    EXPECT_EQ(DocumentRules::HtmlReportDocumentPath((out / "MyMap#1.htm").string()),
              (out / "MyMap#1.site").string());
    ASSERT_TRUE(DocumentRules::SaveReport(*CSiteMap::GetCurrentMap(), (out / "MyMap#1.htm").string(), false));
    // The streamed lambda runs only when the check fails, and then lists what was written instead.
    EXPECT_TRUE(fs::is_regular_file(out / "MyMap_1" / "map.htm")) << [&]
    {
        std::string listing;
        for (const auto& entry : fs::recursive_directory_iterator(out))
            listing += entry.path().string() + "\n";
        return listing;
    }();
}

TEST_F(SavedReportTest, SavingIntoAFolderThatCannotBeWrittenIsAnErrorAndKeepsNothingHalfWritten)
{
    // The parent folder is deliberately not created, so the document cannot be written.
    const fs::path report = m_home.Root() / "missing folder" / "Report.site";
    bool thrown = false;
    try
    {
        DocumentRules::SaveReport(*CSiteMap::GetCurrentMap(), report.string(), true);
    }
    catch (CError* error)
    {
        // The error is thrown as a pointer and must be given back with Release, which is why the
        // test catches it by hand and notes it in a flag.
        thrown = true;
        CError::Release(error);
    }
    EXPECT_TRUE(thrown);
    EXPECT_FALSE(fs::exists(report));
}
