#pragma once
// Which map document the main window shows and whether it holds unsaved
// work, apart from any window: the working document (unsaved changes, the
// temporary map file a crawl, a style change, a tree edit or an import
// wrote) and the saved document (the report the map was last opened from
// or saved to).
//
//   working  saved (exists)  meaning                        Save command
//   none     any             nothing unsaved                Save, or Save… without a saved file
//   set      no              a map never saved              Save… (the save panel)
//   set      yes             changes to a saved report      Save (in place)
//
// Every method runs on the main thread, except that the save job stores the
// references under the lock from its own thread.
#include "Documents/QvDocument.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

class MapDocuments
{
public:
    // Called after every change of the references, on the thread that made
    // it (the save job's own thread included).
    explicit MapDocuments(std::function<void()> changed = {});

    std::optional<QvDocument> GetTempDocument() const;
    std::optional<QvDocument> GetSavedDocument() const;
    void ChangeTempDocumentAndSavedDocument(std::optional<QvDocument> temp, std::optional<QvDocument> saved);
    void ChangeTempDocument(std::optional<QvDocument> temp);
    void ChangeSavedDocument(std::optional<QvDocument> saved);

    // A saved document whose file or folder still exists.
    bool CanSaveChangesToCurrentDocument() const;
    // "Save" when Save writes in place, else "Save…".
    std::string GetSaveMenuItemTitle() const;
    bool HasUnsavedChanges() const { return GetTempDocument().has_value(); }

    // The current map's rendered file becomes the working document: its
    // document when that file exists, else its HTML page; none without a
    // current map or either file.
    void SetNewTempDocument();

    // The folder the open and save panels start in.
    const std::string& GetOpenSavePanelInitialDirectory() const { return m_initialDirectory; }
    void SetOpenSavePanelInitialDirectory(const std::string& folder);

private:
    void Changed() const;

    mutable std::mutex m_mutex;
    std::optional<QvDocument> m_temp;
    std::optional<QvDocument> m_saved;
    std::string m_initialDirectory;
    std::function<void()> m_changed;
};
