#pragma once
// The program's self-test mode (environment variable QUORV_SELF_TEST names
// the scenario; QUORV_SELF_TEST_SHOTS the folder for screenshots): the
// scenario's steps run inside the program on a timer, each polled until it
// holds (finding widgets by name, activating them, checking state, saving
// PNGs of windows in the light and dark appearance). The program's exit
// code is the result: 0 passed, 3 failed (the failing step on standard error).
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Gtk
{
class Widget;
}
class AppDelegate;
class SelfTestGallery;
class AttachedSheetWindowController;

class SelfTest
{
public:
    SelfTest(AppDelegate& delegate, std::string scenario);
    ~SelfTest();

    SelfTest(const SelfTest&) = delete;
    SelfTest& operator=(const SelfTest&) = delete;

    void Start();

    // The first widget of that name in any window, or null.
    static Gtk::Widget* FindWidget(const std::string& name);
    static bool IsShown(const std::string& name);
    // Saves a PNG of the widget as it is drawn now; false when it cannot.
    static bool SaveWidgetPng(Gtk::Widget& widget, const std::filesystem::path& path);

private:
    struct Step
    {
        std::string what;
        std::function<bool()> done; // polled until true
    };
    void Add(std::string what, std::function<bool()> done);
    void Do(std::string what, std::function<void()> action);
    bool Tick();
    void Fail(const std::string& why);

    // Reusable parts of scenarios.
    void WaitShown(const std::string& name);
    void WaitGone(const std::string& name);
    void Activate(const std::string& name);
    void Check(std::string what, std::function<bool()> holds);
    void Screenshots(const std::string& widgetName, const std::string& fileStem);
    void AcceptAgreementIfShown();
    void ExpectQuit();
    void WaitQuitOffered();
    void ReportFirstWindowMapTime();

    void BuildFirstLaunch();
    void BuildSecondLaunch();
    void BuildOpenFile();
    void BuildStartupTime();
    void BuildControls();
    void BuildCrash();
    void BuildHold();
    void BuildSchedules();
    // The main window as a browser, over the loopback site of the test (SelfTestBrowser.cpp).
    void BuildBrowser();
    void WaitForTitle(const std::string& title);
    void LoadInMainWindow(const std::string& address);
    // Clicks the element of the main web view's page with that id.
    void ClickInPage(const std::string& elementId);
    // Writes a PNG of the main web view's page as WebKit draws it.
    void PageScreenshot(const std::string& fileStem);
    // The script bridge, help pages, log key, notifications and find keys (SelfTestBridge.cpp).
    void BuildBridge();
    // A scan from the main window over the loopback site of the test (SelfTestScan.cpp).
    void BuildScan();
    void BuildScanOptions();
    // The map's style, title format and graph kind, the style popover and the
    // page-tree editor over a scanned loopback site (SelfTestMapChoices.cpp).
    void BuildMapChoices();
    void BuildScanOptionsStored();
    // Documents: print, scan, export, save, quit; then open the saved report
    // again (SelfTestDocuments.cpp).
    void BuildDocuments();
    void BuildDocumentsReopened();
    void OpenScanOptions();

    AppDelegate& m_delegate;
    std::string m_scenario;
    std::filesystem::path m_shots;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    std::chrono::steady_clock::time_point m_stepStarted;
    int64_t m_frameMark = -1;
    bool m_finished = false;
    unsigned m_timer = 0;
    std::unique_ptr<SelfTestGallery> m_gallery;
    std::unique_ptr<AttachedSheetWindowController> m_sheet;
};
