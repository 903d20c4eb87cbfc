#pragma once
// The detailed action names the main menu's items send. Each feature of the
// main window registers its own actions under these names ("win." is the
// main window's action group, "app." the application's); an item whose
// action nobody registered shows disabled.
#include <string_view>

namespace MainMenuAction
{
// The application.
inline constexpr std::string_view kAbout = "app.about";
// Hides the program: minimises all its windows. It belongs to the program
// rather than to a window, so a scan or a modal window leaves it available.
inline constexpr std::string_view kHide = "app.hide";
inline constexpr std::string_view kQuit = "app.quit";
inline constexpr std::string_view kScanOptions = "app.scan-options";
inline constexpr std::string_view kScanSchedule = "app.scan-schedule";
inline constexpr std::string_view kCloseWindow = "win.close-window";

// Documents. open-existing-file takes "open", "import-map-data" or
// "import-settings"; import-map-data stands for the second so that it can
// be enabled on its own; export takes the export item's title.
inline constexpr std::string_view kOpenExistingFile = "win.open-existing-file";
inline constexpr std::string_view kImportMapData = "win.import-map-data";
inline constexpr std::string_view kSaveChangesOrSaveAs = "win.save-changes-or-save-as";
inline constexpr std::string_view kSaveAs = "win.save-as";
inline constexpr std::string_view kExport = "win.export";
inline constexpr std::string_view kExportSettings = "win.export-settings";
inline constexpr std::string_view kPrintCurrentReport = "win.print-current-report";

// Scans.
inline constexpr std::string_view kCheck = "win.check";
inline constexpr std::string_view kCheckEntireSite = "win.check-entire-site";
inline constexpr std::string_view kCheckFolder = "win.check-folder";
inline constexpr std::string_view kCheckPage = "win.check-page";
inline constexpr std::string_view kCheckPageAndLinks = "win.check-page-and-links";

// The map: style (int32 style number), title format (int32), graph data
// (string "KIND:COLUMN") and the page-tree editor.
inline constexpr std::string_view kChangeSitemapStyleTo = "win.change-sitemap-style-to";
inline constexpr std::string_view kChangeSitemapTitleFormatTo = "win.change-sitemap-title-format-to";
inline constexpr std::string_view kChangeSitemapDataStyle = "win.change-sitemap-data-style";
inline constexpr std::string_view kEditPageTree = "win.edit-page-tree";

// Browsing.
inline constexpr std::string_view kBack = "win.back";
inline constexpr std::string_view kForward = "win.forward";
inline constexpr std::string_view kReload = "win.reload";
inline constexpr std::string_view kStop = "win.stop";
inline constexpr std::string_view kHome = "win.home";
inline constexpr std::string_view kFind = "win.find";
inline constexpr std::string_view kClearBrowsingData = "win.clear-browsing-data";
inline constexpr std::string_view kZoomReset = "win.zoom-reset";
inline constexpr std::string_view kZoomIn = "win.zoom-in";
inline constexpr std::string_view kZoomOut = "win.zoom-out";
inline constexpr std::string_view kFullScreen = "win.full-screen";
inline constexpr std::string_view kGoToReport = "win.go-to-report";

// Help.
inline constexpr std::string_view kQuickStart = "win.quick-start";
inline constexpr std::string_view kFaqPage = "win.faq";
inline constexpr std::string_view kUpdateWatchPage = "win.update-watch";
inline constexpr std::string_view kMailSupport = "win.mail-support";
} // namespace MainMenuAction
