// The self-test of the main window as a browser: own pages, history, error
// page, find, cookies, downloads, sign-in, alerts and clearing browsing data,
// over the loopback site that the test's run starts (browser-test-server.py).
#include "App/AppDelegate.h"
#include "App/SelfTest.h"
#include "Controls/LeftMenuAttachedWindow.h"
#include "Controls/MainAppWindowWebView.h"
#include "Settings/Prefs.h"
#include "Windows/AppDownloads.h"
#include "Windows/MainAppWindowController.h"
#include "Windows/WindowManager.h"

#include <glibmm/miscutils.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/window.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace
{

// Lists the steps that drive the main window through loading pages, history, find, a failed load,
// links, cookies, downloads, sign-in, an alert, clearing data and quitting. BuildBrowser names the
// steps in order, and the lambdas look up windows and widgets when they run, not while the list is
// built. Answers that WebKit gives later go into small shared holders, which a following step
// reads. The order matters: many steps rely on the page, file or cookie that an earlier one left
// behind.
std::string Environment(const char* name)
{
    // getenv gives null for an unset variable, and a std::string must not be built from null, so
    // an unset variable reads as empty text.
    const char* const value = std::getenv(name);
    return value ? value : "";
}

std::string LabelText(const std::string& name)
{
    // The cast of a null pointer is null too, so a widget that is absent, or is not a label, reads
    // as empty text. A comparison with expected text then fails instead of crashing.
    auto* const label = dynamic_cast<Gtk::Label*>(SelfTest::FindWidget(name));
    return label ? label->get_text().raw() : std::string();
}

// The number of cookies the web views keep, asked of WebKit; -1 until it answers.
struct CookieCount
{
    int count = -1;
};

// Starts the count and returns at once; the number arrives in the holder later, from the main
// loop. A step that calls this needs a later step that looks at the count.
void AskCookieCount(WebKitWebView* view, const std::shared_ptr<CookieCount>& answer)
{
    // Forgets the previous count, so that a check after a second call can't pass on the first
    // call's number.
    answer->count = -1;
    WebKitCookieManager* const cookies =
        webkit_network_session_get_cookie_manager(webkit_web_view_get_network_session(view));
    webkit_cookie_manager_get_all_cookies(
        cookies, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data)
        {
            // The callback's data is a heap copy of the shared pointer, which keeps the holder
            // alive until WebKit answers, whatever has become of the caller's copy.
            auto* const holder = static_cast<std::shared_ptr<CookieCount>*>(data);
            GList* const list =
                webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
            (*holder)->count = static_cast<int>(g_list_length(list));
            // The finish call hands over the list and its cookies, so both are freed here.
            g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
            // Drops only this callback's share; the count lives on in the scenario's own copy.
            delete holder;
        },
        new std::shared_ptr<CookieCount>(answer));
}

// A picture of the page as WebKit draws it (the window's own pictures show
// the view's frame only); done once it is written.
struct PageSnapshot
{
    // Set on failure as well as success, so done alone says only that the attempt has ended; saved
    // tells whether the picture was written.
    bool done = false;
    bool saved = false;
    std::string path;
};

void TakePageSnapshot(WebKitWebView* view, const std::shared_ptr<PageSnapshot>& snapshot)
{
    webkit_web_view_get_snapshot(
        view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data)
        {
            // Takes over the heap copy of the shared pointer, so it is released when the callback
            // returns.
            std::unique_ptr<std::shared_ptr<PageSnapshot>> holder(
                static_cast<std::shared_ptr<PageSnapshot>*>(data));
            GdkTexture* const texture =
                webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            // Without a texture nothing is written and saved stays false, which keeps the
            // "written" step from passing.
            if (texture)
            {
                (*holder)->saved = gdk_texture_save_to_png(texture, (*holder)->path.c_str());
                g_object_unref(texture);
            }
            (*holder)->done = true;
        },
        new std::shared_ptr<PageSnapshot>(snapshot));
}

} // namespace

// Adds two steps, one that asks for the picture and one that holds once it is on disk. They share
// the snapshot through the shared pointer, since this method has returned by the time WebKit
// answers. The stem "welcome" gives "welcome-page.png" in the m_shots folder.
void SelfTest::PageScreenshot(const std::string& fileStem)
{
    auto snapshot = std::make_shared<PageSnapshot>();
    snapshot->path = (m_shots / (fileStem + "-page.png")).string();
    Do("page picture " + fileStem,
       [this, snapshot]
       {
           TakePageSnapshot(m_delegate.GetWindowManager()
                                ->GetMainApplicationWindowController()
                                ->GetWebView()
                                ->GetWebKitView(),
                            snapshot);
       });
    Add("page picture " + fileStem + " written", [snapshot] { return snapshot->done && snapshot->saved; });
}

// Runs the click as a script in the page. The id is pasted between single quotes as it stands, so
// it must contain no quote or backslash.
void SelfTest::ClickInPage(const std::string& elementId)
{
    // A click by the program counts as the user's, as a real click would.
    const std::string script = "document.getElementById('" + elementId + "').click();";
    // The -1 says that the script ends at its null character. No callback is given, so a script
    // error goes unnoticed here and shows only when the click's expected effect fails to appear.
    webkit_web_view_evaluate_javascript(
        m_delegate.GetWindowManager()->GetMainApplicationWindowController()->GetWebView()->GetWebKitView(),
        script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Adds a step that holds when the whole title matches and the load has ended. The title can be set
// while the page is still loading, so the title alone would let the next step start too early.
void SelfTest::WaitForTitle(const std::string& title)
{
    Add("the window title " + title,
        [this, title]
        {
            MainAppWindowController* const main =
                m_delegate.GetWindowManager()->GetMainApplicationWindowController();
            return main && main->GetWindow().get_title().raw() == title &&
                   !webkit_web_view_is_loading(main->GetWebView()->GetWebKitView());
        });
}

// Only starts the load. Callers add their own step to wait for the outcome, because a download or
// a sign-in prompt doesn't end in a new title as a page does.
void SelfTest::LoadInMainWindow(const std::string& address)
{
    Do("load " + address, [this, address]
       { m_delegate.GetWindowManager()->GetMainApplicationWindowController()->LoadURL(address); });
}

void SelfTest::BuildBrowser()
{
    // Paths such as "/a.html" are appended directly, so the value must not end in a slash.
    const std::string server = Environment("QUORV_SELF_TEST_SERVER");
    const std::string closed =
        "http://127.0.0.1:" + Environment("QUORV_SELF_TEST_CLOSED_PORT") + "/nothing.html";
    // Looked up afresh on each call, since the main window need not exist yet while the steps are
    // being listed.
    const auto main = [this] { return m_delegate.GetWindowManager()->GetMainApplicationWindowController(); };
    const auto view = [main] { return main()->GetWebView()->GetWebKitView(); };
    const auto cookies = std::make_shared<CookieCount>();
    const std::filesystem::path download = std::filesystem::path(Glib::get_home_dir()) / "file.zip";

    AcceptAgreementIfShown();
    WaitShown("MainAppWindow");
    // An unset variable gives empty text and fails here under a clear name, before any page is
    // loaded from it.
    Check("the test's web site is named", [server] { return server.starts_with("http://127.0.0.1:"); });
    WaitForTitle("Welcome to Quorvane - Quorvane");
    Check("the welcome page's address is not shown, and there is no history",
          [main]
          {
              auto* const field = dynamic_cast<Gtk::Entry*>(FindWidget("addressTextField"));
              return field && field->get_text().empty() && !FindWidget("backButton")->is_sensitive() &&
                     !FindWidget("forwardButton")->is_sensitive() && IsShown("refreshButton") &&
                     !IsShown("stopLoadingButton");
          });
    Screenshots("MainAppWindow", "main-window-welcome");
    PageScreenshot("welcome");

    // History.
    LoadInMainWindow(server + "/a.html");
    WaitForTitle("Page A - Quorvane");
    Check("the address field shows the page's address",
          [server]
          {
              auto* const field = dynamic_cast<Gtk::Entry*>(FindWidget("addressTextField"));
              return field && field->get_text().raw() == server + "/a.html" &&
                     FindWidget("backButton")->is_sensitive();
          });
    Do("an address typed and submitted",
       [server]
       {
           auto* const field = dynamic_cast<Gtk::Entry*>(FindWidget("addressTextField"));
           field->set_text(server + "/b.html");
           // Emits the signal that the Enter key causes in an entry, so the address takes the
           // field's own path and not the direct LoadURL call used by the other steps.
           g_signal_emit_by_name(field->gobj(), "activate");
       });
    WaitForTitle("Page B - Quorvane");
    // Page B was reached from page A, so back must give A, and only then is there a page to go
    // forward to.
    Activate("backButton");
    WaitForTitle("Page A - Quorvane");
    Check("forward is possible again", [] { return FindWidget("forwardButton")->is_sensitive(); });
    Activate("forwardButton");
    WaitForTitle("Page B - Quorvane");

    // Find in page: "apple" is there three times, in any case.
    Do("the find bar shown", [main] { main()->ShowTextFinder(); });
    WaitShown("textFinderWindowView");
    Do("a text typed into the find field",
       [] { dynamic_cast<Gtk::SearchEntry*>(FindWidget("textFinderSearchField"))->set_text("apple"); });
    Check("the first of three matches", [] { return LabelText("textFinderResultsLabel") == "1/3"; });
    Screenshots("MainAppWindow", "main-window-find");
    PageScreenshot("find");
    // Starting from "1/3", three presses give "2/3", "3/3" and then "1/3" again, which shows that
    // the search wraps at the end.
    for (const char* counter : {"2/3", "3/3", "1/3"})
    {
        Activate("findNextButton");
        // Capturing the bare pointer is enough, since the counters are string literals and outlive
        // the loop.
        Check(std::string("find next shows ") + counter,
              [counter] { return LabelText("textFinderResultsLabel") == counter; });
    }
    // The loop ended on the first match, so one step back must wrap to the last.
    Activate("findPreviousButton");
    Check("find previous from the first shows the last",
          [] { return LabelText("textFinderResultsLabel") == "3/3"; });
    Do("a text not in the page",
       [] { dynamic_cast<Gtk::SearchEntry*>(FindWidget("textFinderSearchField"))->set_text("zebra"); });
    Check("no matches", [] { return LabelText("textFinderResultsLabel") == "0/0"; });
    Activate("closeFindButton");
    WaitGone("textFinderWindowView");

    // A closed port shows the program's error page under the failing address.
    LoadInMainWindow(closed);
    WaitForTitle("Page not loaded - Quorvane");
    Check("the error page stands under the failing address",
          [view, closed]
          {
              // WebKit gives null when the view has no address, so the pointer is tested before it
              // is compared.
              const char* const uri = webkit_web_view_get_uri(view());
              return uri && uri == closed;
          });
    Screenshots("MainAppWindow", "main-window-load-error");
    PageScreenshot("load-error");

    // A mail link goes to the mail program and leaves the page; a link for a new window opens here.
    LoadInMainWindow(server + "/links.html");
    WaitForTitle("Links - Quorvane");
    // The mail link goes first on purpose: had it replaced the page, the second click would find
    // no "window" link, or the page behind B would not be links.html.
    Do("the mail link clicked", [this] { ClickInPage("mail"); });
    Do("then the new-window link clicked", [this] { ClickInPage("window"); });
    WaitForTitle("Page B - Quorvane");
    Check("the mail link never became the page, and no second window opened",
          [view, server]
          {
              WebKitBackForwardList* const history = webkit_web_view_get_back_forward_list(view());
              // The item directly behind page B; null when there is no earlier page.
              WebKitBackForwardListItem* const back = webkit_back_forward_list_get_back_item(history);
              int windows = 0;
              // The list also holds toplevels that are not on screen, so only mapped ones are
              // counted.
              for (Gtk::Window* const window : Gtk::Window::list_toplevels())
                  windows += window->get_mapped() ? 1 : 0;
              return back &&
                     std::string(webkit_back_forward_list_item_get_uri(back)) == server + "/links.html" &&
                     windows == 1;
          });

    // A cookie.
    LoadInMainWindow(server + "/cookie.html");
    WaitForTitle("Cookie set - Quorvane");
    Do("the cookies counted", [view, cookies] { AskCookieCount(view(), cookies); });
    // The count is -1 until WebKit answers, so this holds only after a real answer of at least one
    // cookie. It also gives the later "no cookies" check something to have cleared.
    Check("the site's cookie is kept", [cookies] { return cookies->count > 0; });

    // A download: its progress shows part-way, then it lands.
    Do("downloads saved into the home folder",
       [main, download]
       {
           // Replaces the question of where to save with a fixed answer, so no dialog has to be
           // worked. Another name than "file.zip" gets no destination, which also checks the
           // suggested name.
           main()->GetDownloads().SetChooser(
               [download](const std::string& name,
                          std::function<void(std::optional<AppDownloads::Destination>)> answer)
               {
                   answer(name == "file.zip"
                              ? std::optional(AppDownloads::Destination{download.string(), false})
                              : std::nullopt);
               });
       });
    LoadInMainWindow(server + "/file.zip");
    Check("the download shows its progress part-way",
          []
          {
              // "1 file - 40% complete" passes, while "1 file - 100% complete" is refused because
              // the download must be seen unfinished.
              const std::string info = LabelText("downloadInfoLabel");
              return IsShown("downloadProgressView") && info.starts_with("1 file - ") &&
                     info.ends_with("% complete") && info != "1 file - 100% complete";
          });
    Check("the count stands in the blue bubble over the web view",
          [main]
          {
              const LeftMenuAttachedWindow* const bubble =
                  main()->GetApplicationWindowManager().GetDownloadProgressWindow();
              return bubble && bubble->get_mapped() &&
                     bubble->GetArrowPosition() == LeftMenuAttachedWindow::kNoArrow &&
                     bubble->CheckIfViewIsInitView(FindWidget("downloadProgressView"));
          });
    Screenshots("MainAppWindow", "main-window-download");
    Screenshots("downloadProgressWindow", "download-bubble");
    // Requested only now, after the checks and pictures that need the download part-way; the next
    // check expects the file complete.
    LoadInMainWindow(server + "/release");
    Check("the download lands whole",
          [download]
          {
              std::error_code error;
              return LabelText("statusLabel") ==
                         "Download complete: Download of \"file.zip\" has been completed successfully." &&
                     std::filesystem::file_size(download, error) == 200000 &&
                     !IsShown("downloadProgressView");
          });
    // A file already there is not replaced without the user's agreement.
    Do("the next download aimed at the same file, without agreement to replace it",
       [main, download]
       {
           // This chooser ignores the suggested name, so small.zip is aimed at the file.zip
           // already on disk. The false withholds the agreement to replace it.
           main()->GetDownloads().SetChooser(
               [download](const std::string&,
                          std::function<void(std::optional<AppDownloads::Destination>)> answer) {
                   answer(AppDownloads::Destination{download.string(), false});
               });
       });
    LoadInMainWindow(server + "/small.zip");
    Check("that download fails and the file stays",
          [download]
          {
              std::error_code error;
              bool leftovers = false;
              // Looks through the folder of the download for any ".part" file that the failed
              // attempt left behind.
              for (const auto& entry : std::filesystem::directory_iterator(download.parent_path()))
                  leftovers = leftovers || entry.path().extension() == ".part";
              // The message must carry the system's "file exists" error, and the size must still
              // be that of the first download.
              return LabelText("statusLabel") ==
                         "Download failed: Download of \"file.zip\" has failed (error code " +
                             std::to_string(EEXIST) + ")." &&
                     std::filesystem::file_size(download, error) == 200000 &&
                     !IsShown("downloadProgressView") && !leftovers;
          });

    // Sign-in.
    LoadInMainWindow(server + "/secret.html");
    WaitShown("signInDialog");
    // The server's address has a port, but the prompt is expected to show the host alone.
    Check("the prompt names the site and offers to remember the password", []
          { return LabelText("signInSiteLabel") == "127.0.0.1" && FindWidget("rememberPasswordCheckBox"); });
    Screenshots("signInDialog", "sign-in");
    Do("the user name and password typed",
       []
       {
           dynamic_cast<Gtk::Entry*>(FindWidget("signInUserNameField"))->set_text("quorv");
           dynamic_cast<Gtk::Entry*>(FindWidget("signInPasswordField"))->set_text("open sesame");
       });
    Activate("signInButton");
    WaitGone("signInDialog");
    WaitForTitle("Signed in - Quorvane");

    // A script's alert.
    LoadInMainWindow(server + "/alert.html");
    WaitShown("javaScriptAlert");
    Screenshots("javaScriptAlert", "javascript-alert");
    Activate("closeAlertButton");
    WaitGone("javaScriptAlert");
    // The page's script stands still while its alert is open, so the title and the end of loading
    // are awaited after closing it.
    WaitForTitle("Alert - Quorvane");

    // Clearing browsing data empties the cookies and the recent scans, and shows the same page again.
    LoadInMainWindow(server + "/b.html");
    WaitForTitle("Page B - Quorvane");
    Do("a recent scan recorded",
       [] {
           // Gives the clearing something to remove. The check after Cancel expects exactly one
           // entry, so the list must be empty before this step.
           g_thePrefs.m_recentScans.Add(CPrefsVectorEntry{utfstring("http://127.0.0.1/"), 1});
       });
    Do("clearing asked for", [main] { main()->GetWindow().activate_action("win.clear-browsing-data"); });
    WaitShown("clearBrowsingDataDialog");
    Screenshots("clearBrowsingDataDialog", "clear-browsing-data");
    // Cancel is tried first, while there is still data that a wrong clearing would lose.
    Activate("clearBrowsingDataCancelButton");
    WaitGone("clearBrowsingDataDialog");
    Check("cancel keeps the recent scans", [] { return g_thePrefs.m_recentScans.m_value.size() == 1; });
    Do("clearing asked for again",
       [main] { main()->GetWindow().activate_action("win.clear-browsing-data"); });
    WaitShown("clearBrowsingDataDialog");
    Activate("clearBrowsingDataOkButton");
    WaitGone("clearBrowsingDataDialog");
    Check("no recent scans", [] { return g_thePrefs.m_recentScans.m_value.empty(); });
    WaitForTitle("Page B - Quorvane");
    Do("the cookies counted again", [view, cookies] { AskCookieCount(view(), cookies); });
    // The second request set the count back to -1, so only a fresh answer of zero passes.
    Check("no cookies", [cookies] { return cookies->count == 0; });
    ExpectQuit();
    Do("quit requested", [this] { m_delegate.GetApplication()->activate_action("quit"); });
    // The condition never holds, so this step can't be passed by waiting; the scenario is meant to
    // end with the program itself.
    Add("the program quits", [] { return false; });
}
