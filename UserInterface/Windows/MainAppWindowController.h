#pragma once
// The main window. So far it holds the web view, a status line, the document
// it shows, the unsaved-changes prompt and opening a document on the open
// queue; its scan controls, menus and map views come later.
#include "Windows/CustomWindowController.h"

#include <gtkmm/button.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

class CustomWebView;

class MainAppWindowController : public CustomWindowController
{
public:
    explicit MainAppWindowController(WindowManager& manager);
    ~MainAppWindowController() override;

    enum class SaveChoice
    {
        Cancel,
        DontSave,
        Saved,
    };
    // Asks about unsaved changes (none: answers at once without asking). The
    // answer comes to done on the main thread; message replaces the standard
    // question when given.
    void SaveUnsavedChangesWithPromptMessage(const std::string& message, bool offerDontSave,
                                             std::function<void(SaveChoice)> done);
    void SetHasUnsavedChanges(bool unsaved) { m_hasUnsavedChanges = unsaved; }
    bool HasUnsavedChanges() const { return m_hasUnsavedChanges; }

    // Opens a saved report on the open queue; false when one cannot start now.
    bool OpenFileWithLocation(const std::string& path);
    // The document the window shows, empty while none.
    const std::string& GetDocumentPath() const { return m_documentPath; }

    // The host's reports.
    void UpdateProgressIndicator(double percent);
    void UpdateScanProgressStatus(const std::string& text);
    void UpdateCounts(const std::string& scanned, const std::string& found, const std::string& secondsLeft);

    CustomWebView* GetWebView() { return m_webView; }
    Gtk::Label* GetStatusLabel() { return m_statusLabel; }
    // Where sheets attach.
    Gtk::Overlay& GetContentOverlay() { return *m_contentOverlay; }

protected:
    void WindowDidLoad() override;
    void DefineColours() override;

private:
    void DocumentOpened(const std::string& path, bool opened);

    Gtk::Overlay* m_contentOverlay = nullptr;
    Gtk::Label* m_statusLabel = nullptr;
    Gtk::Label* m_documentLabel = nullptr;
    CustomWebView* m_webView = nullptr;
    std::unique_ptr<Gtk::MessageDialog> m_savePrompt;
    bool m_hasUnsavedChanges = false;
    std::string m_documentPath;
    std::jthread m_openJob;
};
