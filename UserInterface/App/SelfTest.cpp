/*
 * Plays one named scenario against the running program by working its real windows, and turns the
 * outcome into the exit code. The constructor only queues steps, each a description and a
 * condition; nothing happens until Start sets a timer on the main loop. Tick then polls the step
 * at the front and moves on once its condition holds, so a step can wait, act or do both. Widgets
 * are looked up again by name, as windows come and go between steps. A step that stays false past
 * its limit fails the run; a queue worked to its end passes it.
 */
#include "App/SelfTest.h"

#include "App/AppDelegate.h"
#include "App/CrashReporter.h"
#include "App/GtkHost.h"
#include "App/SelfTestGallery.h"
#include "Controls/CircularProgressBarView.h"
#include "Controls/CustomButton.h"
#include "Controls/CustomWebView.h"
#include "Controls/LeftMenuAttachedWindow.h"
#include "Controls/TabButton.h"
#include "Controls/VerticallyCenteredTextFieldCell.h"
#include "Look/UserInterfaceColours.h"
#include "Look/UserInterfaceFonts.h"
#include "Platform/AppHost.h"
#include "ScanOptions/PreferencesWindowController.h"
#include "Schedules/ScanScheduleWindowController.h"
#include "Schedules/UserConfigFolder.h"
#include "Settings/Prefs.h"
#include "Settings/RuleSet.h"
#include "Windows/AboutWindowController.h"
#include "Windows/AttachedSheetWindowController.h"
#include "Windows/MainAppWindowController.h"
#include "Windows/OpenSaveProgressWindowController.h"
#include "Windows/WindowManager.h"

#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/spinbutton.h>
#include <gtkmm/textview.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/widgetpaintable.h>
#include <gtkmm/window.h>
#include <webkit/webkit.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace
{

// Counted for each step and not for the whole scenario: Tick restarts the clock whenever a step
// passes.
constexpr auto kStepLimit = std::chrono::seconds(30);
// The hold scenario waits for the outside check to end the program.
constexpr auto kHoldLimit = std::chrono::minutes(5);
constexpr unsigned kPollMilliseconds = 15;
// The exit code of a run that failed, or that ended before its scenario did.
constexpr int kFailed = 3;

// Searches depth first and tests a widget before its children, so the first match in tree order
// wins. The walk follows GTK's own child list and therefore also enters the inner parts of
// composite widgets.
Gtk::Widget* FindIn(Gtk::Widget& widget, const std::string& name)
{
    if (widget.get_name().raw() == name)
        return &widget;
    for (Gtk::Widget* child = widget.get_first_child(); child; child = child->get_next_sibling())
        if (Gtk::Widget* const found = FindIn(*child, name))
            return found;
    return nullptr;
}

// Gives -1 for a widget without a frame clock, which is one that is not realized. Screenshots
// takes a negative mark as not yet set, so it goes on waiting in that case.
int64_t FrameCounter(Gtk::Widget& widget)
{
    GdkFrameClock* const clock = gtk_widget_get_frame_clock(widget.gobj());
    return clock ? gdk_frame_clock_get_frame_counter(clock) : -1;
}

} // namespace

// Reads the environment and queues the scenario's steps without running them, so the windows need
// not exist yet. Many steps hold this object's address, which is why it has to stay in place for
// as long as the timer runs.
SelfTest::SelfTest(AppDelegate& delegate, std::string scenario)
    : m_delegate(delegate), m_scenario(std::move(scenario))
{
    const char* shots = std::getenv("QUORV_SELF_TEST_SHOTS");
    // Unset and empty both mean the current directory.
    m_shots = shots && *shots ? shots : ".";
    // An unknown name gets a step that cannot pass, so a misspelt scenario fails after 30 seconds
    // with exit code 3. With no step at all it would count as passed at the first tick.
    if (m_scenario == "first-launch")
        BuildFirstLaunch();
    else if (m_scenario == "second-launch")
        BuildSecondLaunch();
    else if (m_scenario == "open-file")
        BuildOpenFile();
    else if (m_scenario == "startup-time")
        BuildStartupTime();
    else if (m_scenario == "controls")
        BuildControls();
    else if (m_scenario == "crash")
        BuildCrash();
    else if (m_scenario == "hold")
        BuildHold();
    else if (m_scenario == "schedules")
        BuildSchedules();
    else if (m_scenario == "browser")
        BuildBrowser();
    else if (m_scenario == "bridge")
        BuildBridge();
    else if (m_scenario == "documents")
        BuildDocuments();
    else if (m_scenario == "documents-reopened")
        BuildDocumentsReopened();
    else if (m_scenario == "scan")
        BuildScan();
    else if (m_scenario == "scan-options")
        BuildScanOptions();
    else if (m_scenario == "scan-options-stored")
        BuildScanOptionsStored();
    else if (m_scenario == "map-choices")
        BuildMapChoices();
    else
        Add("a known scenario", [] { return false; });
}

SelfTest::~SelfTest()
{
    // Zero before Start and after the callback has ended its own source. GLib logs a critical
    // warning when asked to remove an id that is gone.
    if (m_timer)
        g_source_remove(m_timer);
}

// Needs the main loop to run afterwards, since the timer is served there; the steps thus run on
// the thread that may touch the widgets. To be called once: a second call would overwrite the
// timer's id and leave the first timer running.
void SelfTest::Start()
{
    m_stepStarted = std::chrono::steady_clock::now();
    // Failure is the exit code until a step or the end of the queue says otherwise, so a program
    // that quits halfway through does not look like a pass.
    m_delegate.SetExitCode(kFailed);
    m_timer = g_timeout_add(
        kPollMilliseconds,
        [](gpointer data) -> gboolean
        {
            auto* const test = static_cast<SelfTest*>(data);
            if (test->Tick())
                return G_SOURCE_CONTINUE;
            test->m_timer = 0;
            return G_SOURCE_REMOVE;
        },
        this);
}

// Runs steps back to back within one call as long as they pass. At the first that does not, it
// returns true to be polled again about 15 ms later; false ends the timer, after a failure or at
// the end of the queue. The main loop gets no turn between two passing steps, so a step that
// depends on the later effects of an earlier action must test for them.
bool SelfTest::Tick()
{
    while (m_next < m_steps.size())
    {
        // A step must not add steps while it runs: growing the vector could move the storage that
        // this reference points into.
        Step& step = m_steps[m_next];
        if (!step.done())
        {
            // The clock is looked at after the condition has been tried, so a step that comes true
            // late still passes. A condition that blocks is not interrupted.
            if (std::chrono::steady_clock::now() - m_stepStarted >
                (m_scenario == "hold" ? kHoldLimit : kStepLimit))
            {
                Fail("timed out waiting for: " + step.what);
                return false;
            }
            return true;
        }
        std::fprintf(stderr, "self-test: ok: %s\n", step.what.c_str());
        ++m_next;
        m_stepStarted = std::chrono::steady_clock::now();
        // The next step must not count its frames from a mark that belongs to this one.
        m_frameMark = -1;
    }
    if (!m_finished)
    {
        m_finished = true;
        // Set before Terminate, since the program may be on its way out from that call on.
        m_delegate.SetExitCode(0);
        std::fprintf(stderr, "self-test: %s passed\n", m_scenario.c_str());
        m_delegate.Terminate();
    }
    return false;
}

// Sets the code again because ExpectQuit may already have made it 0. A program that was expected
// to quit by itself and did not thus ends with 3.
void SelfTest::Fail(const std::string& why)
{
    std::fprintf(stderr, "self-test: %s FAILED: %s\n", m_scenario.c_str(), why.c_str());
    m_finished = true;
    m_delegate.SetExitCode(kFailed);
    m_delegate.Terminate();
}

// The condition is called until it first returns true and not again after that. It may therefore
// carry an action, provided that repeating the action while it still returns false does no harm.
void SelfTest::Add(std::string what, std::function<bool()> done)
{
    m_steps.push_back({std::move(what), std::move(done)});
}

// Passes at its first poll whatever came of the action. An effect that takes time needs a step of
// its own after this one.
void SelfTest::Do(std::string what, std::function<void()> action)
{
    Add(std::move(what),
        [action = std::move(action)]
        {
            action();
            return true;
        });
}

// Goes through the open toplevels in GTK's order. For a name that two open windows share, the
// window listed first wins, so a scenario should close one before it works the other. Null means
// that nothing bears the name at the moment; the pointer is for use within the step and not for
// keeping.
Gtk::Widget* SelfTest::FindWidget(const std::string& name)
{
    for (Gtk::Window* const window : Gtk::Window::list_toplevels())
        if (Gtk::Widget* const found = FindIn(*window, name))
            return found;
    return nullptr;
}

// Asks for mapped and not just for present: a widget on a hidden page is still in the tree but
// counts as not shown.
bool SelfTest::IsShown(const std::string& name)
{
    Gtk::Widget* const widget = FindWidget(name);
    return widget && widget->get_mapped();
}

// Renders the widget off screen with the renderer of its own window, so other windows lying on top
// do not get into the picture. Returns false while the widget has no size, no renderer or nothing
// to draw, which lets the polled step try again.
bool SelfTest::SaveWidgetPng(Gtk::Widget& widget, const std::filesystem::path& path)
{
    const int width = widget.get_width();
    const int height = widget.get_height();
    Gtk::Native* const native = widget.get_native();
    if (width <= 0 || height <= 0 || !native)
        return false;
    GskRenderer* const renderer = gtk_native_get_renderer(native->gobj());
    if (!renderer)
        return false;
    const Glib::RefPtr<Gtk::WidgetPaintable> paintable = Gtk::WidgetPaintable::create(widget);
    GtkSnapshot* const snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(GDK_PAINTABLE(paintable->gobj()), snapshot, width, height);
    // Takes over the snapshot and frees it even when the result is null, so the node is all that
    // is left to release.
    GskRenderNode* const node = gtk_snapshot_free_to_node(snapshot);
    if (!node)
        return false;
    // Holds the picture to the widget's own size. Without bounds the renderer would take the
    // extent of the node, which can reach beyond the widget, for instance with a shadow.
    const graphene_rect_t bounds =
        GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    GdkTexture* const texture = gsk_renderer_render_texture(renderer, node, &bounds);
    gsk_render_node_unref(node);
    if (!texture)
        return false;
    const bool saved = gdk_texture_save_to_png(texture, path.c_str());
    g_object_unref(texture);
    return saved;
}

// Belongs before the step that sets off the quit, but as late as possible, because a quit that
// comes earlier still exits with 3. The step queued after the quit returns false for good, so the
// queue does not run out and the outcome is settled by the program's end or by the time limit.
void SelfTest::ExpectQuit()
{
    // From here the program's own quitting is the success; should it not
    // quit, the step limit fails the test.
    Do("quitting expected", [this] { m_delegate.SetExitCode(0); });
}

void SelfTest::WaitShown(const std::string& name)
{
    Add(name + " shown", [name] { return IsShown(name); });
}

// Also passes for a widget that was never there, so WaitShown has to come first where the
// appearance itself matters.
void SelfTest::WaitGone(const std::string& name)
{
    Add(name + " gone", [name] { return !IsShown(name); });
}

// A quit is taken only while the program is idle (a scan, an open, a save or
// a pause ends first), when the menu offers it again.
void SelfTest::WaitQuitOffered()
{
    Add("quit offered",
        [this]
        {
            const Glib::RefPtr<Gio::Action> quit = m_delegate.GetApplication()->lookup_action("quit");
            return quit && quit->get_enabled() && AppGetState() == kHostIdle;
        });
}

// Waits until the widget is shown and sensitive, then works it once; a disabled button is waited
// for and not pressed. Check boxes and toggle buttons flip their state, so a second activation
// undoes the first. The effect may come on a later turn of the loop, and the next step has to
// allow for that.
void SelfTest::Activate(const std::string& name)
{
    Add("activate " + name,
        [name]
        {
            Gtk::Widget* const widget = FindWidget(name);
            if (!widget || !widget->get_mapped() || !widget->is_sensitive())
                return false;
            widget->activate();
            return true;
        });
}

// Differs from Add in name only. A check is polled too, so it fails after the step limit and not
// at the first false answer, and the first true answer ends it.
void SelfTest::Check(std::string what, std::function<bool()> holds)
{
    Add(std::move(what), std::move(holds));
}

// Takes the picture in both appearances, for the stem eula as eula-light.png and eula-dark.png,
// and ends in light whatever was set before. The steps that follow can count on the light
// appearance.
void SelfTest::Screenshots(const std::string& widgetName, const std::string& fileStem)
{
    for (const bool dark : {false, true})
    {
        const std::string file = fileStem + (dark ? "-dark.png" : "-light.png");
        Do("appearance " + std::string(dark ? "dark" : "light"),
           [dark] { UserInterfaceColours::SetDarkMode(dark); });
        // Drawn at least twice in the new appearance before the picture is taken.
        Add("screenshot " + file,
            [this, widgetName, file]
            {
                Gtk::Widget* const widget = FindWidget(widgetName);
                if (!widget || !widget->get_mapped())
                    return false;
                const int64_t frame = FrameCounter(*widget);
                // The first poll notes the frame and asks for another. With a mark of 120 the
                // picture waits for frame 122, so the colours set by the step before have been
                // drawn.
                if (m_frameMark < 0)
                {
                    m_frameMark = frame;
                    widget->queue_draw();
                    return false;
                }
                if (frame < m_frameMark + 2)
                {
                    // GTK draws on request, so in an idle window the counter could stand still
                    // without this.
                    widget->queue_draw();
                    return false;
                }
                // Cleared before saving, so that a failed save starts over with a fresh count of
                // frames.
                m_frameMark = -1;
                return SaveWidgetPng(*widget, m_shots / file);
            });
    }
    Do("appearance light", [] { UserInterfaceColours::SetDarkMode(false); });
}

// The time is read when a poll first sees the window, so it can be late by the 15 ms between
// polls, or by more when the loop is busy. Either window counts, as the agreement comes first on a
// fresh profile and the main window on a used one.
void SelfTest::ReportFirstWindowMapTime()
{
    Add("first window mapped",
        [this]
        {
            if (!IsShown("EULAWindow") && !IsShown("MainAppWindow"))
                return false;
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - m_delegate.GetLaunchTime());
            // Goes to stdout, apart from the progress lines on stderr, and is flushed at once
            // because a redirected stdout is buffered. An elapsed time of 123456 microseconds
            // prints as 123.5.
            std::printf("first-window-mapped-ms %.1f\n", elapsed.count() / 1000.0);
            std::fflush(stdout);
            return true;
        });
}

// Makes at most one move in a poll: it ticks the box, then presses the next button once that is
// sensitive, then waits. When the main window is already there it passes without a move, so a
// scenario can start on a fresh or a used profile.
void SelfTest::AcceptAgreementIfShown()
{
    Add("agreement accepted if shown",
        []
        {
            if (IsShown("MainAppWindow"))
                return true;
            auto* const box = dynamic_cast<Gtk::CheckButton*>(FindWidget("acceptTermsCheckBox"));
            Gtk::Widget* const next = FindWidget("nextButton");
            if (!box || !next || !box->get_mapped())
                return false;
            if (!box->get_active())
                box->set_active(true);
            else if (next->is_sensitive())
                next->activate();
            // The press alone does not end the step; the main window has to appear.
            return false;
        });
}

// Needs a profile on which the agreement has not been accepted. After the agreement it goes
// through the About and progress windows, then a quit that is cancelled and one that is confirmed.
// The confirmed quit has to stay last, as it ends the program.
void SelfTest::BuildFirstLaunch()
{
    ReportFirstWindowMapTime();
    // Has to pass before the checks below, which take the window's next button to exist.
    WaitShown("EULAWindow");
    Check("no main window before the agreement", [] { return !IsShown("MainAppWindow"); });
    Check("the box starts off and the next button disabled",
          []
          {
              auto* const box = dynamic_cast<Gtk::CheckButton*>(FindWidget("acceptTermsCheckBox"));
              return box && !box->get_active() && !FindWidget("nextButton")->is_sensitive();
          });
    Check("the licence text is shown",
          []
          {
              auto* const view = dynamic_cast<Gtk::TextView*>(FindWidget("eulaTextView"));
              // More than 100 characters rules out an empty view or a bare heading.
              return view && view->get_buffer()->get_char_count() > 100;
          });
    Screenshots("EULAWindow", "eula");
    // The three activations turn the box on, off and on again, so it is ticked when the next
    // button is pressed.
    Activate("acceptTermsCheckBox");
    Check("ticking enables the next button", [] { return FindWidget("nextButton")->is_sensitive(); });
    Activate("acceptTermsCheckBox");
    Check("unticking disables it again", [] { return !FindWidget("nextButton")->is_sensitive(); });
    Activate("acceptTermsCheckBox");
    Check("ticked again", [] { return FindWidget("nextButton")->is_sensitive(); });
    Activate("nextButton");
    WaitShown("MainAppWindow");
    WaitGone("EULAWindow");
    Check("the accepted build is recorded",
          [] { return g_thePrefs.m_eulaBuild.m_value == WindowManager::GetAppBuildNumber(); });
    Check("idle", [] { return AppGetState() == kHostIdle; });

    Do("about requested", [this] { m_delegate.GetApplication()->activate_action("about"); });
    WaitShown("AboutWindow");
    Check("the version is shown",
          []
          {
              auto* const label = dynamic_cast<Gtk::Label*>(FindWidget("versionNumberLabel"));
              return label && label->get_text().raw() == "Version number: " + AppGetVersion();
          });
    Do("about requested again", [this] { m_delegate.GetApplication()->activate_action("about"); });
    Check("still one About window",
          [this] { return m_delegate.GetWindowManager()->GetAboutWindowController() != nullptr; });
    Screenshots("AboutWindow", "about");
    Activate("closeButton");
    WaitGone("AboutWindow");
    // Polled apart from the window, as the manager can drop its controller on a later turn of the
    // loop than the one that hides the window.
    Check("the About controller is let go",
          [this] { return m_delegate.GetWindowManager()->GetAboutWindowController() == nullptr; });

    Do("open/save progress shown",
       [this]
       {
           m_delegate.GetWindowManager()->OpenOpenSaveProgressWindow(
               "Saving", "a report with a rather long name of sixty characters.site");
           m_delegate.GetWindowManager()->GetOpenSaveProgressWindowController()->UpdateOpenSaveProgressBar(
               40);
       });
    WaitShown("OpenSaveProgressWindow");
    // The name has 57 characters. The first 18 and the last 18 are kept around one ellipsis, which
    // makes 37, and the end of the name with its extension stays readable.
    Check("a long file name is shortened in the middle",
          []
          {
              auto* const label = dynamic_cast<Gtk::Label*>(FindWidget("operationTypeLabel"));
              return label && label->get_text().raw() == "Saving \"a report with a ra…ty characters.site\"";
          });
    Screenshots("OpenSaveProgressWindow", "open-save-progress");
    Do("open/save progress closed", [this] { m_delegate.GetWindowManager()->CloseNonRunningWindows(); });
    WaitGone("OpenSaveProgressWindow");
    WaitQuitOffered();

    // The flag is what brings up the question; BuildSecondLaunch quits without it and is not
    // asked.
    Do("unsaved work, then quit requested",
       [this]
       {
           m_delegate.GetWindowManager()->GetMainApplicationWindowController()->SetHasUnsavedChanges(true);
           m_delegate.GetApplication()->activate_action("quit");
       });
    WaitShown("saveChangesPrompt");
    // The state changes before the question is answered, so a cancel has to set it back to idle.
    // The check after the cancel looks for that.
    Check("terminating while asked", [] { return AppGetState() == kHostTerminating; });
    Screenshots("saveChangesPrompt", "save-changes-prompt");
    Activate("cancelButton");
    WaitGone("saveChangesPrompt");
    Check("cancel keeps the program running and idle",
          [] { return AppGetState() == kHostIdle && IsShown("MainAppWindow"); });
    Screenshots("MainAppWindow", "main-window");
    WaitQuitOffered();
    Do("quit requested again", [this] { m_delegate.GetApplication()->activate_action("quit"); });
    WaitShown("saveChangesPrompt");
    // Placed between the question and its answer: a program that quit without asking would still
    // exit with 3.
    ExpectQuit();
    Activate("dontSaveButton");
    Add("the program quits", [] { return false; });
}

// Runs on a profile where the agreement has been accepted, and does not accept it itself.
void SelfTest::BuildSecondLaunch()
{
    ReportFirstWindowMapTime();
    Check("the main window comes first",
          []
          {
              // The agreement on screen keeps the step false, so a program that asks for it again
              // runs into the time limit.
              if (IsShown("EULAWindow"))
                  return false;
              return IsShown("MainAppWindow");
          });
    // Comes before the request because there is no question to wait for, and the program may be
    // gone before another step could run.
    ExpectQuit();
    Do("quit requested", [this] { m_delegate.GetApplication()->activate_action("quit"); });
    // Without unsaved work nothing is asked: the program quits at once.
    Add("the program quits", [] { return false; });
}

// Opens nothing itself and watches the outcome of an open begun elsewhere. The environment
// variable says what to expect: after "error:" a part of the message, otherwise the end of the
// document's path. With "error:not found", the message box has to contain "not found".
void SelfTest::BuildOpenFile()
{
    AcceptAgreementIfShown();
    WaitShown("MainAppWindow");
    const char* expect = std::getenv("QUORV_SELF_TEST_EXPECT");
    const std::string expected = expect ? expect : "";
    if (expected.starts_with("error:"))
    {
        // Cuts off the six characters of the prefix and keeps the rest as it stands, spaces
        // included.
        const std::string message = expected.substr(6);
        WaitShown("messageBox");
        Check("the message names the failure",
              [this, message]
              {
                  Gtk::MessageDialog* const box = m_delegate.GetHost().GetMessageBox();
                  return box && box->property_text().get_value().find(message) != Glib::ustring::npos;
              });
        Screenshots("messageBox", "open-error-message");
        // Answers through the dialog's response and not by pressing a button. The thread that
        // asked is held until then, so the idle state is looked for afterwards.
        Add("message dismissed",
            [this]
            {
                if (Gtk::MessageDialog* const box = m_delegate.GetHost().GetMessageBox())
                    box->response(Gtk::ResponseType::OK);
                return true;
            });
        WaitGone("messageBox");
        Check("idle again", [] { return AppGetState() == kHostIdle; });
        WaitGone("OpenSaveProgressWindow");
        Check("no document",
              [this] {
                  return m_delegate.GetWindowManager()
                      ->GetMainApplicationWindowController()
                      ->GetDocumentPath()
                      .empty();
              });
    }
    else
    {
        Check("the document is open",
              [this, expected]
              {
                  MainAppWindowController* const main =
                      m_delegate.GetWindowManager()->GetMainApplicationWindowController();
                  // Idle is part of the condition so that a path set while the open is still under
                  // way does not count.
                  return AppGetState() == kHostIdle && main && !main->GetDocumentPath().empty() &&
                         main->GetDocumentPath().ends_with(expected);
              });
        WaitGone("OpenSaveProgressWindow");
    }
}

// The sheet and the gallery are members and not locals of a step because the steps after the one
// that makes them go on using them.
void SelfTest::BuildControls()
{
    AcceptAgreementIfShown();
    WaitShown("MainAppWindow");
    // The arc starts at 270 degrees. Half of the ring adds 180, which gives 450, or 90 after a
    // full turn. Both 100 and 150 end at 269.28, just short of the start, because an end at 270
    // could not be told from 0 percent.
    Check("the progress ring's arc ends where it should",
          []
          {
              return CircularProgressBarView::ArcEndDegrees(0) == 270 &&
                     std::abs(CircularProgressBarView::ArcEndDegrees(50) - 90) < 1e-9 &&
                     std::abs(CircularProgressBarView::ArcEndDegrees(100) - 269.28) < 1e-9 &&
                     std::abs(CircularProgressBarView::ArcEndDegrees(150) - 269.28) < 1e-9;
          });
    Check("zooming never reaches zero",
          [this]
          {
              CustomWebView* const view =
                  m_delegate.GetWindowManager()->GetMainApplicationWindowController()->GetWebView();
              // Twenty steps down should reach the lowest level, where zooming has to stop; the
              // small tolerance allows for float rounding. The reset puts the view back to 1 for
              // the pictures taken later.
              for (int i = 0; i < 20; ++i)
                  view->DecreaseZoomLevel();
              const bool least = view->GetZoomLevel() >= CustomWebView::kLeastZoomLevel - 1e-6f;
              view->IncreaseZoomLevel();
              const bool up = view->GetZoomLevel() > CustomWebView::kLeastZoomLevel;
              view->ResetInitialZoomLevel();
              return least && up && view->GetZoomLevel() == 1.0f;
          });
    Do("a sheet attached to the main window",
       [this]
       {
           m_sheet = std::make_unique<AttachedSheetWindowController>();
           m_sheet->SetupSheetAttachedToWindow(
               m_delegate.GetWindowManager()->GetMainApplicationWindowController()->GetContentOverlay(),
               nullptr, 600, 400);
           m_sheet->GetAttachedSheetContentView().append(*Gtk::make_managed<Gtk::Label>("Sheet content"));
           m_sheet->SetWindowBackgroundToOpaque();
           m_sheet->Present();
       });
    // Width and height are 0 until GTK has laid the sheet out, so the first polls can be false.
    Check("the sheet has exactly its size",
          [this]
          {
              Gtk::Box& content = m_sheet->GetAttachedSheetContentView();
              return content.get_mapped() && content.get_width() == 600 && content.get_height() == 400;
          });
    Screenshots("MainAppWindow", "main-window-with-sheet");
    Check("label widths are measured with 10 points to spare",
          []
          {
              const auto font = UserInterfaceFonts::GetSizeTwelveLabelFont();
              return AttachedSheetWindowController::GetWidthOfString("", font) == 10 &&
                     AttachedSheetWindowController::GetWidthOfString("Wide text", font) > 30 &&
                     AttachedSheetWindowController::MeasuringText().size() == 96;
          });
    Do("the sheet dismissed",
       [this]
       {
           // The sheet is taken off the main window while its controller still exists, and the
           // controller is released after that.
           m_sheet->Dismiss();
           m_sheet.reset();
       });
    Do("the gallery shown",
       [this]
       {
           m_gallery = std::make_unique<SelfTestGallery>();
           m_delegate.GetApplication()->add_window(m_gallery->GetWindow());
           m_gallery->GetWindow().present();
       });
    WaitShown("ControlsGallery");
    Check("a drawn button disabled under the pointer shows the disabled border, enabled again the hover one",
          [this]
          {
              // All three readings fall in one poll, so the colour has to follow the state without
              // waiting for a redraw. Disabled wins over hovering but must not forget it: the
              // hover colour has to return without a new move of the pointer.
              CustomButton& button = m_gallery->GetHoverButton();
              const CustomButtonCell& cell = button.GetCell();
              const bool hovered = cell.GetBorderColour() == cell.m_buttonBeingHoveredOverBorderColour;
              button.set_sensitive(false);
              const bool disabled = cell.GetBorderColour() == cell.m_buttonIsDisabledBorderColour;
              button.set_sensitive(true);
              const bool hoveredAgain = cell.GetBorderColour() == cell.m_buttonBeingHoveredOverBorderColour;
              return hovered && disabled && hoveredAgain;
          });
    Check("the first tab's page alone is shown",
          [] {
              return IsShown("tabPageErrors") && !IsShown("tabPageAccessibility") &&
                     !IsShown("tabPageCompatibility");
          });
    Activate("tabAccessibility");
    Check("choosing a tab shows its page and hides the others",
          [this]
          {
              return IsShown("tabPageAccessibility") && !IsShown("tabPageErrors") &&
                     m_gallery->GetTab(1).TabIsSelected() && !m_gallery->GetTab(0).TabIsSelected();
          });
    Screenshots("ControlsGallery", "controls");
    Do("a speech bubble shown", [this] { m_gallery->ShowBubble(); });
    WaitShown("speechBubble");
    Check("the bubble is attached with its arrow on the left",
          [this]
          {
              LeftMenuAttachedWindow* const bubble = m_gallery->GetBubble();
              // The second call passes null as its first argument and has to give no bubble at
              // all.
              return bubble && bubble->GetArrowPosition() == LeftMenuAttachedWindow::kArrowLeft &&
                     !LeftMenuAttachedWindow::Create(nullptr, m_gallery->GetWindow(), 0, 0, 0, 0,
                                                     UserInterfaceColours::GetWhiteColour());
          });
    Screenshots("speechBubble", "speech-bubble");
    Do("the gallery closed", [this] { m_gallery.reset(); });
}

// Needs a profile that still shows the agreement. The reporter is checked before the signal
// because a crash without it would leave no report to find. The signal is meant to end the program
// inside the last step, before Tick can print a result.
void SelfTest::BuildCrash()
{
    WaitShown("EULAWindow");
    Check("the crash reporter runs, without uploads",
          [] { return IsCrashReporterStarted() && !AreCrashUploadsEnabled(); });
    // The run's script then looks for the report in the data folder.
    Do("a crash", [] { std::raise(SIGSEGV); });
}

// Queues no quit of its own: once the steps are through, Tick sets exit code 0 and terminates the
// program.
void SelfTest::BuildStartupTime()
{
    ReportFirstWindowMapTime();
    // So that the next run of the same profile starts with the main window.
    AcceptAgreementIfShown();
}

void SelfTest::BuildHold()
{
    // The AT-SPI check drives the windows; the program waits to be ended.
    Add("About and the download bubble shown with the main window",
        [this]
        {
            WindowManager* const manager = m_delegate.GetWindowManager();
            // This runs at every poll, so each of the two is opened only when the manager has
            // none. One that is closed from outside comes back at a later poll.
            if (IsShown("MainAppWindow") && !manager->GetAboutWindowController())
                m_delegate.GetApplication()->activate_action("about");
            // As for two downloads under way.
            if (IsShown("MainAppWindow") && !manager->GetDownloadProgressWindow())
                manager->GetMainApplicationWindowController()->ShowDownloadProgress(2, 40);
            // Stays false to keep the program up. If nothing ends it within five minutes, the run
            // counts as failed.
            return false;
        });
}

// Takes one schedule through its life: made as a weekly one, changed to monthly, stored, and read
// back in a window opened anew. Needs a profile without schedules, as it expects the empty list
// first and a single row afterwards.
void SelfTest::BuildSchedules()
{
    AcceptAgreementIfShown();
    WaitShown("MainAppWindow");
    // Asks for the controller at each use. The window is closed and opened again during the
    // scenario, so a pointer kept from here could go stale.
    const auto schedules = [this]
    { return m_delegate.GetWindowManager()->GetScanScheduleWindowController(); };
    Do("scan schedule opened", [this] { m_delegate.GetWindowManager()->OpenScanScheduleWindow(); });
    WaitShown("ScanScheduleWindow");
    Check("no schedule: the empty text and no table",
          [] { return IsShown("emptyScheduleTextField") && !IsShown("scheduledScansTableView"); });
    Screenshots("ScanScheduleWindow", "scan-schedule-empty");

    // Spaces, quotation marks and percent signs have a meaning of their own in systemd unit files,
    // so this path puts the escaping to the test. The last check expects it back unchanged.
    const std::string report =
        (UserConfigFolder().parent_path() / "My \"Reports\" 100%" / "example site.site").string();
    Do("a new schedule for a report",
       [schedules, report] { schedules()->OpenScheduledScanWindow(report, "https://www.example.org/"); });
    WaitShown("SetupScheduledScanWindow");
    // A weekday on view stands for the Weekly tab. Save stays disabled because no day has been
    // chosen yet.
    Check("a new schedule: Weekly, no Delete, Save disabled",
          []
          {
              return IsShown("weeklyDay1") && !IsShown("deleteScheduledScanButton") &&
                     !FindWidget("saveScheduledScanButton")->is_sensitive();
          });
    Activate("weeklyDay1");
    Activate("weeklyDay5");
    Check("both weekdays chosen and Save enabled",
          []
          {
              auto* const friday = dynamic_cast<Gtk::ToggleButton*>(FindWidget("weeklyDay5"));
              return friday && friday->get_active() && FindWidget("saveScheduledScanButton")->is_sensitive();
          });
    Screenshots("SetupScheduledScanWindow", "scheduled-scan-editor-weekly");
    Activate("saveScheduledScanButton");
    WaitGone("SetupScheduledScanWindow");
    Check("the schedule is the first row",
          [schedules]
          {
              return schedules()->GetScheduledScans().size() == 1 && IsShown("scheduledScanRow0") &&
                     !IsShown("emptyScheduleTextField");
          });
    // The offset accounts for 4 by itself, so a text position greater than 4 shows that centring
    // in the row added to it.
    Check("the report cell takes its row's height, its text in the middle 4 points lower",
          []
          {
              auto* const cell =
                  dynamic_cast<VerticallyCenteredTextFieldCell*>(FindWidget("scheduledScanReportCell0"));
              return cell && cell->get_height() >= 50 && cell->GetTitleFrameVerticalOffset() == 4 &&
                     cell->TitleRectY() > 4;
          });
    Screenshots("ScanScheduleWindow", "scan-schedule-one");

    Activate("scheduledScanRow0");
    WaitShown("SetupScheduledScanWindow");
    Check("an existing schedule shows Delete", [] { return IsShown("deleteScheduledScanButton"); });
    // The visit to Once must leave no trace: the days chosen after it under Monthly decide what is
    // saved.
    Activate("onceScanFrequencyTabButton");
    Check("the month calendar is shown", [] { return IsShown("monthAndYearOnceScanFrequencyLabel"); });
    Screenshots("SetupScheduledScanWindow", "scheduled-scan-editor-once");
    Activate("monthlyScanFrequencyTabButton");
    Activate("monthlyDay1");
    Activate("monthlyDay15");
    Check("two days of the month chosen",
          []
          {
              auto* const day = dynamic_cast<Gtk::ToggleButton*>(FindWidget("monthlyDay15"));
              return day && day->get_active() && FindWidget("saveScheduledScanButton")->is_sensitive();
          });
    Screenshots("SetupScheduledScanWindow", "scheduled-scan-editor-monthly");
    Activate("saveScheduledScanButton");
    WaitGone("SetupScheduledScanWindow");
    // Still one entry and not two: saving a schedule that was opened from its row has to replace
    // it and not add a copy.
    Check("the changed schedule keeps its row",
          [schedules]
          {
              return schedules()->GetScheduledScans().size() == 1 &&
                     schedules()->GetScheduledScans()[0].ScheduledScanHasMonthlyFrequency();
          });

    Activate("saveScanScheduleButton");
    WaitGone("ScanScheduleWindow");
    // Looked for after the schedule window's own Save, and not after the editor's. Both files have
    // to exist under one name, in which the only schedule has the number 01.
    Check("the schedule is stored with its timer",
          []
          {
              const std::filesystem::path config = UserConfigFolder();
              return std::filesystem::exists(config / "quorv" / "LaunchAgents" /
                                             "com.quorvane.Quorv.scheduledscan01.plist") &&
                     std::filesystem::exists(config / "systemd" / "user" /
                                             "com.quorvane.Quorv.scheduledscan01.timer");
          });
    Do("scan schedule opened again", [this] { m_delegate.GetWindowManager()->OpenScanScheduleWindow(); });
    WaitShown("ScanScheduleWindow");
    Check("the stored schedule is read back",
          [schedules, report]
          {
              return schedules() && schedules()->GetScheduledScans().size() == 1 &&
                     schedules()->GetScheduledScans()[0].GetFullStringForScheduledScanReportLocation() ==
                         report;
          });
    Activate("cancelScanScheduleButton");
    WaitGone("ScanScheduleWindow");
}

namespace
{

// Null stands both for a widget that is not there and for one of another type.
template <typename Widget> Widget* Find(const std::string& name)
{
    return dynamic_cast<Widget*>(SelfTest::FindWidget(name));
}

// Puts one token on each line and replaces the text that was there. Without such a view nothing
// happens, so it is the later checks that notice.
void SetTokens(const std::string& name, const std::string& text)
{
    if (auto* const view = Find<Gtk::TextView>(name))
        view->get_buffer()->set_text(text);
}

} // namespace

void SelfTest::OpenScanOptions()
{
    Do("scan options requested", [this] { m_delegate.GetApplication()->activate_action("scan-options"); });
    WaitShown("ScanOptionsWindow");
}

// Needs the default settings at the start. It leaves a depth of 12 and one blocked pattern behind,
// which BuildScanOptionsStored expects when it runs next on the same profile.
void SelfTest::BuildScanOptions()
{
    AcceptAgreementIfShown();
    WaitShown("MainAppWindow");
    Check("the settings start at their defaults",
          [] {
              // One below the largest 32-bit int, 2147483646 is how an unlimited depth is stored.
              return g_thePrefs.m_crawlDepth.m_value == 2147483646 &&
                     g_thePrefs.m_blockedURLs.m_value.empty();
          });
    OpenScanOptions();
    Check("the window opens on Blocks with its page alone shown",
          [] { return IsShown("blocksTabView") && !IsShown("linksTabView") && !IsShown("advancedTabView"); });
    Check("one window however often it is asked for",
          [this]
          {
              // The request is part of the condition, so it is sent while the window is already
              // open.
              m_delegate.GetApplication()->activate_action("scan-options");
              return m_delegate.GetWindowManager()->GetScanOptionsWindowController() != nullptr;
          });
    // Each pane, drawn in both appearances.
    const char* const cells[] = {"blocksRadioButtonCell", "linksRadioButtonCell", "reportRadioButtonCell",
                                 "advancedRadioButtonCell"};
    // Both arrays follow the order of the tab numbers, since the loop's index is compared with the
    // number that the manager remembers.
    const char* const shots[] = {"scan-options-blocks", "scan-options-links", "scan-options-maps",
                                 "scan-options-advanced"};
    // Counts down because the window opens on tab 0. In this order each activation changes the
    // page, and the loop ends on Blocks.
    for (int tab = 3; tab >= 0; --tab)
    {
        Activate(cells[tab]);
        // The number is captured by value, as the step runs long after the loop has ended.
        Check(std::string("tab ") + cells[tab] + " remembered",
              [this, tab] { return m_delegate.GetWindowManager()->GetSelectedScanOptionsLeftTab() == tab; });
        Screenshots("ScanOptionsWindow", shots[tab]);
    }
    Activate("linksRadioButtonCell");
    // The 3 is just what the field shows while there is no limit; the setting still holds
    // 2147483646.
    Check("an unlimited depth shows 3 in a disabled field",
          []
          {
              auto* const field = Find<Gtk::SpinButton>("crawlDepthTextField");
              return field && field->get_value_as_int() == 3 && !field->is_sensitive();
          });
    Activate("crawlDepthLimitedRadio");
    Check("a limited depth enables the field",
          [] { return Find<Gtk::SpinButton>("crawlDepthTextField")->is_sensitive(); });
    Do("depth 12 typed, a pattern that blocks everything",
       []
       {
           auto* const field = Find<Gtk::SpinButton>("crawlDepthTextField");
           // Typed text counts once update has taken it in, which brings the 40 down to 12, the
           // top of the range. The lone star on the second line is the pattern that makes the save
           // below fail.
           field->set_text("40");
           field->update();
           SetTokens("blockedLinksTokenField", "*/private/*\n*");
       });
    Check("typing beyond the range holds the depth at 12",
          [] { return Find<Gtk::SpinButton>("crawlDepthTextField")->get_value_as_int() == 12; });
    Activate("saveButton");
    // Save is pressed on the Links tab, so the window has to turn to the page with the refused
    // pattern by itself. The depth of 12 is valid but must not be stored either: a save goes
    // through as a whole or not at all.
    Check("the save is refused on the Blocks tab with the reason",
          [this]
          {
              PreferencesWindowController* const window =
                  m_delegate.GetWindowManager()->GetScanOptionsWindowController();
              return window && IsShown("scanOptionsProblemLabel") && IsShown("blocksTabView") &&
                     window->GetProblem().find("matches every address") != std::string::npos &&
                     g_thePrefs.m_crawlDepth.m_value == 2147483646;
          });
    Screenshots("ScanOptionsWindow", "scan-options-problem");
    Do("the pattern mended, a custom user agent typed",
       []
       {
           SetTokens("blockedLinksTokenField", "*/private/*");
           // Goes into the combo box's own entry, as a text typed by hand and not picked from the
           // list.
           if (auto* const agent = Find<Gtk::ComboBoxText>("userAgentComboBox"))
               agent->get_entry()->set_text("QuorvTestBot/1.0 (\"quoted\")");
       });
    Activate("saveButton");
    WaitGone("ScanOptionsWindow");
    // Each quotation mark becomes a space, so ("quoted") turns into ( quoted ). WebKit's settings
    // are asked as well, because the new agent has to reach the view that is already open.
    Check("the custom agent, cleaned, reaches the settings and the main view",
          [this]
          {
              CustomWebView* const view =
                  m_delegate.GetWindowManager()->GetMainApplicationWindowController()->GetWebView();
              const char* const agent =
                  webkit_settings_get_user_agent(webkit_web_view_get_settings(view->GetWebKitView()));
              return g_thePrefs.m_userAgent.m_value == 2 &&
                     g_thePrefs.m_userAgentString.m_value == L"QuorvTestBot/1.0 ( quoted )" && agent &&
                     std::string(agent) == "QuorvTestBot/1.0 ( quoted )";
          });
    Check("the settings object holds the saved values",
          []
          {
              return g_thePrefs.m_crawlDepth.m_value == 12 &&
                     g_thePrefs.m_blockedURLs.m_value == std::vector<utfstring>{"*/private/*"};
          });

    OpenScanOptions();
    // Blocks was shown last because the refused save turned to it, although Links had been chosen
    // before. Unlike the unlimited case, a real limit appears as its own number in an enabled
    // field.
    Check("reopened on the tab shown last, the depth of 12 shown as 12",
          []
          {
              auto* const field = Find<Gtk::SpinButton>("crawlDepthTextField");
              return IsShown("blocksTabView") && field && field->get_value_as_int() == 12 &&
                     field->is_sensitive();
          });
    Activate("linksRadioButtonCell");
    // Flips the box away from its stored 1, so that Cancel has a change to throw away.
    Activate("robotsTxtCheckBox");
    Activate("cancelButton");
    WaitGone("ScanOptionsWindow");
    Check("cancel stores nothing", [] { return g_thePrefs.m_useREP.m_value == 1; });
    ExpectQuit();
    Do("quit requested", [this] { m_delegate.GetApplication()->activate_action("quit"); });
    Add("the program quits", [] { return false; });
}

// Runs on the profile that BuildScanOptions leaves behind. The agreement is already accepted
// there, so this scenario does not handle it.
void SelfTest::BuildScanOptionsStored()
{
    WaitShown("MainAppWindow");
    Check("the saved values came back from the settings file",
          []
          {
              return g_thePrefs.m_crawlDepth.m_value == 12 &&
                     g_thePrefs.m_blockedURLs.m_value == std::vector<utfstring>{"*/private/*"};
          });
    OpenScanOptions();
    Activate("factoryResetButton");
    WaitShown("factoryResetAlert");
    Screenshots("factoryResetAlert", "scan-options-factory-reset");
    Add("reset chosen",
        [this]
        {
            // The window and its alert are looked up at each poll, and the step waits until both
            // exist. The answer is given through the dialog's response, without a button press.
            PreferencesWindowController* const window =
                m_delegate.GetWindowManager()->GetScanOptionsWindowController();
            if (!window || !window->GetFactoryResetAlert())
                return false;
            window->GetFactoryResetAlert()->response(1000);
            return true;
        });
    WaitShown("factoryResetDoneAlert");
    // The options window has to close by itself after the reset, while the second alert stays
    // until its button is pressed.
    WaitGone("ScanOptionsWindow");
    Check("every setting and the rule selection are back at their defaults",
          []
          {
              // The rule selection is kept apart from the preferences, so one class is sampled to
              // show that the reset reaches it too.
              const CRuleClass* const errors = g_theRuleSet.FindClass("ERR");
              return g_thePrefs.m_crawlDepth.m_value == 2147483646 &&
                     g_thePrefs.m_blockedURLs.m_value.empty() && errors && errors->m_state == 0;
          });
    Activate("okButton");
    WaitGone("factoryResetDoneAlert");
    OpenScanOptions();
    // The earlier limit of 12 must be gone from the window as well as from the settings: the field
    // is back to a disabled 3.
    Check("reopened, the window shows the defaults",
          []
          {
              auto* const field = Find<Gtk::SpinButton>("crawlDepthTextField");
              return field && field->get_value_as_int() == 3 && !field->is_sensitive();
          });
    // Cancel closes the window without saving over the defaults. With the last step passed, Tick
    // ends the program itself.
    Activate("cancelButton");
    WaitGone("ScanOptionsWindow");
}
