// The documents scenario: the welcome page printed to a PDF file, a scan of
// the loopback site, its map exported and saved as a report package, quit;
// then, launched with the package, the same map opened again.
#include "App/AppDelegate.h"
#include "App/SelfTest.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Documents/ExportMenu.h"
#include "Host/AppScan.h"
#include "Host/HostSink.h"
#include "Maps/SiteMap.h"
#include "Platform/AppHost.h"
#include "Windows/MainAppWindowController.h"
#include "Windows/WindowManager.h"

#include <glibmm/miscutils.h>
#include <gtkmm/messagedialog.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace fs = std::filesystem;

namespace
{

// Drives the main window through printing, scanning, exporting, saving and quitting, and in a
// second run checks what the first one left. BuildDocuments works on files in the home folder and
// judges them by their first bytes or their presence. It leaves the saved package and a note of
// the page count beside it. BuildDocumentsReopened runs in a new process, so those files are all
// it can compare the reopened map with.
std::string Head(const fs::path& path, size_t size)
{
    std::ifstream file(path, std::ios::binary);
    std::string text(size, '\0');
    file.read(text.data(), static_cast<std::streamsize>(size));
    // A file shorter than asked for gives just the bytes it has, and one that can't be opened
    // gives empty text, so a comparison with an expected start simply fails.
    text.resize(static_cast<size_t>(file.gcount()));
    return text;
}

fs::path Report()
{
    return fs::path(Glib::get_home_dir()) / "Site Report.sited";
}

// The number of pages of the crawl's home site; -1 without one.
int64_t HomeSitePages()
{
    const CSite* site = g_theWeb.GetHomeSite();
    return site ? site->GetPageCount() : -1;
}

} // namespace

void SelfTest::BuildDocuments()
{
    const char* server = std::getenv("QUORV_SELF_TEST_SERVER");
    const std::string site = server ? server : "";
    const auto main = [this] { return m_delegate.GetWindowManager()->GetMainApplicationWindowController(); };
    const fs::path pdf = fs::path(Glib::get_home_dir()) / "welcome.pdf";
    const fs::path csv = fs::path(Glib::get_home_dir()) / "pages.csv";
    // 0 while printing runs, then 1 for success or -1 for failure. One check waits for the end and
    // the next asks for success, so a failed print is told apart from one that never ended.
    const auto printed = std::make_shared<int>(0);

    AcceptAgreementIfShown();
    WaitShown("MainAppWindow");
    WaitForTitle("Welcome to Quorvane - Quorvane");
    Do("the page printed to a PDF file", [main, pdf, printed]
       { main()->PrintCurrentReportToFile(pdf.string(), [printed](bool ok) { *printed = ok ? 1 : -1; }); });
    Check("printing ended well", [printed] { return *printed != 0; });
    Check("the file is a PDF document", [printed, pdf] { return *printed == 1 && Head(pdf, 5) == "%PDF-"; });

    Do("the loopback site scanned",
       [site] { AppStartScan(site + "/a.html", CHostSink::kEntireSiteTitle, nullptr); });
    // An idle state alone would also be true before any scan, so a current map and at least one
    // page are required as well.
    Check("the scan ended with a map",
          [] { return AppGetState() == kHostIdle && CSiteMap::GetCurrentMap() && HomeSitePages() > 0; });
    // The end of the scan makes its map the working document.
    Check("unsaved, never saved: Save asks where",
          [main] { return main()->HasUnsavedChanges() && main()->GetSaveMenuItemTitle() == "Save\u2026"; });
    Check("the export menu offers the templates",
          [main] {
              return ExportMenu::FindItemWithTitle(main()->UpdateExportMenu(), "Page List (CSV)") != nullptr;
          });
    Do("the pages exported as CSV",
       [main, csv]
       {
           main()->ExportToPath(*ExportMenu::FindItemWithTitle(main()->UpdateExportMenu(), "Page List (CSV)"),
                                csv.string());
       });
    // The quoted word and its comma are exactly the 10 characters read.
    Check("the CSV file starts with its header", [csv] { return Head(csv, 10) == "\"Address\","; });
    Do("the report saved as a package",
       [main] { main()->SaveReport(CSiteMap::GetCurrentMap(), Report().string(), true); });
    Check("saved: nothing unsaved, Save writes in place",
          [main]
          {
              return AppGetState() == kHostIdle && !main()->HasUnsavedChanges() &&
                     main()->GetSaveMenuItemTitle() == "Save" && fs::is_regular_file(Report() / "map.site");
          });
    // Written beside the package as "Site Report.sited.pages", not inside it, for the second run
    // to read.
    Do("the page count noted", [] { std::ofstream(Report().string() + ".pages") << HomeSitePages(); });

    // Changed again, then quit: the prompt's Save writes in place and the
    // quit waits for the save job.
    Do("the map changed again", [main] { main()->SetNewTempDocument(); });
    Check("changes to a saved report: Save writes in place",
          [main] { return main()->HasUnsavedChanges() && main()->GetSaveMenuItemTitle() == "Save"; });
    // The mark at the end of the saved map disappears only if the save at quitting really writes
    // the file again; the second run looks for it.
    Do("the old document marked", [] { std::ofstream(Report() / "map.site", std::ios::app) << "stale"; });
    // The menu offers Quit again once the save has ended.
    WaitQuitOffered();
    Do("quit requested", [this] { m_delegate.GetApplication()->activate_action("quit"); });
    WaitShown("saveChangesPrompt");
    Check("the prompt asks about changes to the site's map",
          [site]
          {
              auto* const prompt = dynamic_cast<Gtk::MessageDialog*>(FindWidget("saveChangesPrompt"));
              // A find result of 0 means that the text starts with this sentence; what follows the
              // site's address is left open.
              return prompt && prompt->property_text().get_value() == "Unsaved Changes" &&
                     prompt->property_secondary_text().get_value().find(
                         "Do you want to save the changes made to the sitemap you built for " + site) == 0;
          });
    Screenshots("saveChangesPrompt", "save-changes-prompt-report");
    ExpectQuit();
    Activate("saveButton");
    // Never true, so only the end of the program can finish this step.
    Add("the program quits once the report is saved", [] { return false; });
}

void SelfTest::BuildDocumentsReopened()
{
    const auto main = [this] { return m_delegate.GetWindowManager()->GetMainApplicationWindowController(); };
    AcceptAgreementIfShown();
    WaitShown("MainAppWindow");
    Check("the report opened with the same pages",
          [main]
          {
              std::ifstream noted(Report().string() + ".pages");
              // Stays -2 if the note is missing or empty. HomeSitePages gives -1 without a site,
              // so a missing note can't match a missing map.
              int64_t pages = -2;
              noted >> pages;
              const std::optional<QvDocument> saved = main()->GetDocuments().GetSavedDocument();
              std::ifstream document(Report() / "map.site", std::ios::binary);
              const std::string text((std::istreambuf_iterator<char>(document)), {});
              // Text still ending in the mark would mean that the first run quit without rewriting
              // the map.
              return !text.ends_with("stale") && AppGetState() == kHostIdle && CSiteMap::GetCurrentMap() &&
                     HomeSitePages() == pages && saved && saved->path == Report().string() &&
                     !main()->HasUnsavedChanges();
          });
    Screenshots("MainAppWindow", "main-window-reopened-report");
    // The menu offers Quit again once the save has ended.
    WaitQuitOffered();
    Do("quit requested", [this] { m_delegate.GetApplication()->activate_action("quit"); });
    ExpectQuit();
    Add("the program quits without asking", [] { return false; });
}
