/*
 * Carries out exports and imports for the current map and the scan settings. A template export
 * runs in two stages: the map is written as XML beside the destination, then transformed by the
 * stylesheet into the final file. Settings pass through an XML document in both directions, and
 * imported page data is shown by adjusting the map's style, redrawing it and saving its temporary
 * copy.
 */
#include "Documents/ReportExport.h"

#include "Crawl/CsvImport.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Xml/XslDoc.h"
#include "Maps/SiteMap.h"
#include "Maps/XmlMap.h"
#include "Settings/RuleSet.h"
#include "Text/StringConversionMethods.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

OsString ToOs(const std::string& path)
{
    return StringConversionMethods::ConvertStringToOsString(path);
}

// Removes the file when it goes out of scope.
class RemovedFile
{
public:
    explicit RemovedFile(std::string path) : m_path(std::move(path)) {}
    ~RemovedFile()
    {
        // The error-code overload does not throw, which matters in a destructor that may run while
        // another exception is passing.
        std::error_code ignored;
        fs::remove(m_path, ignored);
    }
    // A copy would delete the same file a second time, perhaps while it is still in use.
    RemovedFile(const RemovedFile&) = delete;
    RemovedFile& operator=(const RemovedFile&) = delete;

private:
    std::string m_path;
};

} // namespace

namespace ReportExport
{

std::string IntermediateXmlPath(const std::string& destination)
{
    fs::path candidate = fs::path(destination).replace_extension(".tmp.xml");
    std::error_code error;
    // Tries names until one is free: "report.csv" gives "report.tmp.xml", then "report.tmp1.xml",
    // and so on. The destination itself is never chosen. The link's own status is asked for, so a
    // link with a missing target also counts as taken.
    for (int n = 1; candidate == fs::path(destination) ||
                    fs::symlink_status(candidate, error).type() != fs::file_type::not_found;
         ++n)
        candidate = fs::path(destination).replace_extension(".tmp" + std::to_string(n) + ".xml");
    return candidate.string();
}

void ExportToFileLocation(const std::string& destination, const std::string& xslTemplatePath, CSiteMap& map)
{
    if (destination.empty() || xslTemplatePath.empty())
        return;
    const std::string intermediate = IntermediateXmlPath(destination);
    CXslDoc stylesheet;
    stylesheet.Load(ToOs(xslTemplatePath));
    // The options come from the stylesheet, so it must be loaded before the map's XML is written.
    const uint32_t options = GetXslExportOptions(stylesheet);
    stylesheet.RegisterNamespaces();

    // Declared before the file is written, so the intermediate is removed also when writing,
    // loading or the transformation throws.
    const RemovedFile removed(intermediate);
    map.WriteXml(ToOs(intermediate), options | MapSave::ExportCopy);
    CXmlDoc siteMap;
    siteMap.LoadDoc(ToOs(intermediate));
    SetReportParameters(stylesheet);
    siteMap.TransformToFile(stylesheet, ToOs(destination));
}

bool ExportSvg(const std::string& destination, CSiteMap& map)
{
    if (!map.IsImageMap())
        return false;
    const OsString path = ToOs(destination);
    map.Save(&path, MapSave::Graphics | MapSave::ExportCopy | MapSave::XmlAllPages, 0);
    return true;
}

void SaveSettings(const std::string& path)
{
    utfstring text;
    g_theRuleSet.SaveSettings(text);
    CXmlDoc document;
    // The text is parsed before anything is saved, so the file is written from the XML document
    // and not from the raw text.
    document.LoadXML(text);
    document.SaveDoc(ToOs(path));
}

void LoadSettings(const std::string& path)
{
    CXmlDoc document;
    document.LoadDoc(ToOs(path));
    utfstring text;
    document.GetXml(text);
    g_theRuleSet.LoadSettings(text);
}

MapDataImport ImportMapData(const std::string& path, CSiteMap& map)
{
    MapDataImport result;
    if (const CSite* home = g_theWeb.GetHomeSite())
        result.pagesOfSite = home->GetPageCount();
    result.pagesWithData = ::ImportMapData(ToOs(path), 1 | kImportMapDataClear);
    if (CMapStyle* style = map.GetStyle())
    {
        style->dataColumn.m_value = 0;
        // Only a style that can show charts and has none set gets the thermometer; a chart already
        // chosen is kept.
        if (style->SupportsDataCharts() && style->dataStyle.m_value == 0)
            style->dataStyle.m_value = kThermometerGraph;
    }
    // Follows the style changes so that the redraw takes them into account.
    map.Redraw();
    map.SaveTemp(kSaveTempAfterEdit, false);
    return result;
}

std::optional<std::string> ImportAlertText(const MapDataImport& result)
{
    // With data for 40 of 50 pages the text is made; with 50 of 50 there is nothing to report.
    if (result.pagesWithData >= result.pagesOfSite)
        return std::nullopt;
    return "The imported file contained data for " + std::to_string(result.pagesWithData) + " of the " +
           std::to_string(result.pagesOfSite) + " pages on the site map.";
}

} // namespace ReportExport
