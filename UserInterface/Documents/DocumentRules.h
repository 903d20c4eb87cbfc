#pragma once
// The main window's rules for documents that need no window: what opening a
// location does, where a report package keeps its document, the texts of
// the unsaved-work prompt, and the save job's writing.
#include "Platform/StringTypes.h"

#include <string>

class CSiteMap;

namespace DocumentRules
{

// What opening a location does, by its extension (lower case only).
enum class OpenKind
{
    ImportMapData, // "csv"
    LoadSettings,  // "sset"
    OpenDocument,  // "site", "sited"
    ShowInWebView, // anything else, folders included
};
OpenKind KindOfLocation(const std::string& path);

// The document file of a report: the path of a ".site" file itself, the
// "map.site" inside a ".sited" package.
std::string DocumentPathOf(const std::string& path);

// The unsaved-work prompt: its message and informative texts. The site
// text is the home page's address, cut (at a character boundary) to 50
// bytes and "..." from 54 bytes on.
struct SavePromptTexts
{
    std::string message;
    std::string informative;
};
std::string ShortenSiteText(const std::string& address);
SavePromptTexts MakeSavePromptTexts(bool canSaveChanges, const std::string& siteAddress,
                                    const std::string& promptMessage);
// The address of the home page of the crawl's home site; empty when none.
std::string GetHomePageAddress();

// The save job's writing. A document save (siteFile) writes the whole
// document to the path, or to "map.site" in a ".sited" package it creates;
// an HTML report writes the map's page, images and map folder beside a
// document path made from the destination. Throws the engine's CError*;
// false when the map cannot save HTML.
bool SaveReport(CSiteMap& map, const std::string& path, bool siteFile);
// The save flags of an HTML report of the map.
uint32_t HtmlReportSaveFlags(const CSiteMap& map);
// The document path of an HTML report: the destination with every
// MapExtension text (".htm") made ".site".
std::string HtmlReportDocumentPath(const std::string& destination);

} // namespace DocumentRules
