/*
 * Keeps the pair of document references behind a mutex and reports each change through a callback.
 * The single-reference setters go through the setter for both, so storing and notifying happen in
 * one place. The Save title and the in-place rule are worked out on demand from the saved path and
 * the disk, not stored.
 */
#include "Documents/MapDocuments.h"

#include "Maps/SiteMap.h"
#include "Text/StringConversionMethods.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace
{

bool Exists(const std::string& path)
{
    std::error_code error;
    // A failed lookup counts as absent and does not throw.
    return !path.empty() && std::filesystem::exists(path, error);
}

std::string DesktopFolder()
{
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/Desktop";
}

} // namespace

MapDocuments::MapDocuments(std::function<void()> changed)
    : m_initialDirectory(DesktopFolder()), m_changed(std::move(changed))
{
}

std::optional<QvDocument> MapDocuments::GetTempDocument() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_temp;
}

std::optional<QvDocument> MapDocuments::GetSavedDocument() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_saved;
}

void MapDocuments::ChangeTempDocumentAndSavedDocument(std::optional<QvDocument> temp,
                                                      std::optional<QvDocument> saved)
{
    {
        // The lock ends with this block, before the callback runs. The callback may call the
        // getters, which take the same non-recursive mutex and would deadlock if it were still
        // held.
        std::lock_guard<std::mutex> hold(m_mutex);
        m_temp = std::move(temp);
        m_saved = std::move(saved);
    }
    Changed();
}

void MapDocuments::ChangeTempDocument(std::optional<QvDocument> temp)
{
    ChangeTempDocumentAndSavedDocument(std::move(temp), GetSavedDocument());
}

void MapDocuments::ChangeSavedDocument(std::optional<QvDocument> saved)
{
    ChangeTempDocumentAndSavedDocument(GetTempDocument(), std::move(saved));
}

bool MapDocuments::CanSaveChangesToCurrentDocument() const
{
    const std::optional<QvDocument> saved = GetSavedDocument();
    // Asks the disk on each call, so a report deleted meanwhile turns the title back to "Save…".
    return saved && Exists(saved->path);
}

std::string MapDocuments::GetSaveMenuItemTitle() const
{
    return CanSaveChangesToCurrentDocument() ? "Save" : "Save\u2026";
}

void MapDocuments::SetNewTempDocument()
{
    // Clearing first means that the early exits leave no stale working document. When a file is
    // found, the callback therefore runs twice, once for the clearing and once for the new
    // reference.
    ChangeTempDocument(std::nullopt);
    const CSiteMap* map = CSiteMap::GetCurrentMap();
    if (!map)
        return;
    const std::string document = StringConversionMethods::ConvertOsStringToString(map->GetDocumentPath());
    if (Exists(document))
    {
        ChangeTempDocument(QvDocument::CreateDocumentWithContentsOfPath(document));
        return;
    }
    const std::string page = StringConversionMethods::ConvertOsStringToString(map->GetHtmlPath());
    if (Exists(page))
        ChangeTempDocument(QvDocument{page, "html"});
}

void MapDocuments::SetOpenSavePanelInitialDirectory(const std::string& folder)
{
    // An empty folder keeps the previous one.
    if (!folder.empty())
        m_initialDirectory = folder;
}

void MapDocuments::Changed() const
{
    // Calling an empty std::function would throw, and the callback is optional.
    if (m_changed)
        m_changed();
}
