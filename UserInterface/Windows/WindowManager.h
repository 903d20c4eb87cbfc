#pragma once
// Opens and closes every window of the program except dialogs and popovers,
// keeping one controller per window (none while the window is closed): the
// licence agreement or the main window first, then About and the open/save
// progress window. It gives each window its size and title; the desktop
// places windows (a GTK 4 program cannot).
#include <gtkmm/application.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AppDelegate;
class CustomWindowController;
class EULAWindowController;
class MainAppWindowController;
class AboutWindowController;
class CheckWindowController;
class OpenSaveProgressWindowController;
class ScanScheduleWindowController;
class PreferencesWindowController;
class LeftMenuAttachedWindow;

class WindowManager
{
public:
    struct Size
    {
        int width;
        int height;
    };
    static constexpr Size kEulaWindowSize{650, 504};
    static constexpr Size kMainApplicationWindowMinimumSize{1250, 720};
    static constexpr Size kMainApplicationWindowMaximumSize{9000, 9000};
    static constexpr Size kAboutWindowSize{500, 310};
    static constexpr Size kOpenSaveProgressWindowSize{420, 100};
    static constexpr Size kScanScheduleWindowSize{750, 510};
    static constexpr Size kScanOptionsWindowSize{900, 660};
    static constexpr Size kCheckWindowSize{560, 340};

    WindowManager(AppDelegate& delegate, const Glib::RefPtr<Gtk::Application>& application);
    ~WindowManager();

    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // The first window: the agreement when the accepted build is not this
    // build, else the main window.
    void ApplicationHasFinishedLaunching();
    // The build the agreement is accepted for.
    static int64_t GetAppBuildNumber();

    void OpenEULAWindow();
    // Records the accepted build, opens the main window and closes the agreement.
    void CloseEULAWindow();
    void OpenMainApplicationWindow();
    // A second request brings the open window to the front.
    void OpenAboutWindow();
    void CloseAboutWindow();
    // Modal over the main window; does nothing while one is open.
    void OpenOpenSaveProgressWindow(const std::string& operation, const std::string& fileName);
    void CloseOpenSaveProgressWindow();
    // Modal over the main window; a second request brings it to the front.
    // The list is read from disk at each opening.
    void OpenScanScheduleWindow();
    // Also closes its editor; nothing is saved.
    void CloseScanScheduleWindow();
    ScanScheduleWindowController* GetScanScheduleWindowController()
    {
        return m_scanScheduleWindowController.get();
    }
    // The scan-options window, modal over the main window; a second request
    // brings it to the front.
    void OpenScanOptionsWindow();
    void CloseScanOptionsWindow();
    PreferencesWindowController* GetScanOptionsWindowController()
    {
        return m_scanOptionsWindowController.get();
    }
    // The scan-options tab shown last (rows as shown, Blocks 0).
    int GetSelectedScanOptionsLeftTab() const { return m_selectedScanOptionsLeftTab; }
    void SetSelectedScanOptionsLeftTab(int row) { m_selectedScanOptionsLeftTab = row; }
    // Says that the settings are back at their factory defaults.
    void ShowFactoryResetDone(Gtk::Window* parent);
    Gtk::Window* GetFactoryResetDoneAlert() { return m_factoryResetDone.get(); }
    // The new-scan dialog, modal over the main window; a second request
    // brings it to the front.
    void OpenCheckWindow();
    void CloseCheckWindow();
    CheckWindowController* GetCheckWindowController() { return m_checkWindowController.get(); }
    // Closes the windows that belong to no running work.
    void CloseNonRunningWindows();
    // The bubble that counts the running downloads, without an arrow, in the
    // lower right corner of the reference view of the parent window. One at
    // a time: while it is open a request does nothing (the caller updates its
    // view); a request without a view, parent or reference does nothing. The
    // view goes back to its owner when the bubble closes.
    void OpenDownloadProgressWindow(Gtk::Widget* view, Gtk::Window* parentWindow, Gtk::Widget* referenceView);
    void CloseDownloadProgressWindow();
    LeftMenuAttachedWindow* GetDownloadProgressWindow() { return m_downloadProgressWindow.get(); }

    EULAWindowController* GetEULAWindowController() { return m_licenceAgreementWindowController.get(); }
    MainAppWindowController* GetMainApplicationWindowController()
    {
        return m_mainApplicationWindowController.get();
    }
    AboutWindowController* GetAboutWindowController() { return m_abWindowController.get(); }
    OpenSaveProgressWindowController* GetOpenSaveProgressWindowController()
    {
        return m_osWindowController.get();
    }

    AppDelegate& GetAppDelegate() { return m_delegate; }
    // Asks to quit by the program's quit rules.
    void TerminateApplication();

private:
    void ConfigureWindowToShow(CustomWindowController& controller, Size size, const std::string& title,
                               bool resizable);
    // Lets go of a controller once the main loop has finished with its window.
    template <typename Controller> void Forget(std::unique_ptr<Controller>& controller);

    AppDelegate& m_delegate;
    Glib::RefPtr<Gtk::Application> m_application;
    std::unique_ptr<EULAWindowController> m_licenceAgreementWindowController;
    std::unique_ptr<MainAppWindowController> m_mainApplicationWindowController;
    std::unique_ptr<AboutWindowController> m_abWindowController;
    std::unique_ptr<OpenSaveProgressWindowController> m_osWindowController;
    std::unique_ptr<ScanScheduleWindowController> m_scanScheduleWindowController;
    std::unique_ptr<PreferencesWindowController> m_scanOptionsWindowController;
    std::unique_ptr<CheckWindowController> m_checkWindowController;
    int m_selectedScanOptionsLeftTab = 0;
    std::unique_ptr<Gtk::Window> m_factoryResetDone;
    std::vector<std::unique_ptr<CustomWindowController>> m_closing;
    std::unique_ptr<LeftMenuAttachedWindow> m_downloadProgressWindow;
};
