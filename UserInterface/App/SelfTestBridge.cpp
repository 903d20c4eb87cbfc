// The self-test of the main window's script bridge: the program's own page
// gets an answer to every message; a crawled page and a page of a scanned
// folder reach nothing; a scan is asked for only while the host is idle.
// Then the help pages, the diagnostic log's key, notifications, the find
// bar's keys, and clearing browsing data emptying the crawler's own cookies.
// Runs over the loopback site of the browser test.
#include "App/AppDelegate.h"
#include "App/SelfTest.h"
#include "Controls/MainAppWindowWebView.h"
#include "Foundation/LogContext.h"
#include "Platform/AppHost.h"
#include "Settings/RuleSpelling.h"
#include "Text/ScriptBridgeTexts.h"
#include "Text/StringConversionMethods.h"
#include "Text/WindowTexts.h"
#include "WebAccess/Http/BrowserControl.h"
#include "Windows/MainAppWindowController.h"
#include "Windows/QvScriptHost.h"
#include "Windows/WindowManager.h"

#include <glibmm/convert.h>
#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/label.h>
#include <gtkmm/popovermenu.h>
#include <gtkmm/searchentry.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace
{

// The text of a script's result, once WebKit has given it.
struct ScriptAnswer
{
    // Set last, once text is in place, so a step that polls done can read text as soon as this is
    // true. Evaluate clears both before each run, which keeps an earlier answer from passing for
    // the new one.
    bool done = false;
    std::string text;
};

// Runs the script in the main frame, in the named world or the page's own
// (nullptr); the answer's text is the result turned to a string.
void Evaluate(WebKitWebView* view, const std::string& script, const char* world,
              const std::shared_ptr<ScriptAnswer>& answer)
{
    *answer = {};
    // Returns at once; the callback below runs later from the main loop, which is why the answer
    // has to be polled from a later step. The length -1 means the script is null-terminated.
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), -1, world, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data)
        {
            // The callback's data is a heap copy of the shared pointer made at the call. Taking it
            // back here frees that copy on both branches, and it kept the answer alive even if the
            // step that asked is gone.
            std::unique_ptr<std::shared_ptr<ScriptAnswer>> holder(
                static_cast<std::shared_ptr<ScriptAnswer>*>(data));
            GError* error = nullptr;
            // Returns a new reference, or null with error set when the script threw or could not
            // run.
            JSCValue* const value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (value)
            {
                // The conversion follows JavaScript's own rules, so an undefined result arrives as
                // the text "undefined" and true as "true". Expected texts below rely on that. The
                // returned string is a copy to be freed here.
                char* const text = jsc_value_to_string(value);
                (*holder)->text = text ? text : "";
                g_free(text);
                g_object_unref(value);
            }
            else
            {
                (*holder)->text = std::string("error: ") + (error ? error->message : "");
                // The "error: " text matches none of the texts expected below, so a script that
                // throws shows up in the printed result instead of passing.
                g_clear_error(&error);
            }
            (*holder)->done = true;
        },
        new std::shared_ptr<ScriptAnswer>(answer));
}

// A missing widget, a widget that is not a label and a label without text all give an empty
// string. A check against real text therefore fails in those cases instead of dereferencing null.
std::string LabelText(const std::string& name)
{
    auto* const label = dynamic_cast<Gtk::Label*>(SelfTest::FindWidget(name));
    return label ? label->get_text().raw() : std::string();
}

// Every message, posted by the bridge's page script; each answer is kept
// under its label. The address of rerun is filled in.
std::string PostEveryMessage(const std::string& rerunAddress)
{
    // Each call's promise stores its result under its own label whenever the reply comes, so
    // replies may arrive in any order. The script's own value is the closing 'posted', available
    // before the replies. qvAnswers lives on the window object of the world the script ran in, so
    // it must be read back in that same world.
    return "window.qvAnswers = {};"
           "const calls = ["
           "['copyright', 'getCopyrightString', []],"
           "['recent', 'displayRecentURLsOrQuickStart', []],"
           "['rerun', 'rerunRecentScanWithURLandWithScanType', [" +
           QuoteScriptString(rerunAddress) +
           ", 0]],"
           "['source', 'ViewSource', [1, 2, 3]],"
           "['ruleEnabled', 'GetRuleEnabled', ['NO_SUCH_RULE']],"
           "['spelling', 'GetSpellingCorrect', ['quorvanity']],"
           "['ruleMenu', 'RuleOptions', [0, 'NO_SUCH_RULE']],"
           "['pageMenu', 'PageOptions', [0, 'http://127.0.0.1:1/not-crawled.html']],"
           "['replay', 'ReplayOptions', [0, '']],"
           "['fileBrowser', 'OpenInDefaultBrowser', [0, 'file:///etc/passwd']],"
           "['scriptBrowser', 'OpenInDefaultBrowser', [0, 'javascript:alert(1)']],"
           "['mail', 'mailSupport', []],"
           "['spellMenu', 'SpellOptions', [0, 'quorvanity']]];"
           "for (const [label, name, params] of calls)"
           "  qvBridge.call(name, params).then(function (result) { qvAnswers[label] = result; });"
           "'posted';";
}

// The answers as "label=value;" in label order, values typed.
constexpr const char* kReadAnswers = "Object.keys(qvAnswers).sort().map(function (k) { return k + '=' + "
                                     "typeof qvAnswers[k] + ':' + qvAnswers[k]; })"
                                     ".join(';')";

// Hands a key to the main window's own key handling, as if typed: a press,
// or else a release. True when the window took it.
bool PressWindowKey(Gtk::Window& window, guint keyval, bool press)
{
    // The list model and each item taken from it are new references, so both are released below.
    GListModel* const controllers = gtk_widget_observe_controllers(GTK_WIDGET(window.gobj()));
    bool handled = false;
    for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i)
    {
        auto* const controller = static_cast<GtkEventController*>(g_list_model_get_item(controllers, i));
        // The window may carry several controllers; the name picks out its own key handling.
        // g_strcmp0 accepts a controller without a name.
        if (GTK_IS_EVENT_CONTROLLER_KEY(controller) &&
            g_strcmp0(gtk_event_controller_get_name(controller), "mainWindowKeys") == 0)
        {
            // The key-pressed signal returns whether the key was taken, stored through the last
            // argument. The key-released signal returns nothing, so a release leaves this FALSE
            // and the function's result has a meaning for presses alone.
            gboolean taken = FALSE;
            if (press)
                g_signal_emit_by_name(controller, "key-pressed", keyval, 0u, static_cast<GdkModifierType>(0),
                                      &taken);
            else
                g_signal_emit_by_name(controller, "key-released", keyval, 0u,
                                      static_cast<GdkModifierType>(0));
            handled = handled || taken;
        }
        g_object_unref(controller);
    }
    g_object_unref(controllers);
    return handled;
}

} // namespace

// Queues the scenario's steps in the order they must run; the actions themselves happen later,
// when the timer reaches each step. By then this function has returned, so the step lambdas
// capture by value, and whatever several steps share sits behind a shared pointer. The order
// matters throughout: steps build on the page, host state, log state and find position left by
// those before them.
void SelfTest::BuildBridge()
{
    // getenv gives null for an unset variable, and a std::string must not be built from null. The
    // check that the site is named, further down, is what stops a run without a loopback address.
    const std::string server =
        std::getenv("QUORV_SELF_TEST_SERVER") ? std::getenv("QUORV_SELF_TEST_SERVER") : "";
    // Looks the controller up each time a step calls it, not now while the steps are still being
    // queued.
    const auto main = [this] { return m_delegate.GetWindowManager()->GetMainApplicationWindowController(); };
    const auto view = [main] { return main()->GetWebView()->GetWebKitView(); };
    // One slot shared by evaluate and expect: an expect reads the result of the latest evaluate,
    // so it has to be queued before the next one.
    const auto answer = std::make_shared<ScriptAnswer>();
    // The stand-in for the window's scan request, and what it was asked.
    const auto scans = std::make_shared<std::vector<std::string>>();
    const auto saved = std::make_shared<Glib::RefPtr<Gio::Action>>();
    const std::filesystem::path scanned =
        std::filesystem::path(Glib::get_home_dir()) / "scanned" / "page.html";

    // Queues two steps, one that starts the script and one that waits for its answer, because
    // WebKit answers only after control returns to the main loop.
    const auto evaluate =
        [this, view, answer](const std::string& what, const std::string& script, const char* world)
    {
        Do(what, [view, answer, script, world] { Evaluate(view(), script, world, answer); });
        Add(what + " answered", [answer] { return answer->done; });
    };
    const auto expect = [this, answer](const std::string& what, const std::string& expected)
    {
        // Prints the text that came before failing, since the step's name alone does not say what
        // differed.
        Check(what,
              [answer, expected]
              {
                  if (answer->text != expected)
                      std::fprintf(stderr, "got: %s\n", answer->text.c_str());
                  return answer->text == expected;
              });
    };

    // Polls the script until its result is the expected text.
    const auto waitFor = [this, view](const std::string& what, const std::string& script, const char* world,
                                      const std::string& expected)
    {
        // The state kept between polls is held by shared pointers, because the lambda is const and
        // may be copied along with its std::function.
        Add(what,
            [view, script, world, expected, polled = std::make_shared<ScriptAnswer>(),
             started = std::make_shared<bool>(false), last = std::make_shared<std::string>()]
            {
                // An evaluation is still under way; starting another would reset the slot it is
                // about to fill.
                if (*started && !polled->done)
                    return false;
                if (*started && polled->text == expected)
                    return true;
                // Reports a wrong result only when it changes, so a long wait does not repeat the
                // same line at every poll.
                if (*started && polled->text != *last)
                {
                    *last = polled->text;
                    std::fprintf(stderr, "  so far: %s\n", last->c_str());
                }
                *started = true;
                // The result is judged at a later poll, so this step needs at least two calls to
                // hold. An error, for instance from an element that does not exist yet, counts as
                // a wrong result and is tried again.
                Evaluate(view(), script, world, polled);
                return false;
            });
    };

    AcceptAgreementIfShown();
    WaitShown("MainAppWindow");
    Check("the test's web site is named", [server] { return server.starts_with("http://127.0.0.1:"); });
    WaitForTitle("Welcome to Quorvane - Quorvane");

    // The welcome page asked for its copyright line and for which part to show.
    waitFor("the welcome page's copyright line, asked of the bridge",
            "document.getElementById('copyright').textContent", nullptr, kCopyrightText);
    // Joins both hidden flags into one text: "true,false" means the recent-scans part is hidden
    // and the quick start is not. The stored settings must hold no recent scans for this to come
    // out.
    waitFor("without recent scans the recent-scans part steps aside",
            "document.getElementById('recenturlsiframe').hidden + ',' + "
            "document.getElementById('quickstartiframe').hidden",
            nullptr, "true,false");
    // The page's own scripts see no message handler.
    evaluate("the page's own world", "typeof (window.webkit && window.webkit.messageHandlers)", nullptr);
    // The && yields undefined if window.webkit is absent, and also if it exists without
    // messageHandlers, so either case gives this text.
    expect("the page's own scripts find no bridge", "undefined");

    // Every message from the program's own page, with a scan request that records its address.
    Do("a stand-in scan request",
       [main, scans, saved]
       {
           *saved = main()->GetActions().lookup_action("check-entire-site");
           main()->GetActions().add_action("check-entire-site",
                                            [main, scans]
                                            {
                                                auto* const field =
                                                    dynamic_cast<Gtk::Entry*>(FindWidget("addressTextField"));
                                                scans->push_back(field ? field->get_text().raw() : "?");
                                            });
       });
    // Runs in the bridge's world because the page's own world has just been shown to have no
    // handlers.
    evaluate("every message posted from the welcome page", PostEveryMessage(server + "/a.html"),
             kScriptBridgeWorld);
    expect("the messages went out", "posted");
    // The spelling request opens a menu, and its expected answer is the one for closing without a
    // choice. The menu must be seen open first, which also ensures the next step has a menu to
    // close.
    Add("the spelling menu shows",
        [main]
        {
            return main()->GetScriptHost()->GetContextMenu() &&
                   main()->GetScriptHost()->GetContextMenu()->get_visible();
        });
    Do("the spelling menu closed without a choice",
       [main] { main()->GetScriptHost()->GetContextMenu()->popdown(); });
    // Labels are sorted by character code, so spellMenu comes before spelling. Until the
    // thirteenth answer is in, the text is too short to match, so this also waits for the slowest
    // reply. The type before each value tells the boolean false from the text "false". Browser
    // requests for file and javascript addresses, and menus for an unknown rule or an uncrawled
    // page, must all give false.
    waitFor(
        "every message answered as its operation gives it", kReadAnswers, kScriptBridgeWorld,
        std::string("copyright=string:") + kCopyrightText +
            ";fileBrowser=boolean:false;mail=string:;pageMenu=boolean:false;recent=string:recenturlsiframe"
            ";replay=boolean:false;rerun=boolean:true;ruleEnabled=boolean:false;ruleMenu=boolean:false"
            ";scriptBrowser=boolean:false;source=string:;spellMenu=string:0;spelling=boolean:false");
    // Compares the whole list, so a second request would fail as surely as a wrong address.
    Check("the scan request got the recent scan's address",
          [scans, server] { return *scans == std::vector<std::string>{server + "/a.html"}; });

    // During a scan the same request is refused before the window is asked.
    Do("the host scans", [] { AppSetStateMapping(); });
    evaluate(
        "a rescan asked for during the scan",
        "qvAnswers = {}; qvBridge.call('rerunRecentScanWithURLandWithScanType', ['http://127.0.0.1:1/', 1])"
        ".then(function (result) { qvAnswers.rerun = result; }); 'posted'",
        kScriptBridgeWorld);
    // Before the reply comes the value reads "undefined", which cannot be taken for the refusal
    // "false".
    waitFor("refused", "String(qvAnswers.rerun)", kScriptBridgeWorld, "false");
    // The scanning state belongs to the whole program, so it is taken back before the remaining
    // steps.
    Do("the host idle again", [] { AppSetStateIdle(); });
    // The one entry is the rerun made while idle. Checked after the refusal has arrived, so a
    // request let through would already be counted.
    Check("no scan was asked for", [scans] { return scans->size() == 1; });
    // Help goes to the quick start, once the rest is done.
    evaluate("help asked for", "qvBridge.call('showHelp', []); 'posted'", kScriptBridgeWorld);
    // Loading a new page discards the window object with the answers gathered so far, hence help
    // is asked for last. The malformed messages are then posted from this page.
    WaitForTitle("Quick Start - Quorvane");
    // Malformed messages are dropped without an answer; a body without parameters is answered.
    evaluate("bodies that are not dictionaries, and parameters that do not fit",
             "window.qvReplies = []; window.resolvePromise = function (id) { qvReplies.push(id); };"
             "webkit.messageHandlers.getCopyrightString.postMessage('7');"
             "webkit.messageHandlers.getCopyrightString.postMessage([1]);"
             "webkit.messageHandlers.getCopyrightString.postMessage({promiseID: 'extra', params: [1]});"
             "webkit.messageHandlers.GetRuleEnabled.postMessage({promiseID: 'number', params: [3]});"
             "webkit.messageHandlers.GetRuleEnabled.postMessage({promiseID: 'object', params: [{}]});"
             "webkit.messageHandlers.ViewSource.postMessage({promiseID: 'huge', params: [1e300]});"
             "webkit.messageHandlers.getCopyrightString.postMessage({promiseID: 'noParams'});"
             "webkit.messageHandlers.getCopyrightString.postMessage({promiseID: 8, params: 'none'});"
             "'posted'",
             kScriptBridgeWorld);
    expect("they went out", "posted");
    evaluate("the answers looked for", "qvReplies.join(',')", kScriptBridgeWorld);
    // Eight messages went out and two are answered. Missing params and params that are text
    // instead of a list both count as none, while one surplus parameter, a number or object where
    // a rule name belongs, and 1e300 as an integer are dropped. The id 8 was sent as a number and
    // comes back as such; join turns it into text.
    expect("only the well-formed ones answered", "noParams,8");
    Do("the stand-in scan request removed",
       [main, saved]
       {
           main()->GetActions().remove_action("check-entire-site");
           if (*saved)
               main()->GetActions().add_action(*saved);
       });

    // A crawled page, then a page of a scanned folder: nothing reaches the bridge.
    const auto unreachable = [this, evaluate, expect](const std::string& kind)
    {
        // Queues the same group of steps for whichever page is showing, so the caller must first
        // wait for that page's title.
        evaluate(kind + ": the page's own world", "typeof (window.webkit && window.webkit.messageHandlers)",
                 nullptr);
        expect(kind + ": its scripts find no bridge", "undefined");
        evaluate(kind + ": the bridge's script", "typeof window.qvBridge", kScriptBridgeWorld);
        expect(kind + ": the bridge's page script is not there", "undefined");
        // Even a post in the bridge's world (which no page can make) gets no answer.
        evaluate(
            kind + ": a message posted in the bridge's world",
            "window.qvAnswered = 'no'; window.resolvePromise = function (id, result) { window.qvAnswered = "
            "result; };"
            "webkit.messageHandlers.getCopyrightString.postMessage({promiseID: '1', params: []}); 'posted'",
            kScriptBridgeWorld);
        // Posting to a handler that does not exist would throw and give an "error: " text. Getting
        // "posted" therefore shows that the handler is there on this page, and that the missing
        // answer below is a refusal by the host.
        expect(kind + ": posted", "posted");
        evaluate(kind + ": its answer looked for", "window.qvAnswered", kScriptBridgeWorld);
        // The value set before posting is still there, so resolvePromise was not called.
        expect(kind + ": none", "no");
    };
    LoadInMainWindow(server + "/a.html");
    // Without this wait the next scripts could still run in the page being left.
    WaitForTitle("Page A - Quorvane");
    unreachable("a crawled page");
    Do("a page of a scanned folder written",
       [scanned]
       {
           // Does nothing if the folder is already there. The temporary stream closes at the end
           // of its statement, so the file is complete before the next step loads it.
           std::filesystem::create_directories(scanned.parent_path());
           std::ofstream(scanned)
               << "<!DOCTYPE html><title>Scanned page</title><p>A page of a local site.</p>";
       });
    Do("and shown",
       [this, scanned]
       {
           m_delegate.GetWindowManager()->GetMainApplicationWindowController()->LoadURL(
               Glib::filename_to_uri(scanned.string()));
       });
    WaitForTitle("Scanned page - Quorvane");
    unreachable("a page of a scanned folder");

    // The help pages of the menu; with no current map, the report shows nothing.
    Do("the update page asked for", [main] { main()->GetWindow().activate_action("win.update-watch"); });
    WaitForTitle("Updates - Quorvane");
    Do("the questions asked for", [main] { main()->GetWindow().activate_action("win.faq"); });
    WaitForTitle("Quorvane FAQ - Quorvane");
    Do("the report asked for without a map",
       [main] { main()->GetWindow().activate_action("win.go-to-report"); });
    // The same title as before: without a map the command must leave the questions page where it
    // is.
    WaitForTitle("Quorvane FAQ - Quorvane");
    // Looks the widget up first, because one that does not exist would also count as not shown.
    Check("the status bar's link stays hidden",
          [] { return FindWidget("viewRecordedFormsButton") && !IsShown("viewRecordedFormsButton"); });

    // The diagnostic log's key: Ctrl+Shift+L with or without more modifiers.
    Check("the log's key",
          []
          {
              using Mod = Gdk::ModifierType;
              // Both L and l must work, since the key value depends on Shift and Caps Lock. An
              // added Alt is accepted; Ctrl alone, Shift alone and the letter K are not.
              return MainAppWindowController::IsToggleLoggingKey(GDK_KEY_L,
                                                                 Mod::CONTROL_MASK | Mod::SHIFT_MASK) &&
                     MainAppWindowController::IsToggleLoggingKey(
                         GDK_KEY_l, Mod::CONTROL_MASK | Mod::SHIFT_MASK | Mod::ALT_MASK) &&
                     !MainAppWindowController::IsToggleLoggingKey(GDK_KEY_l, Mod::CONTROL_MASK) &&
                     !MainAppWindowController::IsToggleLoggingKey(GDK_KEY_L, Mod::SHIFT_MASK) &&
                     !MainAppWindowController::IsToggleLoggingKey(GDK_KEY_K,
                                                                  Mod::CONTROL_MASK | Mod::SHIFT_MASK);
          });
    // The starting point for the two toggles below: the first turns logging on, the second off.
    Check("the log is off at start", [] { return g_theLog.GetLevelMask() == 0; });
    Do("the log's key pressed", [main] { main()->GetWindow().activate_action("win.toggle-logging"); });
    Check("the log runs and says where",
          [] {
              return g_theLog.GetLevelMask() != 0 &&
                     LabelText("statusLabel") == "Start logging to 'Quorv.log'";
          });
    Do("pressed again", [main] { main()->GetWindow().activate_action("win.toggle-logging"); });
    Check("the log stopped with the settings in it",
          []
          {
              std::string log;
              // An unreadable file leaves the text empty, so the searches below fail and the step
              // does not hold, instead of an exception leaving the poll.
              try
              {
                  log = Glib::file_get_contents(
                      StringConversionMethods::ConvertOsStringToString(g_theLog.GetPath()));
              }
              catch (const Glib::Error&)
              {
              }
              // The mask and status line show that logging has ended; the two searches show that
              // the file received its opening line and the settings.
              return g_theLog.GetLevelMask() == 0 &&
                     LabelText("statusLabel") == "Finished logging to 'Quorv.log'" &&
                     log.find("Start logging") != std::string::npos &&
                     log.find("CPrefs") != std::string::npos;
          });

    // Notifications.
    Do("a scan ends", [main] { main()->ShowNotificationWithStatus(1, "http://127.0.0.1/scanned/"); });
    Check("the notification names the scanned address",
          [main]
          {
              // Compares title and body together, including the line break before the address.
              return main()->GetLastNotification() ==
                     std::pair<std::string, std::string>("Sitemap complete",
                                                         "Map produced for:\nhttp://127.0.0.1/scanned/");
          });

    // The find bar's keys.
    LoadInMainWindow(server + "/b.html");
    WaitForTitle("Page B - Quorvane");
    Do("the find bar shown with a text",
       [main]
       {
           dynamic_cast<Gtk::SearchEntry*>(FindWidget("textFinderSearchField"))->set_text("apple");
           main()->ShowTextFinder();
       });
    // The label reads current/total, so the page must contain the word three times.
    Check("the first of three", [] { return LabelText("textFinderResultsLabel") == "1/3"; });
    // Return is delivered as a release here, while Escape further down is a press. Selecting the
    // whole text, from 0 to -1, is what lets Return move on, from 1/3 to 2/3.
    Do("Return in the find field with its text selected",
       [main]
       {
           auto* const field = dynamic_cast<Gtk::SearchEntry*>(FindWidget("textFinderSearchField"));
           field->grab_focus();
           field->select_region(0, -1);
           PressWindowKey(main()->GetWindow(), GDK_KEY_Return, false);
       });
    Check("the next occurrence", [] { return LabelText("textFinderResultsLabel") == "2/3"; });
    // The empty selection from 0 to 0 must keep the position at 2/3. The key sent this time is the
    // keypad's Enter.
    Do("Return with nothing selected",
       [main]
       {
           dynamic_cast<Gtk::SearchEntry*>(FindWidget("textFinderSearchField"))->select_region(0, 0);
           PressWindowKey(main()->GetWindow(), GDK_KEY_KP_Enter, false);
       });
    Check("the same occurrence", [] { return LabelText("textFinderResultsLabel") == "2/3"; });
    Do("Escape", [main] { PressWindowKey(main()->GetWindow(), GDK_KEY_Escape, true); });
    WaitGone("textFinderWindowView");
    // Has to follow the wait for the bar to vanish. A press reports whether it was taken, so false
    // here means the key goes on to other handlers.
    Check("Escape with the find bar hidden is left to others",
          [main] { return !PressWindowKey(main()->GetWindow(), GDK_KEY_Escape, true); });

    // Clearing browsing data empties the crawler's own cookies too.
    const auto crawlCookies = []
    {
        std::string text;
        // No browser control, no jar or no readable file all give empty text, so callers cannot
        // tell these apart from an empty file by the text alone.
        if (CBrowserControl* const browser = AppGetBrowserControl(); browser && browser->GetCookieJar())
            try
            {
                text = Glib::file_get_contents(browser->GetCookieJar()->GetPath());
            }
            catch (const Glib::Error&)
            {
            }
        return text;
    };
    Do("a cookie in the crawler's jar",
       []
       {
           // The jar is changed through a curl handle, which is created here just for this and
           // released here. Saving afterwards matters because the checks read the file, not the
           // cookies in memory.
           CBrowserControl* const browser = AppGetBrowserControl();
           CURL* const handle = curl_easy_init();
           browser->GetCookieJar()->Attach(handle);
           browser->GetCookieJar()->Replace(handle, {{"127.0.0.1", "/", "crawled", "yes", false, 0}});
           curl_easy_cleanup(handle);
           browser->SaveCookies();
       });
    // The Netscape cookie format separates fields with tabs and ends each line with name and
    // value.
    Check("the crawler's cookie file holds it",
          [crawlCookies] { return crawlCookies().find("\tcrawled\tyes") != std::string::npos; });
    Do("clearing asked for", [main] { main()->GetWindow().activate_action("win.clear-browsing-data"); });
    WaitShown("clearBrowsingDataDialog");
    Activate("clearBrowsingDataOkButton");
    WaitGone("clearBrowsingDataDialog");
    Check("the crawler's cookie file is empty",
          [crawlCookies]
          {
              // Requiring the format's header line keeps a missing or unreadable file, which reads
              // as empty text, from passing as a cleared one.
              const std::string file = crawlCookies();
              return file.starts_with("# Netscape HTTP Cookie File") &&
                     file.find("crawled") == std::string::npos;
          });

    // Queued ahead of the request, so that it is in effect by the time the program starts to quit.
    ExpectQuit();
    Do("quit requested", [this] { m_delegate.GetApplication()->activate_action("quit"); });
    // Never holds: the scenario ends by the program quitting, not by running out of steps.
    Add("the program quits", [] { return false; });
}
