/*
 * Decides from paths and the crawl's state how documents are opened, named and saved. Opening
 * sorts a location by extension, while saving branches early: a document goes to the map-saving
 * thread, an HTML report is written directly by the map. The same rule for finding a package's
 * inner document serves the save path, and the prompt texts are built from the shortened site
 * address. The crawl and the preferences are read from globals.
 */
#include "Documents/DocumentRules.h"

#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Maps/SiteMap.h"
#include "Settings/Prefs.h"
#include "Text/StringConversionMethods.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace DocumentRules
{

namespace
{

std::string Extension(const std::string& path)
{
    const std::string extension = fs::path(path).extension().string();
    // Drops the dot, so "a.site" gives "site"; a name such as ".site" counts as having no
    // extension.
    return extension.empty() ? extension : extension.substr(1);
}

// The start of the UTF-8 character the byte at is part of.
size_t CharacterStart(const std::string& text, size_t at)
{
    // UTF-8 continuation bytes have the top bits 10, so stepping back over them ends at a
    // character's first byte.
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

} // namespace

OpenKind KindOfLocation(const std::string& path)
{
    std::error_code error;
    // A folder gets past this test only as a "sited" package; one named "x.site" is shown in the
    // web view. The error code keeps a missing path from throwing, and it is then judged by its
    // extension.
    if (fs::is_directory(path, error) && Extension(path) != "sited")
        return OpenKind::ShowInWebView;
    const std::string extension = Extension(path);
    if (extension == "csv")
        return OpenKind::ImportMapData;
    if (extension == "sset")
        return OpenKind::LoadSettings;
    if (extension == "site" || extension == "sited")
        return OpenKind::OpenDocument;
    return OpenKind::ShowInWebView;
}

std::string DocumentPathOf(const std::string& path)
{
    return Extension(path) == "sited" ? path + "/map.site" : path;
}

std::string ShortenSiteText(const std::string& address)
{
    if (address.size() < 54)
        return address;
    // At most 50 bytes plus 3 dots remain, always fewer than the 54 that trigger the cut. If byte
    // 50 is the second byte of a character, the cut falls at 49.
    return address.substr(0, CharacterStart(address, 50)) + "...";
}

SavePromptTexts MakeSavePromptTexts(bool canSaveChanges, const std::string& siteAddress,
                                    const std::string& promptMessage)
{
    SavePromptTexts texts;
    texts.message = canSaveChanges ? "Unsaved Changes" : "Unsaved Map";
    const std::string lead = canSaveChanges ? "the changes made to " : "";
    const std::string question =
        "Do you want to save " + lead + "the sitemap you built for " + ShortenSiteText(siteAddress) + "?";
    texts.informative = promptMessage.empty() ? question : promptMessage + " " + question;
    return texts;
}

std::string GetHomePageAddress()
{
    const CSite* site = g_theWeb.GetHomeSite();
    // Either pointer may be null, and both cases end in an empty address.
    const CPage* home = site ? site->GetHomePage() : nullptr;
    return home ? std::string(home->Url()) : std::string();
}

uint32_t HtmlReportSaveFlags(const CSiteMap& map)
{
    uint32_t flags = MapSave::HtmlPage | MapSave::Graphics | MapSave::MapFolder | MapSave::ExportCopy |
                     MapSave::XmlAllPages;
    if (map.NeedsThumbnailCopy() || g_thePrefs.m_saveViewSource.m_value != 0)
        flags |= MapSave::CopyThumbnails;
    return flags;
}

std::string HtmlReportDocumentPath(const std::string& destination)
{
    const std::string extension =
        StringConversionMethods::ConvertOsStringToString(g_thePrefs.m_htmlExtension.m_value);
    std::string path = destination;
    // An empty search text matches at every position, so the loop below would insert ".site"
    // without end.
    if (extension.empty())
        return path;
    // The search resumes 5 characters on, just past the inserted ".site". With ".htm" as the
    // extension, "a.htm" becomes "a.site".
    for (size_t at = path.find(extension); at != std::string::npos; at = path.find(extension, at + 5))
        path.replace(at, extension.size(), ".site");
    return path;
}

bool SaveReport(CSiteMap& map, const std::string& path, bool siteFile)
{
    if (siteFile)
    {
        if (Extension(path) == "sited")
        {
            // A new package folder is made group-writable; an existing one
            // is used as it is.
            std::error_code error;
            // True only when the folder was made by this call, so the permissions of an existing
            // package are left alone.
            if (fs::create_directory(path, error))
                fs::permissions(path, fs::perms(0775), error);
        }
        SaveMapOnThread(&map, StringConversionMethods::ConvertStringToOsString(DocumentPathOf(path)));
        return true;
    }
    if (!map.CanSaveHtml())
        return false;
    const OsString documentPath =
        StringConversionMethods::ConvertStringToOsString(HtmlReportDocumentPath(path));
    map.Save(&documentPath, HtmlReportSaveFlags(map), 0);
    return true;
}

} // namespace DocumentRules
