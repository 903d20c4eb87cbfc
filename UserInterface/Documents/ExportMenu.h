#pragma once
// The items of the Export To menu: one for every export template in the
// export-template folder, then the fixed "HTML…" and "SVG…" entries; and
// the two items of the settings export.
//
// A template is a file whose extension is exactly "xsl" and whose name
// holds "csv" (a CSV export) or else "xml" (an XML export), but not "zzz";
// it declares its menu label and help text in the template namespace
// (prefix "my"):
//
//   <my:ui><my:label>Page List (CSV)</my:label><my:help>Export ...</my:help></my:ui>
//
// A template that cannot be loaded, or lacks either text, gives no item.
#include "Documents/ExportFormatMenuItem.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class ExportMenu
{
public:
    // The items for the templates of the folder (by file name, subfolders
    // and hidden files skipped; a missing folder has none), then the fixed
    // entries.
    static std::vector<ExportFormatMenuItem> SetupExportMenu(const std::filesystem::path& templateFolder);
    // The same for the settings' export-template folder.
    static std::vector<ExportFormatMenuItem> SetupExportMenu();
    static std::filesystem::path GetExportTemplatesFolder();

    static bool CheckIfPathPointsToXslTemplateFile(const std::filesystem::path& path);
    // The item of one template file, none when the file gives none.
    static std::optional<ExportFormatMenuItem> ItemForXslTemplateFile(const std::filesystem::path& path);

    // The settings export's choices: "Scan Options" and "Recorded Forms".
    static std::vector<ExportFormatMenuItem> SettingsExportItems();

    // The item of the menu with the title, with or without its "…".
    static const ExportFormatMenuItem* FindItemWithTitle(const std::vector<ExportFormatMenuItem>& menu,
                                                         const std::string& title);
    // The title less every "…" (the save panel's pop-up shows it so).
    static std::string TitleWithoutEllipsis(const std::string& title);

    static constexpr const char* kHtmlHelp =
        "Export the sitemap to an HTML file that can be opened in any web browser. The exported map will be "
        "interactive, so we recommend using this option if you wish to share the sitemap with others or add "
        "it "
        "to a website.";
    static constexpr const char* kSvgHelp =
        "Export the sitemap to an interactive SVG file that can be opened in "
        "any web browser and most drawing apps.";
};
