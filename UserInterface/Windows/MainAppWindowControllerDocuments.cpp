// The main window's documents: the working and saved document, opening by
// extension, the Open, Import and Import Settings choosers, the unsaved-work
// prompt, Save and Save As on the save job, the exports and imports of the
// current map, and printing the web view.
//
// GTK has no nested modal loops for choosers and prompts: each asks and
// goes on in its response handler (continuation style).
#include "App/MainThread.h"
#include "Documents/DocumentRules.h"
#include "Documents/ExportMenu.h"
#include "Documents/ReportExport.h"
#include "Foundation/Error.h"
#include "Maps/SiteMap.h"
#include "Platform/AppHost.h"
#include "Text/StringConversionMethods.h"
#include "Windows/MainAppWindowController.h"
#include "Windows/WindowManager.h"

#include <giomm/file.h>
#include <glibmm/convert.h>
#include <glibmm/main.h>
#include <glibmm/variant.h>
#include <gtkmm/filefilter.h>

#include <webkit/webkit.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{

// Carries the current map between files, the web view and the user. Opening and saving each run on
// their own thread, which reports back through PostToMainThread, while choosers and prompts
// continue in callbacks. MapDocuments holds the working document, whose presence marks unsaved
// work, and the saved one; its change callback refreshes the document label. One chooser or prompt
// is open at a time, tracked by m_fileChooser and m_savePrompt, and both are emptied before the
// answer is acted on so that the next question can be asked.
std::string FileName(const std::string& path)
{
    return fs::path(path).filename().string();
}

// Runs engine work of an interface action: an engine error is shown with
// the type and released; false when one was raised.
bool CatchEngineErrors(const std::function<void()>& work, unsigned type, const std::string& argument = "")
{
    // Engine errors are thrown as pointers and have to be released after they are reported.
    // Exceptions of other types are not caught here and reach the caller.
    try
    {
        work();
        return true;
    }
    catch (CError* error)
    {
        // The converted text needs a name of its own, because Report receives a bare pointer into
        // it.
        const OsString text = StringConversionMethods::ConvertStringToOsString(argument);
        CError::Report(error, type, argument.empty() ? nullptr : text.c_str());
        CError::Release(error);
    }
    return false;
}

Glib::RefPtr<Gtk::FileFilter> FilterForTypes(const std::vector<std::string>& types)
{
    auto filter = Gtk::FileFilter::create();
    std::string name;
    // The suffixes also make up the visible name: "site" and "sited" give "site, sited".
    for (const std::string& type : types)
    {
        filter->add_suffix(type);
        name += (name.empty() ? "" : ", ") + type;
    }
    filter->set_name(name);
    return filter;
}

} // namespace

void MainAppWindowController::AddDocumentActions()
{
    // Both parameterised actions take a string, and their handlers cast the variant to the
    // matching type. The group m_actions must already exist.
    const auto stringType = Glib::VariantType("s");
    m_actions->add_action_with_parameter(
        "open-existing-file", stringType,
        [this](const Glib::VariantBase& parameter) {
            OpenExistingFile(Glib::VariantBase::cast_dynamic<Glib::Variant<Glib::ustring>>(parameter).get());
        });
    m_actions->add_action("save-changes-or-save-as", [this] { SaveChangesOrSaveAs(); });
    m_actions->add_action("save-as", [this] { OpenSavePanel(nullptr); });
    m_actions->add_action_with_parameter(
        "export", stringType,
        [this](const Glib::VariantBase& parameter)
        {
            const std::string title =
                Glib::VariantBase::cast_dynamic<Glib::Variant<Glib::ustring>>(parameter).get();
            // The menu is refreshed before the lookup, so the enabled test reflects the current
            // map. An unknown title or a disabled entry does nothing.
            if (const ExportFormatMenuItem* item = ExportMenu::FindItemWithTitle(UpdateExportMenu(), title))
                if (item->IsEnabled())
                    OpenSavePanel(item);
        });
    m_actions->add_action("export-settings",
                          [this]
                          {
                              // The entry is a local copy that dies when this handler returns;
                              // OpenSavePanel copies it again for the time the chooser is open.
                              const ExportFormatMenuItem settings = ExportMenu::SettingsExportItems().front();
                              OpenSavePanel(&settings);
                          });
    m_actions->add_action("print-current-report", [this] { PrintCurrentReport(); });
    m_exportMenu = ExportMenu::SetupExportMenu();
    m_documents = std::make_unique<MapDocuments>(
        [this]
        {
            // A document can change on the save thread, so the label is updated on the main
            // thread. The state is read when the posted work runs, so it shows the latest
            // documents even if several changes are posted close together.
            PostToMainThread(
                [this]
                {
                    if (!m_documentLabel)
                        return;
                    const std::optional<QvDocument> saved = m_documents->GetSavedDocument();
                    // A saved "a.sited" with unsaved work reads "a.sited (edited)"; unsaved work
                    // without a file reads "No document (not saved)".
                    std::string text = saved ? FileName(saved->path) : "No document";
                    if (m_documents->HasUnsavedChanges())
                        text += saved ? " (edited)" : " (not saved)";
                    m_documentLabel->set_text(text);
                });
        });
}

const std::vector<ExportFormatMenuItem>& MainAppWindowController::UpdateExportMenu()
{
    // The entries are brought up to date for the current map, or for none, before they are handed
    // out. The result refers to m_exportMenu itself, so callers that keep an entry for later must
    // copy it.
    ExportFormatMenuItem::UpdateExportMenu(m_exportMenu, CSiteMap::GetCurrentMap());
    return m_exportMenu;
}

void MainAppWindowController::SetHasUnsavedChanges(bool unsaved)
{
    // An empty document without a path serves as the unsaved mark; clearing the mark removes the
    // working document altogether.
    m_documents->ChangeTempDocument(unsaved ? std::optional<QvDocument>(QvDocument{}) : std::nullopt);
}

void MainAppWindowController::SetNewTempDocument()
{
    m_documents->SetNewTempDocument();
}

void MainAppWindowController::ShowAlert(const std::string& message, const std::string& informative,
                                        Gtk::MessageType type)
{
    // Assigning a new dialog destroys one that is still open, so the latest message is the one
    // shown.
    m_documentAlert =
        std::make_unique<Gtk::MessageDialog>(*m_window, message, false, type, Gtk::ButtonsType::OK, true);
    m_documentAlert->set_name("documentAlert");
    if (!informative.empty())
        m_documentAlert->set_secondary_text(informative);
    m_documentAlert->signal_response().connect(
        [this](int)
        {
            m_documentAlert->hide();
            Glib::signal_idle().connect_once([this] { m_documentAlert.reset(); });
        });
    m_documentAlert->show();
}

void MainAppWindowController::RunFileChooser(Glib::RefPtr<Gtk::FileChooserNative> chooser,
                                             std::function<void(const std::string&)> accepted,
                                             std::function<void()> cancelled)
{
    // The request is dropped and neither callback runs. Callers that owe someone an answer
    // therefore have to make sure that no chooser is open.
    if (m_fileChooser)
        return;
    chooser->set_modal(true);
    chooser->set_current_folder(Gio::File::create_for_path(m_documents->GetOpenSavePanelInitialDirectory()));
    // A native chooser is not held by the window, so this reference keeps it alive and also marks
    // that one is open.
    m_fileChooser = chooser;
    chooser->signal_response().connect(
        [this, chooser, accepted = std::move(accepted), cancelled = std::move(cancelled)](int response)
        {
            // The folder is remembered after a cancel too, so the next chooser starts where the
            // user last looked.
            if (const Glib::RefPtr<Gio::File> folder = chooser->get_current_folder())
                m_documents->SetOpenSavePanelInitialDirectory(folder->get_path());
            const Glib::RefPtr<Gio::File> file = chooser->get_file();
            const std::string path = file ? file->get_path() : std::string();
            chooser->hide();
            // The chooser goes once its own signal has returned; the
            // controller counts it gone at once, so that what the answer
            // leads to may ask again.
            Glib::signal_idle().connect_once([closing = std::move(m_fileChooser)] {});
            // A file without a local path yields an empty string and is treated like a cancel,
            // because the code that follows works on paths.
            if (response == Gtk::ResponseType::ACCEPT && !path.empty())
            {
                m_documents->SetOpenSavePanelInitialDirectory(fs::path(path).parent_path().string());
                accepted(path);
            }
            else if (cancelled)
                cancelled();
        });
    chooser->show();
}

// Opening.

void MainAppWindowController::OpenExistingFile(const std::string& purpose)
{
    // This check comes before the prompt as well as the chooser, so a repeated menu command cannot
    // start a second round of questions.
    if (m_fileChooser || m_savePrompt)
        return;
    std::vector<std::string> types;
    std::string title;
    if (purpose == "import-map-data")
    {
        types = {"csv"};
        title = "Import Map Data";
    }
    else if (purpose == "import-settings")
    {
        types = {"sset"};
        title = "Import Settings";
    }
    else
    {
        types = {"site", "sited", "htm", "html", "xhtml", "pdf", "css"};
        title = "Open";
    }
    // The types and title are captured by value, because for "open" this runs from the prompt's
    // answer, after the method has returned.
    const auto choose = [this, types, title](std::optional<QvDocument> remembered)
    {
        auto chooser = Gtk::FileChooserNative::create(title, *m_window, Gtk::FileChooser::Action::OPEN,
                                                      "_Open", "_Cancel");
        chooser->add_filter(FilterForTypes(types));
        RunFileChooser(
            chooser, [this](const std::string& path) { OpenFileWithLocation(path); },
            [this, remembered]
            {
                // "Don't Save" and then no file keeps the work unsaved.
                if (remembered)
                    m_documents->ChangeTempDocument(remembered);
            });
    };
    // Imports go straight to the chooser: they do not open another document, so there is no
    // unsaved work to ask about. Any other purpose but "open" takes this way too, even with the
    // general file types.
    if (purpose != "open")
    {
        choose(std::nullopt);
        return;
    }
    // Read before the prompt, because answering "Don't Save" clears the working document; a
    // chooser cancelled after that puts this copy back.
    const std::optional<QvDocument> remembered = m_documents->GetTempDocument();
    SaveUnsavedChangesWithPromptMessage("", true,
                                        [choose, remembered](SaveChoice choice)
                                        {
                                            if (choice != SaveChoice::Cancel)
                                                choose(remembered);
                                        });
}

// Returns false only when a document is to be opened while the host is not idle. True means that
// the file was passed on or the job started, not that it succeeded; failures are shown by the work
// itself.
bool MainAppWindowController::OpenFileWithLocation(const std::string& path)
{
    switch (DocumentRules::KindOfLocation(path))
    {
    case DocumentRules::OpenKind::ImportMapData:
        ImportMapData(path);
        return true;
    case DocumentRules::OpenKind::LoadSettings:
        LoadSettings(path);
        return true;
    case DocumentRules::OpenKind::ShowInWebView:
        // An address can only be made from an absolute path, so a relative one is completed first.
        LoadURL(Glib::filename_to_uri(fs::absolute(path).string()));
        return true;
    case DocumentRules::OpenKind::OpenDocument:
        break;
    }
    if (AppGetState() != kHostIdle)
        return false;
    // An idle host means that the previous job has already posted its result, so this join should
    // have next to nothing to wait for.
    if (m_openJob.joinable())
        m_openJob.join();
    // Both records are cleared before the job starts, so a failed open leaves no document instead
    // of the name of the previous one.
    m_documents->ChangeTempDocumentAndSavedDocument(std::nullopt, std::nullopt);
    AppSetBusy();
    AppResetProgress();
    GetApplicationWindowManager().OpenOpenSaveProgressWindow("Opening", FileName(path));
    // The engine opens the path that DocumentPathOf returns, while the path the user picked is the
    // one shown in the progress window and recorded on success.
    const OsString location =
        StringConversionMethods::ConvertStringToOsString(DocumentRules::DocumentPathOf(path));
    m_openJob = std::jthread(
        [this, path, location]
        {
            bool opened = false;
            // Nothing may leave the thread function: an exception that escaped it would end the
            // program. The last handler covers whatever is not an engine error.
            try
            {
                opened = OpenMapOnThread(location) != nullptr;
            }
            catch (CError* error)
            {
                CError::Report(error, kMessageBoxWarning, location.c_str());
                CError::Release(error);
            }
            catch (...)
            {
                AppMessageBox((L"Unable to open the file " + location + L".").c_str(), kMessageBoxError);
            }
            PostToMainThread(
                [this, path, opened]
                {
                    // The document is recorded before the busy state ends, so work that waits for
                    // the host to be idle finds the new document in place.
                    DocumentOpened(path, opened);
                    AppStopBusy();
                });
        });
    return true;
}

void MainAppWindowController::DocumentOpened(const std::string& path, bool opened)
{
    if (!opened)
        return;
    m_documentPath = path;
    m_documents->ChangeTempDocumentAndSavedDocument(std::nullopt,
                                                    QvDocument::CreateDocumentWithContentsOfPath(path));
    CSiteMap* const map = CSiteMap::GetCurrentMap();
    // A map that cannot be shown gets a temporary save, and the result counts as a new working
    // document, so the user is asked about it before it is lost.
    if (map && !map->ShowInBrowser(0))
    {
        CatchEngineErrors([map] { map->SaveTemp(kSaveTempAfterEdit, false); }, kMessageBoxWarning);
        SetNewTempDocument();
    }
}

// The unsaved-work prompt.

void MainAppWindowController::SaveUnsavedChangesWithPromptMessage(const std::string& message,
                                                                  bool offerDontSave,
                                                                  std::function<void(SaveChoice)> done)
{
    // A working document whose map is gone holds nothing to save. (An
    // unsaved mark without a file, SetHasUnsavedChanges, stays.)
    const std::optional<QvDocument> working = m_documents->GetTempDocument();
    if (!CSiteMap::GetCurrentMap() && working && !working->path.empty())
        m_documents->ChangeTempDocument(std::nullopt);
    if (!m_documents->HasUnsavedChanges())
    {
        // Without unsaved work the answer comes at once, within this call, and no prompt is shown.
        // Callers must be ready for that as well as for a later answer.
        done(SaveChoice::DontSave);
        return;
    }
    if (m_savePrompt || m_fileChooser)
    {
        // One question at a time: a second request is a cancel.
        done(SaveChoice::Cancel);
        return;
    }
    const DocumentRules::SavePromptTexts texts = DocumentRules::MakeSavePromptTexts(
        m_documents->CanSaveChangesToCurrentDocument(), DocumentRules::GetHomePageAddress(), message);
    m_savePrompt = std::make_unique<Gtk::MessageDialog>(
        *m_window, texts.message, false, Gtk::MessageType::QUESTION, Gtk::ButtonsType::NONE, true);
    m_savePrompt->set_name("saveChangesPrompt");
    m_savePrompt->set_secondary_text(texts.informative);
    m_savePrompt->add_button("Save", Gtk::ResponseType::YES)->set_name("saveButton");
    // Without this button the user can only save or cancel, for callers that cannot go on without
    // a saved file.
    if (offerDontSave)
        m_savePrompt->add_button("Don't Save", Gtk::ResponseType::NO)->set_name("dontSaveButton");
    m_savePrompt->add_button("Cancel", Gtk::ResponseType::CANCEL)->set_name("cancelButton");
    m_savePrompt->set_default_response(Gtk::ResponseType::YES);
    m_savePrompt->signal_response().connect(
        [this, done = std::move(done)](int response)
        {
            // The prompt goes once its own signal has returned; the
            // controller counts it gone at once, so that a quit right after
            // a cancel asks again (an idle callback can wait behind busy
            // timers for a long time).
            std::shared_ptr<Gtk::MessageDialog> closing(std::move(m_savePrompt));
            closing->hide();
            Glib::signal_idle().connect_once([closing] {});
            // "Don't Save" drops the working document before the caller goes on, so a check for
            // unsaved work made after that does not ask again.
            if (response == Gtk::ResponseType::NO)
            {
                m_documents->ChangeTempDocument(std::nullopt);
                done(SaveChoice::DontSave);
                return;
            }
            // Closing the window or pressing Escape arrives as a different response from the
            // Cancel button, so whatever is not Save counts as a cancel.
            if (response != Gtk::ResponseType::YES)
            {
                done(SaveChoice::Cancel);
                return;
            }
            // The save runs on its job; only a save while terminating is
            // waited for, so that quitting goes on once it is written.
            const bool terminating = AppGetState() == kHostTerminating;
            // The terminating state is read before the save begins, because SaveReport calls
            // AppSetBusy. The result is taken from the documents and not from the start of the
            // job: a save that fails leaves the unsaved mark, and the caller gets Cancel.
            const auto saved = [this, done, terminating](bool started)
            {
                if (started && terminating)
                    WaitForSaveJob();
                done(!m_documents->HasUnsavedChanges() ? SaveChoice::Saved : SaveChoice::Cancel);
            };
            // Three cases: a document with its own file is saved there, a map without one asks for
            // a place, and with no map there is nothing to write, so the working document is
            // dropped.
            if (SaveChangesToCurrentDocument())
                saved(true);
            else if (CSiteMap::GetCurrentMap())
                AskForSaveLocation(saved);
            else
            {
                m_documents->ChangeTempDocument(std::nullopt);
                saved(false);
            }
        });
    m_savePrompt->show();
}

// Calls done with true after a path was chosen and with false after a cancel. True says that a
// save may have been started, not that it has finished.
void MainAppWindowController::AskForSaveLocation(std::function<void(bool)> done)
{
    auto chooser =
        Gtk::FileChooserNative::create("Save", *m_window, Gtk::FileChooser::Action::SAVE, "_Save", "_Cancel");
    chooser->add_filter(FilterForTypes({"sited"}));
    chooser->set_current_name("Untitled.sited");
    RunFileChooser(
        chooser,
        [this, done](const std::string& path)
        {
            // The map is looked up again, because it may have changed or gone while the chooser
            // was open.
            if (CSiteMap* const map = CSiteMap::GetCurrentMap())
                SaveReport(map, path, true);
            done(true);
        },
        [done] { done(false); });
}

// Saving.

void MainAppWindowController::SaveChangesOrSaveAs()
{
    // A document that cannot be saved in place, for instance one without a file, falls back to
    // Save As.
    if (!SaveChangesToCurrentDocument())
        OpenSavePanel(nullptr);
}

// True means that the save job was started; its outcome shows later in the documents. Reading the
// path below relies on CanSaveChangesToCurrentDocument being true only when there is a saved
// document.
bool MainAppWindowController::SaveChangesToCurrentDocument()
{
    CSiteMap* const map = CSiteMap::GetCurrentMap();
    if (!m_documents->CanSaveChangesToCurrentDocument() || !map)
        return false;
    SaveReport(map, m_documents->GetSavedDocument()->path, true);
    return true;
}

void MainAppWindowController::WaitForSaveJob()
{
    // The job may show an error, which needs the main loop: it keeps
    // running meanwhile.
    if (m_saveJobRunning)
        RunMainLoopUntil([this] { return !m_saveJobRunning; });
    // The flag falls at the very end of the job, so this join is short. It must not be reached
    // from the job itself, since a thread cannot join itself.
    if (m_saveJob.joinable())
        m_saveJob.join();
}

void MainAppWindowController::SaveReport(CSiteMap* map, const std::string& path, bool siteFile)
{
    // One save at a time: the one before ends first.
    WaitForSaveJob();
    AppSetBusy();
    AppResetProgress();
    GetApplicationWindowManager().OpenOpenSaveProgressWindow("Saving", FileName(path));
    // Set before the thread starts. Set afterwards, it could overwrite the false of a job that had
    // already ended, and WaitForSaveJob would wait forever.
    m_saveJobRunning = true;
    m_saveJob = std::jthread(
        [this, map, path, siteFile]
        {
            bool saved = false;
            try
            {
                // The job works on the map pointer it was given, so that map has to stay alive
                // until the job ends.
                saved = DocumentRules::SaveReport(*map, path, siteFile);
            }
            catch (CError* error)
            {
                CError::Report(error, kMessageBoxWarning);
                CError::Release(error);
            }
            // Only a site file becomes the saved document. An export passes false here, so it
            // neither clears the unsaved mark nor changes the document's path.
            if (saved && siteFile)
            {
                // Done on the job and not posted, so that the unsaved mark is already cleared when
                // WaitForSaveJob returns and the prompt reads it.
                m_documents->ChangeTempDocumentAndSavedDocument(
                    std::nullopt, QvDocument::CreateDocumentWithContentsOfPath(path));
                PostToMainThread(
                    [this, path]
                    {
                        m_documentPath = path;
                        // The map is fetched anew, because the current one may have changed
                        // between the save and this posted step.
                        if (CSiteMap* const current = CSiteMap::GetCurrentMap())
                            current->ShowInBrowser(0);
                    });
            }
            AppStopBusy();
            // Lowered last: whoever waits for this flag finds the documents updated and the busy
            // state ended.
            m_saveJobRunning = false;
        });
}

// Without an item this is Save As for a site file; with one it is an export that starts from the
// item's format.
void MainAppWindowController::OpenSavePanel(const ExportFormatMenuItem* item)
{
    if (m_fileChooser || m_savePrompt)
        return;
    // Copied, because the pointer may refer to the export menu or to a local of the caller, and
    // the answer comes after this method has returned.
    const std::optional<ExportFormatMenuItem> chosen =
        item ? std::optional<ExportFormatMenuItem>(*item) : std::nullopt;
    const std::vector<std::string> types =
        chosen ? chosen->GetAllowedFiletypes() : std::vector<std::string>{"sited"};
    const std::string title = chosen ? ExportMenu::TitleWithoutEllipsis(chosen->GetTitle()) : "Save As";
    auto chooser = Gtk::FileChooserNative::create(title, *m_window, Gtk::FileChooser::Action::SAVE,
                                                  chosen ? "_Export" : "_Save", "_Cancel");
    chooser->add_filter(FilterForTypes(types));
    // Takes the first allowed type, so the list must not be empty; for Save As the suggestion is
    // "Untitled.sited".
    chooser->set_current_name("Untitled." + types.front());
    // The format can still change in the chooser: one choice per entry.
    std::vector<ExportFormatMenuItem> choices;
    // Settings exports are offered among themselves, since they do not depend on a map; other
    // formats offer the visible entries of the refreshed export menu.
    if (chosen && chosen->GetFormatToExportTo() == ExportFormat::Settings)
        choices = ExportMenu::SettingsExportItems();
    else if (chosen)
        for (const ExportFormatMenuItem& entry : UpdateExportMenu())
            if (entry.IsVisible())
                choices.push_back(entry);
    if (!choices.empty())
    {
        std::vector<Glib::ustring> ids, labels;
        // Each id is the position in choices, written as text. If the chosen entry is third, "2"
        // is preselected; if it is not in the list, the first entry is.
        std::string selected = "0";
        for (size_t n = 0; n < choices.size(); ++n)
        {
            ids.push_back(std::to_string(n));
            labels.push_back(ExportMenu::TitleWithoutEllipsis(choices[n].GetTitle()));
            if (choices[n].SameExportAs(*chosen))
                selected = std::to_string(n);
        }
        chooser->add_choice("format", "Export Format:", ids, labels);
        chooser->set_choice("format", selected);
    }
    RunFileChooser(chooser,
                   [this, chooser, chosen, choices](const std::string& path)
                   {
                       if (!chosen)
                       {
                           if (CSiteMap* const map = CSiteMap::GetCurrentMap())
                               SaveReport(map, path, true);
                           return;
                       }
                       size_t index = 0;
                       if (!choices.empty())
                           index = std::stoul(chooser->get_choice("format").raw());
                       // The id is turned back into a position. With no choices the index 0 is not
                       // below the size 0, so the original item is used.
                       ExportToPath(index < choices.size() ? choices[index] : *chosen, path);
                   });
}

// Exports and imports.

void MainAppWindowController::ExportToPath(const ExportFormatMenuItem& item, const std::string& path)
{
    // Settings are dealt with first because they need no map. The remaining formats come after the
    // map check and do nothing without one.
    switch (item.GetFormatToExportTo())
    {
    case ExportFormat::Settings:
        SaveSettings(path);
        return;
    case ExportFormat::RecordedForms:
        // Recorded forms have no export yet.
        return;
    default:
        break;
    }
    CSiteMap* const map = CSiteMap::GetCurrentMap();
    if (!map)
        return;
    switch (item.GetFormatToExportTo())
    {
    case ExportFormat::HtmlMap:
        SaveReport(map, path, false);
        return;
    case ExportFormat::SvgDrawing:
    {
        // Starts as true so that an engine error, which CatchEngineErrors has already shown, does
        // not bring up a second alert; only a drawing that returns false does.
        bool drawn = true;
        CatchEngineErrors([&] { drawn = ReportExport::ExportSvg(path, *map); }, kMessageBoxWarning);
        if (!drawn)
            ShowAlert(ReportExport::kSvgExportFailedMessage, ReportExport::kSvgExportFailedInformative,
                      Gtk::MessageType::WARNING);
        return;
    }
    case ExportFormat::XslCsv:
    case ExportFormat::XslXml:
    {
        // The error code keeps the file check from throwing. When the template is missing or is
        // not a regular file, nothing is exported.
        std::error_code error;
        if (fs::is_regular_file(item.GetXSLTemplatePath(), error))
            CatchEngineErrors([&]
                              { ReportExport::ExportToFileLocation(path, item.GetXSLTemplatePath(), *map); },
                              kMessageBoxWarning);
        return;
    }
    default:
        return;
    }
}

void MainAppWindowController::SaveSettings(const std::string& path)
{
    CatchEngineErrors([&] { ReportExport::SaveSettings(path); }, kMessageBoxWarning);
}

void MainAppWindowController::LoadSettings(const std::string& path)
{
    // The confirmation appears only if no engine error was raised; otherwise the error message
    // stands alone.
    if (CatchEngineErrors([&] { ReportExport::LoadSettings(path); }, kMessageBoxWarning))
        ShowAlert(ReportExport::kLoadedSettingsMessage, "", Gtk::MessageType::INFO);
}

void MainAppWindowController::ImportMapData(const std::string& path)
{
    CSiteMap* const map = CSiteMap::GetCurrentMap();
    if (!map)
        return;
    ReportExport::MapDataImport result;
    // The path is passed along so that an error message can name the file. After an error the
    // documents keep their state.
    if (!CatchEngineErrors([&] { result = ReportExport::ImportMapData(path, *map); }, 0, path))
        return;
    // The imported data is now part of the map but in no file, so it is marked as unsaved work
    // before any warning is shown.
    SetNewTempDocument();
    if (const std::optional<std::string> text = ReportExport::ImportAlertText(result))
        ShowAlert(ReportExport::kImportAlertMessage, *text, Gtk::MessageType::WARNING);
}

// Printing.

void MainAppWindowController::PrintCurrentReport()
{
    if (!m_webView)
        return;
    WebKitPrintOperation* const operation = webkit_print_operation_new(m_webView->GetWebKitView());
    webkit_print_operation_run_dialog(operation, m_window->gobj());
    g_object_unref(operation);
}

void MainAppWindowController::PrintCurrentReportToFile(const std::string& pdfPath,
                                                       std::function<void(bool)> done)
{
    // One print to a file at a time. With no view, or while an operation is held, the answer is
    // false at once and the running operation is not disturbed.
    if (!m_webView || m_printOperation)
    {
        done(false);
        return;
    }
    WebKitPrintOperation* const operation = webkit_print_operation_new(m_webView->GetWebKitView());
    GtkPrintSettings* const settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    // The path has to be absolute, since filename_to_uri throws for a relative one.
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, Glib::filename_to_uri(pdfPath).c_str());
    webkit_print_operation_set_print_settings(operation, settings);
    g_object_unref(settings);
    // The reference from webkit_print_operation_new is kept here for the whole print, which goes
    // on after this method returns; the idle step below releases it.
    m_printOperation = G_OBJECT(operation);
    struct Finish
    {
        MainAppWindowController* controller;
        std::function<void(bool)> done;
        bool failed = false;
    };
    // Shared by both handlers and owned by the "finished" one, whose destroy function deletes it
    // when that connection goes away.
    auto* const finish = new Finish{this, std::move(done)};
    // WebKit sends "finished" after "failed" too, so the failure is only noted here and done is
    // called from one place.
    g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError*, gpointer data) {
                         static_cast<Finish*>(data)->failed = true;
                     }),
                     finish);
    g_signal_connect_data(
        operation, "finished",
        G_CALLBACK(+[](WebKitPrintOperation*, gpointer data)
                   {
                       auto* const state = static_cast<Finish*>(data);
                       const bool ok = !state->failed;
                       MainAppWindowController* const controller = state->controller;
                       // Moved out of the shared state so that the call no longer depends on it.
                       // The operation is still held while done runs, so another print started
                       // from inside it is answered with false.
                       std::function<void(bool)> done = std::move(state->done);
                       // The operation goes once its own signal has returned.
                       Glib::signal_idle().connect_once(
                           [controller]
                           {
                               if (controller->m_printOperation)
                                   g_object_unref(controller->m_printOperation);
                               controller->m_printOperation = nullptr;
                           });
                       done(ok);
                   }),
        finish, +[](gpointer data, GClosure*) { delete static_cast<Finish*>(data); }, GConnectFlags(0));
    // Prints without a dialog, using the settings above, and returns before the file is written;
    // the result comes through done.
    webkit_print_operation_print(operation);
}
