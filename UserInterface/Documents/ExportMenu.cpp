/*
 * Turns a folder of XSL templates into export menu items and finds items again by title. Files are
 * filtered and sorted first, then each is loaded to read its label and help, and the fixed HTML
 * and SVG entries are added last. A file that fails a test is left out without stopping the
 * others. Titles carry an ellipsis in the menu, so lookups strip it from both sides before
 * comparing.
 */
#include "Documents/ExportMenu.h"

#include "Foundation/Error.h"
#include "Foundation/Xml/XslDoc.h"
#include "Settings/Prefs.h"
#include "Text/StringConversionMethods.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

constexpr const char* kEllipsis = "\u2026";

} // namespace

fs::path ExportMenu::GetExportTemplatesFolder()
{
    return fs::path(StringConversionMethods::ConvertOsStringToString(g_thePrefs.m_exportTemplateDir));
}

bool ExportMenu::CheckIfPathPointsToXslTemplateFile(const fs::path& path)
{
    std::error_code error;
    // The extension comparison is case-sensitive, so "list.XSL" is refused. The error code makes
    // an unreadable path count as no template instead of throwing.
    return fs::is_regular_file(path, error) && path.extension() == ".xsl";
}

std::optional<ExportFormatMenuItem> ExportMenu::ItemForXslTemplateFile(const fs::path& path)
{
    const std::string name = path.filename().string();
    if (path.empty() || name.empty() || !CheckIfPathPointsToXslTemplateFile(path))
        return std::nullopt;
    // The marker excludes a template wherever it stands in the name, even next to "csv" or "xml".
    if (name.find("zzz") != std::string::npos)
        return std::nullopt;
    uint64_t format;
    std::string filetype;
    // Tested before "xml", so a name holding both, such as "xml-csv.xsl", becomes a CSV export.
    if (name.find("csv") != std::string::npos)
    {
        format = ExportFormat::XslCsv;
        filetype = "csv";
    }
    else if (name.find("xml") != std::string::npos)
    {
        format = ExportFormat::XslXml;
        filetype = "xml";
    }
    else
        return std::nullopt;

    utfstring label;
    utfstring help;
    try
    {
        CXslDoc stylesheet;
        stylesheet.Load(StringConversionMethods::ConvertStringToOsString(path.string()));
        // The queries below use the prefixes xsl and my, which must be registered before they can
        // be resolved.
        stylesheet.RegisterNamespaces();
        const CXmlNode root = stylesheet.SelectSingleNode(L"/xsl:stylesheet");
        if (!root.IsEmpty())
        {
            label = root.GetValueOr(OsString(L"my:ui/my:label"), utfstring());
            help = root.GetValueOr(OsString(L"my:ui/my:help"), utfstring());
        }
    }
    catch (CError* error)
    {
        // The engine throws errors by pointer, so the handler has to release the object before
        // giving up on this template.
        CError::Release(error);
        return std::nullopt;
    }
    // A missing root element leaves both texts empty and ends here too.
    if (label.empty() || help.empty())
        return std::nullopt;
    return ExportFormatMenuItem(label + kEllipsis, format, path.string(), {filetype}, help);
}

std::vector<ExportFormatMenuItem> ExportMenu::SetupExportMenu(const fs::path& templateFolder)
{
    std::vector<fs::path> files;
    std::error_code error;
    // With the error code a missing folder ends the loop at once instead of throwing, and a
    // failure while advancing stops it with the files found so far.
    for (fs::directory_iterator it(templateFolder, error), end; !error && it != end; it.increment(error))
    {
        const fs::path& path = it->path();
        if (path.filename().string().starts_with('.'))
            continue;
        // A separate code, so that a failed check of one file skips that file and does not end the
        // loop's own error test.
        std::error_code kind;
        if (it->is_regular_file(kind))
            files.push_back(path);
    }
    // The folder's own order differs between file systems: by name.
    std::sort(files.begin(), files.end());

    std::vector<ExportFormatMenuItem> menu;
    for (const fs::path& path : files)
        if (std::optional<ExportFormatMenuItem> item = ItemForXslTemplateFile(path))
            menu.push_back(std::move(*item));
    // The fixed entries have no template path, and they are present even when the folder yields
    // nothing.
    menu.emplace_back("HTML\u2026", ExportFormat::HtmlMap, "", std::vector<std::string>{"htm", "html"},
                      kHtmlHelp);
    menu.emplace_back("SVG\u2026", ExportFormat::SvgDrawing, "", std::vector<std::string>{"svg"}, kSvgHelp);
    return menu;
}

std::vector<ExportFormatMenuItem> ExportMenu::SetupExportMenu()
{
    return SetupExportMenu(GetExportTemplatesFolder());
}

std::vector<ExportFormatMenuItem> ExportMenu::SettingsExportItems()
{
    return {
        ExportFormatMenuItem("Scan Options", ExportFormat::Settings, "", {"sset"},
                             "Exports the scan options to a file that you can import on another computer."),
        ExportFormatMenuItem("Recorded Forms", ExportFormat::RecordedForms, "", {"xml"},
                             "Exports the forms recorded for the scan to an XML file."),
    };
}

std::string ExportMenu::TitleWithoutEllipsis(const std::string& title)
{
    std::string plain = title;
    const std::string ellipsis = kEllipsis;
    // The search goes on from the same position because erasing moves the following text there;
    // two ellipses in a row are both removed.
    for (size_t at = plain.find(ellipsis); at != std::string::npos; at = plain.find(ellipsis, at))
        plain.erase(at, ellipsis.size());
    return plain;
}

const ExportFormatMenuItem* ExportMenu::FindItemWithTitle(const std::vector<ExportFormatMenuItem>& menu,
                                                          const std::string& title)
{
    // "SVG" and "SVG…" thus find the same item. The first match wins, and the returned pointer
    // refers into the caller's vector, so it is valid only while that vector is unchanged.
    const std::string wanted = TitleWithoutEllipsis(title);
    for (const ExportFormatMenuItem& item : menu)
        if (TitleWithoutEllipsis(item.GetTitle()) == wanted)
            return &item;
    return nullptr;
}
