#pragma once
// The engine's host in the desktop program: what the engine reports goes to
// the windows on the main loop's thread; a message box is a modal dialog
// that the calling thread waits on.
#include "Host/HostSink.h"

#include <memory>

namespace Gtk
{
class MessageDialog;
}
class MainAppWindowController;
class WindowManager;

class GtkHost : public CHostSink, public CHostMainQueue
{
public:
    GtkHost();
    ~GtkHost() override;

    // Installs the host (AppSetHost) for the life of the object.
    void Install();
    void SetWindowManager(WindowManager* manager) { m_windowManager = manager; }

    // The message box shown now, if any (for the self-test).
    Gtk::MessageDialog* GetMessageBox() { return m_messageBox.get(); }

    // CHostSink
    void UpdateProgressIndicator(double percent) override;
    void UpdateScanProgressStatus(const OsString& text) override;
    void UpdateCounts(const utfstring& scanned, const utfstring& found,
                      const utfstring& secondsLeft) override;
    void ReportMessage(const utfstring& message, unsigned type) override;
    void StopBusy() override;
    void SelectStyleControls() override;
    // The main window's pages take the recent scans of the scan that ended.
    void SetWebViewScripts() override;
    // The end of a scan.
    void HideScanProgressWindow() override;
    void SetNewTempDocument() override;
    void ChangeSavedDocument(const OsString& path) override;
    void ShowReportWithLocation(const utfstring& address) override;

    // CHostMainQueue
    bool IsMainThread() const override;
    void Post(std::function<void()> work) override;
    void PerformAndWait(std::function<void()> work) override;

private:
    MainAppWindowController* GetMainWindow() const;

    WindowManager* m_windowManager = nullptr;
    std::unique_ptr<Gtk::MessageDialog> m_messageBox;
    bool m_installed = false;
};
