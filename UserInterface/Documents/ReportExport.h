#pragma once
// The exports of the current site map and the two imports, apart from any
// window: XSL exports, the SVG drawing, the settings file, CSV map data.
//
// Each function lets an engine error (CError*) escape to the caller, which
// shows it (CError::Report) and releases it.
#include "Platform/StringTypes.h"

#include <cstdint>
#include <optional>
#include <string>

class CSiteMap;

namespace ReportExport
{

// Writes the map's XML site map beside the destination (the destination's
// extension replaced by ".tmp.xml"; another free name when that is the
// destination itself or a file already there), transforms it with the
// template into the destination (a result whose root is ZipPackage becomes
// a ZIP archive) and removes the intermediate file, also after a failure.
// The destination is replaced only once the new file is complete.
void ExportToFileLocation(const std::string& destination, const std::string& xslTemplatePath, CSiteMap& map);
// The intermediate XML path ExportToFileLocation uses for the destination.
std::string IntermediateXmlPath(const std::string& destination);

// The drawing of a map drawn as an image; false, writing nothing, for any
// other map.
bool ExportSvg(const std::string& destination, CSiteMap& map);
inline constexpr const char* kSvgExportFailedMessage = "Export Failed!";
inline constexpr const char* kSvgExportFailedInformative =
    "This sitemap cannot be saved as an SVG image because the currently selected map style is incompatible "
    "with this export format. Please select a different map style if you wish to export to SVG.";

// The check settings as a settings document (a well-formed document
// replaces the file only once it is complete).
void SaveSettings(const std::string& path);
// Applies a settings document to the rule set and the settings.
void LoadSettings(const std::string& path);
inline constexpr const char* kLoadedSettingsMessage = "Loaded settings file";

// A CSV map-data import into the current map.
struct MapDataImport
{
    int64_t pagesWithData = 0;
    int64_t pagesOfSite = 0;
};
// Imports the file into the pages (their old data cleared), points the
// map's style at the first data column and, for a style that draws data
// charts without any, the thermometer graph, then redraws the map and
// renders it as a new temporary document. Throws CReadError for a file that
// cannot be read.
MapDataImport ImportMapData(const std::string& path, CSiteMap& map);
// The warning after an import that did not reach every page of the site.
std::optional<std::string> ImportAlertText(const MapDataImport& result);
inline constexpr const char* kImportAlertMessage = "Imported File";
// The graph kind an import switches a chart-drawing style to.
inline constexpr int64_t kThermometerGraph = 2;

} // namespace ReportExport
