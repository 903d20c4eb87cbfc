/*
 * Creates a controller when a window is asked for, sizes and shows its window, and drops the
 * controller when the window closes. The Open methods let ConfigureWindowToShow load a
 * controller's window before they touch it; the Close methods for controllers pass them to Forget,
 * which hides the window and leaves its destruction to the idle loop. An empty pointer means that
 * the window is closed, so the pointers double as the state the Open methods test. Quitting is
 * left to the AppDelegate.
 */
#include "Windows/WindowManager.h"

#include "App/AppDelegate.h"
#include "Controls/Geometry/AttachedWindowGeometry.h"
#include "Controls/LeftMenuAttachedWindow.h"
#include "Look/UserInterfaceColours.h"
#include "Look/WidgetStyle.h"
#include "Platform/AppHost.h"
#include "ScanOptions/PreferencesWindowController.h"
#include "Schedules/ScanScheduleWindowController.h"
#include "Settings/Prefs.h"
#include "Settings/PrefsStore.h"
#include "Windows/AboutWindowController.h"
#include "Windows/CheckWindowController.h"
#include "Windows/EULAWindowController.h"
#include "Windows/MainAppWindowController.h"
#include "Windows/OpenSaveProgressWindowController.h"

#include <glibmm/main.h>
#include <gtkmm/messagedialog.h>

WindowManager::WindowManager(AppDelegate& delegate, const Glib::RefPtr<Gtk::Application>& application)
    : m_delegate(delegate), m_application(application)
{
}

WindowManager::~WindowManager()
{
    // The bubble goes before the window it stands on.
    CloseDownloadProgressWindow();
}

int64_t WindowManager::GetAppBuildNumber()
{
    return AppGetBuild();
}

void WindowManager::ApplicationHasFinishedLaunching()
{
    // Any difference counts, so going back to an older build shows the agreement again: 42 stored
    // and 41 running opens it.
    if (g_thePrefs.m_eulaBuild.m_value != GetAppBuildNumber())
        OpenEULAWindow();
    else
        OpenMainApplicationWindow();
}

void WindowManager::ConfigureWindowToShow(CustomWindowController& controller, Size size,
                                          const std::string& title, bool resizable)
{
    controller.LoadWindow();
    Gtk::Window& window = controller.GetWindow();
    window.set_default_size(size.width, size.height);
    // The request equals the default size, which makes that the smallest size as well;
    // OpenMainApplicationWindow lowers it afterwards.
    window.set_size_request(size.width, size.height);
    window.set_resizable(resizable);
    window.set_title(title);
    // A Gtk::Application keeps running while it has windows, so the window is registered with it.
    m_application->add_window(window);
}

template <typename Controller> void WindowManager::Forget(std::unique_ptr<Controller>& controller)
{
    // An empty pointer is accepted, so the Close methods can be called with nothing open.
    if (!controller)
        return;
    controller->GetWindow().hide();
    // A Close method may run inside a signal of the window it closes, and destroying the window
    // here would pull it from under its own handler. The move also empties the caller's pointer at
    // once, so a new window can be opened before the idle callback destroys the old one.
    m_closing.push_back(std::move(controller));
    // When several controllers are let go in one turn, the first callback clears them all and the
    // later ones find the list empty.
    Glib::signal_idle().connect_once([this] { m_closing.clear(); });
}

void WindowManager::OpenEULAWindow()
{
    if (m_licenceAgreementWindowController)
        return;
    m_licenceAgreementWindowController = std::make_unique<EULAWindowController>(*this);
    ConfigureWindowToShow(*m_licenceAgreementWindowController, kEulaWindowSize, "Tallisk", false);
    Gtk::Window& window = m_licenceAgreementWindowController->GetWindow();
    // Closing the agreement quits: the main window does not exist yet.
    window.signal_close_request().connect(
        [this]
        {
            // Returning true afterwards stops GTK from destroying the window, so it stays if the
            // program does not quit.
            TerminateApplication();
            return true;
        },
        false);
    window.present();
}

void WindowManager::CloseEULAWindow()
{
    if (!m_licenceAgreementWindowController)
        return;
    // The accepted build counts for this run even when the store cannot be opened; it is then not
    // saved.
    g_thePrefs.m_eulaBuild.m_value = GetAppBuildNumber();
    if (OpenPrefsStore(nullptr) == 0)
    {
        g_thePrefs.m_eulaBuild.Save();
        ClosePrefsStore();
    }
    // The main window opens before the agreement goes, so that the application is not left without
    // a window, which would end it.
    OpenMainApplicationWindow();
    Forget(m_licenceAgreementWindowController);
}

void WindowManager::OpenMainApplicationWindow()
{
    if (m_mainApplicationWindowController)
        return;
    m_mainApplicationWindowController = std::make_unique<MainAppWindowController>(*this);
    // The window opens at 1270 by 720, twenty wider than its minimum. ConfigureWindowToShow makes
    // that the minimum too, so the size request below sets it back to 1250 by 720.
    ConfigureWindowToShow(
        *m_mainApplicationWindowController,
        {kMainApplicationWindowMinimumSize.width + 20, kMainApplicationWindowMinimumSize.height}, "Tallisk",
        true);
    Gtk::Window& window = m_mainApplicationWindowController->GetWindow();
    window.set_size_request(kMainApplicationWindowMinimumSize.width,
                            kMainApplicationWindowMinimumSize.height);
    window.signal_close_request().connect(
        [this]
        {
            TerminateApplication();
            return true;
        },
        false);
    // The delegate gets a plain pointer; the controller stays owned here.
    m_delegate.SetMainApplicationWindowController(m_mainApplicationWindowController.get());
    window.present();
}

void WindowManager::OpenAboutWindow()
{
    if (m_abWindowController)
    {
        m_abWindowController->GetWindow().present();
        return;
    }
    m_abWindowController = std::make_unique<AboutWindowController>(*this);
    ConfigureWindowToShow(*m_abWindowController, kAboutWindowSize, "", false);
    if (m_mainApplicationWindowController)
        m_abWindowController->GetWindow().set_transient_for(m_mainApplicationWindowController->GetWindow());
    m_abWindowController->GetWindow().present();
}

void WindowManager::CloseAboutWindow()
{
    Forget(m_abWindowController);
}

void WindowManager::OpenOpenSaveProgressWindow(const std::string& operation, const std::string& fileName)
{
    if (m_osWindowController)
        return;
    m_osWindowController = std::make_unique<OpenSaveProgressWindowController>(*this);
    ConfigureWindowToShow(*m_osWindowController, kOpenSaveProgressWindowSize, "", false);
    m_osWindowController->SetOperation(operation, fileName);
    Gtk::Window& window = m_osWindowController->GetWindow();
    if (m_mainApplicationWindowController)
        window.set_transient_for(m_mainApplicationWindowController->GetWindow());
    window.set_modal(true);
    // This takes away the close button; the handler below also refuses close requests that come
    // another way, such as from the keyboard.
    window.set_deletable(false);
    // Closed by the work's end only.
    window.signal_close_request().connect([] { return true; }, false);
    window.present();
}

void WindowManager::CloseOpenSaveProgressWindow()
{
    Forget(m_osWindowController);
}

void WindowManager::OpenScanOptionsWindow()
{
    if (m_scanOptionsWindowController)
    {
        m_scanOptionsWindowController->GetWindow().present();
        return;
    }
    m_scanOptionsWindowController = std::make_unique<PreferencesWindowController>(*this);
    ConfigureWindowToShow(*m_scanOptionsWindowController, kScanOptionsWindowSize, "Scan Options", false);
    Gtk::Window& window = m_scanOptionsWindowController->GetWindow();
    if (m_mainApplicationWindowController)
        window.set_transient_for(m_mainApplicationWindowController->GetWindow());
    window.set_modal(true);
    window.present();
}

void WindowManager::CloseScanOptionsWindow()
{
    Forget(m_scanOptionsWindowController);
}

void WindowManager::OpenCheckWindow()
{
    if (m_checkWindowController)
    {
        m_checkWindowController->GetWindow().present();
        return;
    }
    m_checkWindowController = std::make_unique<CheckWindowController>(*this);
    ConfigureWindowToShow(*m_checkWindowController, kCheckWindowSize, "New Scan", false);
    Gtk::Window& window = m_checkWindowController->GetWindow();
    if (m_mainApplicationWindowController)
        window.set_transient_for(m_mainApplicationWindowController->GetWindow());
    window.set_modal(true);
    // GTK must not destroy a window that its controller still owns, so the request is turned into
    // CloseCheckWindow and reported as handled; Forget hides the window now and destroys it later.
    window.signal_close_request().connect(
        [this]
        {
            CloseCheckWindow();
            return true;
        },
        false);
    window.present();
}

void WindowManager::CloseCheckWindow()
{
    Forget(m_checkWindowController);
}

void WindowManager::ShowFactoryResetDone(Gtk::Window* parent)
{
    auto alert = std::make_unique<Gtk::MessageDialog>("Factory Reset Successful", false,
                                                      Gtk::MessageType::INFO, Gtk::ButtonsType::NONE, true);
    alert->set_name("factoryResetDoneAlert");
    alert->set_secondary_text("All application settings have been reset back to their factory defaults.");
    alert->add_button("OK", Gtk::ResponseType::OK)->set_name("okButton");
    if (parent)
        alert->set_transient_for(*parent);
    // Any response ends here, closing the dialog included. The alert is hidden at once but
    // destroyed from the idle loop, as it is still emitting this signal. The handler reaches it
    // through the member, which is therefore set before the alert is presented.
    alert->signal_response().connect(
        [this](int)
        {
            m_factoryResetDone->hide();
            Glib::signal_idle().connect_once([this] { m_factoryResetDone.reset(); });
        });
    m_factoryResetDone = std::move(alert);
    m_factoryResetDone->present();
}

void WindowManager::CloseNonRunningWindows()
{
    CloseOpenSaveProgressWindow();
    CloseScanScheduleWindow();
}

void WindowManager::OpenDownloadProgressWindow(Gtk::Widget* view, Gtk::Window* parentWindow,
                                               Gtk::Widget* referenceView)
{
    if (m_downloadProgressWindow || !view || !parentWindow || !referenceView)
        return;
    // The bubble stands on the window's content (popovers need a widget), the
    // reference view's corner taken in the content's coordinates.
    Gtk::Widget* const content = parentWindow->get_child();
    double referenceX = 0;
    double referenceY = 0;
    // Translation fails when the two widgets share no common ancestor, and then no bubble is made.
    if (!content || !referenceView->translate_coordinates(*content, 0, 0, referenceX, referenceY))
        return;
    int minimum = 0, viewWidth = 0, baseline = 0;
    // The bubble does not exist yet, so the placement uses the view's natural width, measured with
    // no height limit.
    view->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, viewWidth, baseline, baseline);
    const AttachedWindowGeometry::Point point = AttachedWindowGeometry::DownloadProgressAttachmentPoint(
        referenceView->get_width(), referenceView->get_height(), viewWidth);
    // The point is relative to the reference view, so that view's corner is added: a corner at
    // 200, 100 and a point of 30, 40 give 230, 140.
    m_downloadProgressWindow = LeftMenuAttachedWindow::Create(
        view, *content, referenceX + point.x, referenceY + point.y, LeftMenuAttachedWindow::kNoArrow, 0,
        UserInterfaceColours::GetCheckButtonBlueLineColour());
    m_downloadProgressWindow->set_name("downloadProgressWindow");
    SetAccessibleLabel(*m_downloadProgressWindow, "Download progress");
    m_downloadProgressWindow->popup();
}

void WindowManager::CloseDownloadProgressWindow()
{
    if (!m_downloadProgressWindow)
        return;
    m_downloadProgressWindow->popdown();
    m_downloadProgressWindow.reset();
}

void WindowManager::OpenScanScheduleWindow()
{
    if (m_scanScheduleWindowController)
    {
        m_scanScheduleWindowController->GetWindow().present();
        return;
    }
    m_scanScheduleWindowController = std::make_unique<ScanScheduleWindowController>(
        *this, LaunchAgentStore::ForCurrentUser(m_application->get_id()),
        std::make_unique<SystemScheduleClock>());
    ConfigureWindowToShow(*m_scanScheduleWindowController, kScanScheduleWindowSize, "Scan Schedule", false);
    Gtk::Window& window = m_scanScheduleWindowController->GetWindow();
    window.set_modal(true);
    if (m_mainApplicationWindowController)
        window.set_transient_for(m_mainApplicationWindowController->GetWindow());
    window.present();
}

void WindowManager::CloseScanScheduleWindow()
{
    // The schedule editor has a window of its own, which Forget does not hide, so it is hidden
    // here while its controller can still be reached.
    if (m_scanScheduleWindowController)
        m_scanScheduleWindowController->GetSetupWindowController().GetWindow().hide();
    Forget(m_scanScheduleWindowController);
}

void WindowManager::TerminateApplication()
{
    m_delegate.ApplicationShouldTerminate();
}
