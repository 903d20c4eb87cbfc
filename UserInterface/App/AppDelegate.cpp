/*
 * Drives the program from launch to exit around one GTK application object. Run prepares the crash
 * reporter and the host, then hands control to GTK, whose startup signal starts the engine and
 * makes the window manager and first window. Opening a document and quitting both look at the
 * engine's state first and go through the main window's prompt for unsaved changes, which answers
 * through a callback. Terminate only ends the main loop; the taking down happens in the shutdown
 * signal, windows before engine.
 */
#include "App/AppDelegate.h"

#include "App/AutomapEntry.h"
#include "App/CrashReporter.h"
#include "App/GtkHost.h"
#include "App/MainThread.h"
#include "App/SelfTest.h"
#include "Controls/CustomWebView.h"
#include "Foundation/Error.h"
#include "Host/BrowserControlMaker.h"
#include "Platform/AppHost.h"
#include "Rendering/GtkBrowserControl.h"
#include "Settings/Prefs.h"
#include "Settings/PrefsStore.h"
#include "Text/StringConversionMethods.h"
#include "Text/StringMethods.h"
#include "Windows/AboutWindowController.h"
#include "Windows/MainAppWindowController.h"
#include "Windows/WindowManager.h"

#include <giomm/file.h>
#include <giomm/simpleaction.h>
#include <gtkmm/icontheme.h>
#include <gtkmm/window.h>

#include <cstdio>
#include <cstdlib>

namespace
{
// With QUORV_STARTUP_TRACE set, each start-up step says on standard error
// how long after launch it was reached (bench/gui-startup.sh).
void TraceStartup(std::chrono::steady_clock::time_point launched, const char* step)
{
    // Static, so the environment is read once, at the first step traced.
    static const bool tracing = std::getenv("QUORV_STARTUP_TRACE") != nullptr;
    if (tracing)
        std::fprintf(
            stderr, "startup %.1f ms: %s\n",
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - launched).count(),
            step);
}

constexpr const char* kApplicationId = "com.quorvane.Quorv";
constexpr const char* kCrashUploadEndpoint = "https://crash.quorvane.example/submit";
} // namespace

AppDelegate::AppDelegate(int argc, char** argv, std::chrono::steady_clock::time_point launched)
    : m_launched(launched)
{
    // The program's own name at index 0 is kept too, because GTK expects it there. A final
    // "-automap" with nothing after it is not taken as a rescan and goes on to GTK like the rest.
    for (int i = 0; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "-automap" && i + 1 < argc)
            m_automap = argv[++i];
        else
            m_arguments.push_back(argument);
    }
}

AppDelegate::~AppDelegate()
{
    // The order is written out so that it does not hang on how the members are declared: the self
    // test refers to this object and goes first, the host goes last. After a normal run the first
    // two are already empty and their resets do nothing.
    m_selfTest.reset();
    m_applicationWindowManager.reset();
    m_host.reset();
}

void AppDelegate::AwakeFromNib()
{
    const std::string dataFolder = StringConversionMethods::ConvertOsStringToString(GetAppDataFolder());
    const int crashReporting = GetCrashReportingPref();
    // With 0 the signal handlers are not even installed, so a crash leaves no report.
    if (crashReporting == 0)
        return;
    CrashpadInit(kCrashUploadEndpoint, dataFolder);
    CrashpadSetUploadsEnabled(crashReporting == 2);
}

int AppDelegate::Run()
{
    // Has to come first: the host's thread checks compare against the thread recorded here.
    RecordMainThread();
    TraceStartup(m_launched, "main");
    // Done before GTK is touched, so that a crash while GTK starts is reported as well.
    AwakeFromNib();
    // Each run is its own instance: documents are not handed to a running one.
    m_application = Gtk::Application::create(kApplicationId, Gio::Application::Flags::HANDLES_OPEN |
                                                                 Gio::Application::Flags::NON_UNIQUE);
    g_set_application_name("Quorvane");
    m_host = std::make_unique<GtkHost>();
    m_host->Install();

    // GTK sends startup once, ahead of activate and open, so the engine start and the first window
    // have been attempted before either of those handlers runs.
    m_application->signal_startup().connect(
        [this]
        {
            // The program's icon, from the resources when it is not installed.
            const std::string resources =
                StringConversionMethods::ConvertOsStringToString(GetResourcesFolder());
            // The folder and "Desktop/icons" are joined as they are, so the folder's text has to
            // end with a slash.
            if (auto display = Gdk::Display::get_default(); display && !resources.empty())
                Gtk::IconTheme::get_for_display(display)->add_search_path(resources + "Desktop/icons");
            Gtk::Window::set_default_icon_name(kApplicationId);
            TraceStartup(m_launched, "GTK started");
            InitBeforeAppMode();
            TraceStartup(m_launched, "first window made");
        });
    m_application->signal_activate().connect(
        [this]
        {
            // There may be no main window yet, in which case there is nothing to bring forward.
            if (m_mainApplicationWindowController)
                m_mainApplicationWindowController->GetWindow().present();
        });
    m_application->signal_open().connect(
        [this](const Gio::Application::type_vec_files& files, const Glib::ustring&)
        {
            for (const Glib::RefPtr<Gio::File>& file : files)
                if (!ApplicationOpenFile(file->get_path()))
                    std::fprintf(stderr, "quorv: %s: not opened now\n", file->get_path().c_str());
        });
    // Shutdown is sent when the main loop has ended but run has not yet returned, so the
    // application object is still there for the clean-up.
    m_application->signal_shutdown().connect([this] { ApplicationWillTerminate(); });

    // These pointers lead into the strings of m_arguments, which must not be changed or freed
    // until run returns.
    std::vector<char*> argv;
    for (std::string& argument : m_arguments)
        argv.push_back(argument.data());
    const int status = m_application->run(static_cast<int>(argv.size()), argv.data());
    // A failure reported by GTK wins; otherwise the code left by a failed engine start, the
    // unattended rescan or SetExitCode is returned.
    return status != 0 ? status : m_exitCode;
}

void AppDelegate::InitBeforeAppMode()
{
    // 1. The engine, with the browser control over the program's web views.
    AppSetBrowserControlMaker(
        [this]
        {
            // The maker is registered before the engine starts, and so before a main window
            // exists. Both lambdas therefore look the window up at each call and give null while
            // there is none, instead of holding on to a pointer.
            return std::make_unique<CGtkBrowserControl>(
                [this]() -> WebKitWebView*
                {
                    MainAppWindowController* const main = m_mainApplicationWindowController;
                    return main && main->GetWebView() ? main->GetWebView()->GetWebKitView() : nullptr;
                },
                [this]() -> GtkWidget*
                {
                    MainAppWindowController* const main = m_mainApplicationWindowController;
                    return main ? main->GetRenderingArea() : nullptr;
                });
        });
    try
    {
        AppInit();
        // Set only once AppInit has returned, so that a start that threw is not followed by
        // AppTerm at shutdown.
        m_engineStarted = true;
        TraceStartup(m_launched, "engine started");
    }
    catch (CError* error)
    {
        CError::Report(error, kMessageBoxError);
        CError::Release(error);
        // quit carries no status of its own, so the failure reaches Run's caller through this
        // member.
        m_exitCode = 1;
        m_application->quit();
        return;
    }

    // The handlers below use the window manager, which is made further down. That works because
    // they look at the member only when the action is activated, not when it is added.
    auto about = Gio::SimpleAction::create("about");
    about->signal_activate().connect([this](const Glib::VariantBase&)
                                     { m_applicationWindowManager->OpenAboutWindow(); });
    m_application->add_action(about);
    auto hide = Gio::SimpleAction::create("hide");
    hide->signal_activate().connect(
        [this](const Glib::VariantBase&)
        {
            for (Gtk::Window* const window : m_application->get_windows())
                window->minimize();
        });
    m_application->add_action(hide);
    auto scanOptions = Gio::SimpleAction::create("scan-options");
    scanOptions->signal_activate().connect([this](const Glib::VariantBase&)
                                           { m_applicationWindowManager->OpenScanOptionsWindow(); });
    m_application->add_action(scanOptions);
    auto scanSchedule = Gio::SimpleAction::create("scan-schedule");
    scanSchedule->signal_activate().connect([this](const Glib::VariantBase&)
                                            { m_applicationWindowManager->OpenScanScheduleWindow(); });
    m_application->add_action(scanSchedule);
    auto quit = Gio::SimpleAction::create("quit");
    quit->signal_activate().connect([this](const Glib::VariantBase&) { ApplicationShouldTerminate(); });
    m_application->add_action(quit);
    m_application->set_accel_for_action("app.quit", "<Control>q");

    // 2. The window manager and the first window.
    m_applicationWindowManager = std::make_unique<WindowManager>(*this, m_application);
    // The host needs the manager before the first window is made, since it drops progress and
    // control updates for as long as it has none.
    m_host->SetWindowManager(m_applicationWindowManager.get());
    m_applicationWindowManager->ApplicationHasFinishedLaunching();

    // A variable that is set but empty counts as not set.
    if (const char* scenario = std::getenv("QUORV_SELF_TEST"); scenario && *scenario)
    {
        m_selfTest = std::make_unique<SelfTest>(*this, scenario);
        m_selfTest->Start();
    }

    // 4. An unattended rescan, then quit.
    if (m_automap)
    {
        // This blocks until the separate rescan process ends, and its result becomes the program's
        // exit code. The state is then set to terminating so that the quit request passes the
        // state check in ApplicationShouldTerminate.
        m_exitCode = RunAutomap(*m_automap);
        AppSetStateTerminating();
        ApplicationShouldTerminate();
        return;
    }
    // 5. A document handed over before the main window existed.
    if (!m_openFilename.empty() && m_mainApplicationWindowController)
        OpenFileWithName(std::exchange(m_openFilename, {}));
}

void AppDelegate::SetMainApplicationWindowController(MainAppWindowController* controller)
{
    // The pointer is borrowed, not owned, and null is a normal value that the other methods test
    // for.
    m_mainApplicationWindowController = controller;
}

bool AppDelegate::ApplicationOpenFile(const std::string& path)
{
    const int32_t state = AppGetState();
    // Documents are refused while the engine is busy or terminating, so one cannot replace a
    // report in the middle of a scan or while a quit is being decided.
    if (state != kHostUninitialised && state != kHostIdle)
        return false;
    if (!m_mainApplicationWindowController)
    {
        // Only one path is kept: a second document handed over at this stage replaces the first.
        m_openFilename = path;
        return true;
    }
    // The path is captured by value because the answer may come after this method has returned.
    // The result true means the request was accepted, not that the file is open: the user can
    // still cancel.
    m_mainApplicationWindowController->SaveUnsavedChangesWithPromptMessage(
        "", true,
        [this, path](MainAppWindowController::SaveChoice choice)
        {
            if (choice != MainAppWindowController::SaveChoice::Cancel)
                OpenFileWithName(path);
        });
    return true;
}

bool AppDelegate::OpenFileWithName(const std::string& path)
{
    if (StringMethods::CheckIfStringIsEmpty(path) || !m_mainApplicationWindowController)
        return false;
    return m_mainApplicationWindowController->OpenFileWithLocation(path);
}

void AppDelegate::ApplicationShouldTerminate()
{
    // 1. Without a main window (the agreement is shown), at once.
    if (!m_mainApplicationWindowController)
    {
        Terminate();
        return;
    }
    // 3. A scan, an open, a save or a pause ends first.
    const int32_t state = AppGetState();
    // The request is dropped, not queued: after a quit during a scan the user has to ask again
    // once the scan is over.
    if (state != kHostIdle && state != kHostTerminating)
        return;
    // A second request while the question is still open must not ask it twice.
    if (m_quitAsked)
        return;
    // 2. Idle or terminating: ask about unsaved changes.
    AppSetStateTerminating();
    m_quitAsked = true;
    m_mainApplicationWindowController->SaveUnsavedChangesWithPromptMessage(
        "", true,
        [this](MainAppWindowController::SaveChoice choice)
        {
            m_quitAsked = false;
            if (choice == MainAppWindowController::SaveChoice::Cancel)
            {
                AppSetStateIdle();
                return;
            }
            Terminate();
        });
}

void AppDelegate::Terminate()
{
    // Hiding the windows first takes them off the screen at once, while the engine may still need
    // time to end.
    for (Gtk::Window* const window : m_application->get_windows())
        window->hide();
    m_application->quit();
}

void AppDelegate::ApplicationWillTerminate()
{
    // The self test and the windows go before the engine they use, and the borrowed window pointer
    // is cleared so that the browser control's lambdas give null from here on.
    m_selfTest.reset();
    m_applicationWindowManager.reset();
    m_mainApplicationWindowController = nullptr;
    if (m_engineStarted)
    {
        // Cleared before the attempt, so that the engine is ended at most once even if ending it
        // throws.
        m_engineStarted = false;
        try
        {
            AppTerm();
            // The off-screen view goes while the main loop still exists.
            AppGetBrowserControl()->Term();
        }
        catch (CError* error)
        {
            // With the windows gone the error is only released, not shown.
            CError::Release(error);
        }
    }
}
