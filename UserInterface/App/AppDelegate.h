#pragma once
// The program's life: start-up (crash reporting, the engine, the first
// window), documents handed over on the command line or by the file manager,
// the unattended rescan (-automap), and the quit rules.
#include <gtkmm/application.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GtkHost;
class MainAppWindowController;
class SelfTest;
class WindowManager;

class AppDelegate
{
public:
    // Takes "-automap REPORT" out of the arguments; the rest go to GTK.
    AppDelegate(int argc, char** argv, std::chrono::steady_clock::time_point launched);
    ~AppDelegate();

    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Runs the program; returns its exit code.
    int Run();

    // Crash reporting by the "CrashReporting" setting (0 off, 2 with uploads, else without).
    static void AwakeFromNib();
    void InitBeforeAppMode();
    // A document handed over; false when it is refused.
    bool ApplicationOpenFile(const std::string& path);
    bool OpenFileWithName(const std::string& path);
    void SetMainApplicationWindowController(MainAppWindowController* controller);
    // A request to quit, by the quit rules (perhaps after asking about unsaved changes).
    void ApplicationShouldTerminate();
    // Quits now.
    void Terminate();

    const Glib::RefPtr<Gtk::Application>& GetApplication() const { return m_application; }
    WindowManager* GetWindowManager() { return m_applicationWindowManager.get(); }
    GtkHost& GetHost() { return *m_host; }
    std::chrono::steady_clock::time_point GetLaunchTime() const { return m_launched; }
    void SetExitCode(int code) { m_exitCode = code; }
    int GetExitCode() const { return m_exitCode; }

private:
    void ApplicationWillTerminate();

    std::vector<std::string> m_arguments;
    std::optional<std::string> m_automap;
    std::chrono::steady_clock::time_point m_launched;
    Glib::RefPtr<Gtk::Application> m_application;
    std::unique_ptr<GtkHost> m_host;
    std::unique_ptr<WindowManager> m_applicationWindowManager;
    std::unique_ptr<SelfTest> m_selfTest;
    MainAppWindowController* m_mainApplicationWindowController = nullptr;
    std::string m_openFilename;
    bool m_engineStarted = false;
    bool m_quitAsked = false;
    int m_exitCode = 0;
};
