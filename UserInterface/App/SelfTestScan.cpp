// The self-test of a scan started from the main window: an address typed
// into the address field, Build Map, the progress sheet with its live
// counts, pause and resume, the map shown at the end; then a second scan
// from the menu's action, with the save prompt, stopped while it runs. The
// loopback site (scan-test-server.py) holds each scan on a gate page until
// the test releases it.
#include "App/AppDelegate.h"
#include "App/SelfTest.h"
#include "Controls/AddressBarBackgroundView.h"
#include "Controls/AddressBarTextField.h"
#include "Controls/AddressBarView.h"
#include "Controls/AddressBarViewController.h"
#include "Controls/IndentationView.h"
#include "Controls/LeftMenuController.h"
#include "Controls/LeftMenuItem.h"
#include "Controls/MainAppWindowWebView.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"
#include "Text/AddressBarText.h"
#include "Windows/CheckWindowController.h"
#include "Windows/MainAppWindowController.h"
#include "Windows/WindowManager.h"

#include <giomm/socketclient.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/popover.h>
#include <gtkmm/window.h>

#include <cstdlib>
#include <memory>

namespace
{

// Gives an empty string when the widget is missing or is no label, so a comparison with an
// expected text fails instead of crashing. An inequality would hold for a missing label, so the
// test of "timeLeftNumberLabel" below stands beside equalities that need the sheet.
std::string LabelText(const std::string& name)
{
    auto* const label = dynamic_cast<Gtk::Label*>(SelfTest::FindWidget(name));
    return label ? label->get_text().raw() : std::string();
}

// Reads the leading digits of the label. A missing label, an empty one or a text such as "-" gives
// 0, which stays below the thresholds of 1, 9 and 10 that the checks use.
int LabelNumber(const std::string& name)
{
    return std::atoi(LabelText(name).c_str());
}

// Puts the text in at once instead of key by key. The entry still reports a change, as it does for
// typing, and a later check expects the address hint to disappear after such a change. Nothing
// happens if the field is missing.
void SetAddress(const std::string& text)
{
    if (auto* const field = dynamic_cast<Gtk::Entry*>(SelfTest::FindWidget("addressTextField")))
        field->set_text(text);
}

// Asks the loopback server for a path and reads its whole answer.
bool RequestFromServer(const std::string& server, const std::string& path)
{
    // Blocks until the server has closed the connection. A failure to connect, write or read
    // arrives as a Glib::Error and becomes false, so the calling check fails and no exception
    // leaves the step.
    try
    {
        const int port = std::atoi(server.substr(server.rfind(':') + 1).c_str());
        const Glib::RefPtr<Gio::SocketConnection> connection =
            Gio::SocketClient::create()->connect_to_host("127.0.0.1", static_cast<guint16>(port));
        // HTTP/1.0 without keep-alive lets the server mark the end of its answer by closing the
        // connection, and the read loop below depends on that.
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        gsize written = 0;
        connection->get_output_stream()->write_all(request, written);
        char buffer[1024];
        std::string answer;
        // A read may return just part of the answer, so the pieces are joined until a read returns
        // 0 at the end of the stream.
        for (gssize got = 0; (got = connection->get_input_stream()->read(buffer, sizeof buffer)) > 0;)
            answer.append(buffer, static_cast<size_t>(got));
        // Accepts an answer such as "HTTP/1.0 200 OK"; the spaces keep a longer number that
        // contains 200 from matching.
        return answer.starts_with("HTTP/1.") && answer.find(" 200 ") != std::string::npos;
    }
    catch (const Glib::Error&)
    {
        return false;
    }
}

} // namespace

// Runs three scans whose steps depend on the server's gates. The first scan is paused and resumed
// before "/release/first", the second is stopped before "/release/second". The third, from the
// dialog, asks for no release although it visits both sites, so it relies on both gates staying
// open. The lambdas capture by value, and what one step has to hand to another goes through a
// shared_ptr.
void SelfTest::BuildScan()
{
    // An unset variable gives an empty string, which the check of the site's name below turns into
    // a failed step.
    const std::string server = []
    {
        const char* const value = std::getenv("QUORV_SELF_TEST_SERVER");
        return std::string(value ? value : "");
    }();
    const auto main = [this] { return m_delegate.GetWindowManager()->GetMainApplicationWindowController(); };
    // The view's address is null until it has loaded something, and a std::string must not be
    // built from null.
    const auto shownAddress = [main]
    {
        const char* const uri = webkit_web_view_get_uri(main()->GetWebView()->GetWebKitView());
        return std::string(uri ? uri : "");
    };
    const auto actionEnabled = [main](const char* name) { return main()->IsActionEnabled(name); };
    // Filled by the check that sees the first scan end. Later checks use it to recognise the first
    // map and to tell the second scan's map from it.
    const auto firstMap = std::make_shared<std::string>();

    AcceptAgreementIfShown();
    WaitShown("MainAppWindow");
    Check("the test's web site is named", [server] { return server.starts_with("http://127.0.0.1:"); });
    WaitForTitle("Welcome to Quorvane - Quorvane");
    // "checkPageCell" must not exist at all, hidden or not. The dialog does have a Page scope, and
    // a later step relies on the main window not offering it.
    Check("the left menu offers two scopes and Build Map while idle",
          [main, actionEnabled]
          {
              return main()->GetNumberOfScanTypes() == 2 && IsShown("checkEntireSiteCell") &&
                     IsShown("checkFolderCell") && !FindWidget("checkPageCell") && IsShown("checkButton") &&
                     FindWidget("checkButton")->is_sensitive() && actionEnabled("check-entire-site") &&
                     main()->GetSelectedScanTypeTitle() == "Entire Site";
          });
    Screenshots("MainAppWindow", "scan-left-menu");
    // The panel drawn alone, then with an item lit as under the pointer.
    Check("the guide lights the selected scope's branch",
          [main]
          {
              const LeftMenuLayout::IndentationLighting& lit =
                  main()->GetLeftMenuController()->GetIndentationView().GetLighting();
              // The index is the scope's row: 0 for Entire Site, 1 for Folder.
              return lit.vertical[0] && lit.horizontal[0] && !lit.vertical[1] && !lit.horizontal[1];
          });
    Screenshots("leftMenu", "scan-left-menu-panel");
    // Sets the hovered state directly, so the pictures do not depend on where the real pointer is.
    // A name that is missing or is no menu item is passed over.
    const auto hover = [](const char* name, bool hovered)
    {
        if (auto* const item = dynamic_cast<LeftMenuItem*>(FindWidget(name)))
            item->SetHovered(hovered);
    };
    Do("the pointer over Scan Options and the Folder row",
       [hover]
       {
           hover("scanOptionsButton", true);
           hover("checkFolderCell", true);
       });
    Screenshots("leftMenu", "scan-left-menu-hover");
    // Without this step both items would stay lit in the pictures that follow.
    Do("the pointer gone",
       [hover]
       {
           hover("scanOptionsButton", false);
           hover("checkFolderCell", false);
       });
    // From the keyboard: the focused row shows its ring, and activating it selects its scope.
    Do("the keyboard's focus on the Folder row",
       [main]
       {
           // GTK draws the focus ring just while the window's focus-visible flag is set, which
           // normally follows the use of the keyboard. Taking the focus from code would otherwise
           // leave no ring in the picture.
           main()->GetWindow().set_focus_visible(true);
           FindWidget("checkFolderCell")->grab_focus();
       });
    Screenshots("leftMenu", "scan-left-menu-focus");
    Activate("checkFolderCell");
    Check("the Folder scope selected from the keyboard, the guide following",
          [main]
          {
              const LeftMenuLayout::IndentationLighting& lit =
                  main()->GetLeftMenuController()->GetIndentationView().GetLighting();
              // The Folder row lights its own pieces at index 1 and the branch to row 0 goes dark.
              // The state of vertical[0] is not compared, so either value passes.
              return main()->GetSelectedScanTypeTitle() == "Folder" && lit.vertical[1] && lit.horizontal[1] &&
                     !lit.horizontal[0];
          });
    // The first scan is expected to run as "Map Entire Site", so the Folder scope chosen above
    // must not stay selected.
    Do("Entire Site selected again", [main] { main()->SelectScanTypeWithIndex(0); });
    // "Map Style" opens its popover beside itself and stays lit while it is open.
    const auto styleButtonHeld = []
    {
        auto* const item = dynamic_cast<LeftMenuItem*>(FindWidget("sitemapStyleButton"));
        return item && item->GetItemState().keepHighlighted;
    };
    Activate("sitemapStyleButton");
    WaitShown("sitemapStylePopover");
    Check("Map Style is held lit under its popover", styleButtonHeld);
    Screenshots("MainAppWindow", "scan-left-menu-style-popover");
    Do("the popover closed",
       []
       {
           if (auto* const popover = dynamic_cast<Gtk::Popover*>(FindWidget("sitemapStylePopover")))
               popover->popdown();
       });
    WaitGone("sitemapStylePopover");
    Check("Map Style is no longer held lit", [styleButtonHeld] { return !styleButtonHeld(); });

    // The address bar: the welcome page shows the placeholder, the loaded
    // page leaves the background narrow and the indicator hidden, and an
    // address shows its path dimmed.
    const auto addressBar = [main] { return main()->GetAddressBarViewController(); };
    Check("the welcome page shows the placeholder, the background narrow",
          [addressBar]
          {
              AddressBarTextField& field = addressBar()->GetAddressTextField();
              return field.get_text().empty() &&
                     field.get_placeholder_text().raw() == AddressBarText::GetPlaceholderAddressBarText() &&
                     addressBar()->GetAddressBarBackground().GetFrameStatus() ==
                         AddressBarBackgroundState::FrameStatus::Contracted &&
                     !IsShown("loadingIndicator") && IsShown("refreshButton") && IsShown("homepageButton") &&
                     IsShown("openFileButton");
          });
    // Asks for the widening directly while no page loads; the background has to ignore it, as the
    // next check confirms.
    Do("no widening while no page loads",
       [addressBar] { addressBar()->GetAddressBarBackground().AnimateExpansion(); });
    Check("the background stays narrow",
          [addressBar]
          {
              return addressBar()->GetAddressBarBackground().GetFrameStatus() ==
                     AddressBarBackgroundState::FrameStatus::Contracted;
          });
    Screenshots("addressBarView", "address-bar-placeholder");
    // The text goes in before the focus, so that there is an address to select when the field
    // takes it.
    Do("an address with a path typed, the focus moved into the field",
       [addressBar, server]
       {
           SetAddress(server + "/first/page.html");
           addressBar()->GetAddressTextField().BecomeFirstResponder();
       });
    Check("the field selects the whole address when it takes the focus",
          [addressBar]
          {
              int start = 0, end = 0;
              AddressBarTextField& field = addressBar()->GetAddressTextField();
              // Selection bounds count characters, and so does the size of a Glib string, so the
              // two can be compared for an address with non-ASCII characters too.
              return field.get_selection_bounds(start, end) && start == 0 &&
                     end == static_cast<int>(field.get_text().size());
          });
    Screenshots("addressBarView", "address-bar-address");

    // Without an address no scan starts; the hint points at the field.
    Do("Build Map with an empty address field", [] { SetAddress(""); });
    Activate("checkButton");
    // An empty address must leave no trace of a scan: the host stays idle, no sheet appears and
    // there is no address to scan. The field turns off its selecting on focus for this case, and
    // the next check expects that to be back after an edit.
    Check("no scan, the address hint shown, the field focused without selecting",
          [main]
          {
              AddressBarTextField& field = main()->GetAddressBarViewController()->GetAddressTextField();
              int start = 0, end = 0;
              return AppGetState() == kHostIdle &&
                     main()->SpeechBubbleIsShownFor(
                         main()->GetAddressBarViewController()->GetToolbarBackground()) &&
                     !main()->ScanProgressWindowIsVisible() && !main()->GetURLToScan() &&
                     !field.ShouldSelectTextWhenResponding() && !field.get_selection_bounds(start, end) &&
                     field.get_root()->get_focus() && field.get_root()->get_focus()->is_ancestor(field);
          });
    Screenshots("MainAppWindow", "scan-address-hint");
    Do("the first site's address typed", [server] { SetAddress(server + "/first/"); });
    Check("the hint goes once the field is edited, and the field selects on focus again",
          [main]
          {
              return !main()->SpeechBubbleIsShownFor(
                         main()->GetAddressBarViewController()->GetToolbarBackground()) &&
                     main()
                         ->GetAddressBarViewController()
                         ->GetAddressTextField()
                         .ShouldSelectTextWhenResponding();
          });

    // The first scan: live counts, pause and resume, the map at the end.
    const auto windowSize = std::make_shared<std::pair<int, int>>();
    Do("the window's size noted",
       [main, windowSize] {
           *windowSize = {main()->GetWindow().get_width(), main()->GetWindow().get_height()};
       });
    Activate("checkButton");
    Check("the progress sheet shows the scan",
          [main, server]
          {
              return main()->ScanProgressWindowIsVisible() && IsShown("scanProgressWindow") &&
                     LabelText("scanTypeLabel") == "Map Entire Site" &&
                     LabelText("startPageLabel") == server + "/first/" &&
                     LabelText("scanProgressTitleLabel") == "Building Sitemap";
          });
    Check("the window keeps its size under the sheet",
          [main, windowSize]
          {
              Gtk::Window& window = main()->GetWindow();
              int minimumWidth = 0, minimumHeight = 0;
              window.get_size_request(minimumWidth, minimumHeight);
              // The minimum size is raised to the present size while the sheet is up: a window of
              // 1200 by 800 must report a size request of 1200 by 800 and must not be resizable.
              return !window.get_resizable() && window.get_width() == windowSize->first &&
                     window.get_height() == windowSize->second && minimumWidth == windowSize->first &&
                     minimumHeight == windowSize->second;
          });
    Check("no second scan can start while one runs",
          [main, actionEnabled]
          {
              return !FindWidget("checkButton")->is_sensitive() && !actionEnabled("check-entire-site") &&
                     !actionEnabled("check-folder") && !main()->CanStartScan();
          });
    // Calls the method directly, past the disabled button and actions. The next check then has to
    // find "Map Entire Site" still on the sheet, not "Map Folder".
    Do("a second start asked for anyway", [main] { main()->CheckFolder(); });
    // The held gate page keeps the scan from ending, so the counts can be read and there is still
    // a running scan to pause. At least one page is done by then and at least nine are known.
    Check("the sheet counts the pages while the gate holds the scan",
          [main]
          {
              return AppGetState() == kHostMapping && LabelText("scanTypeLabel") == "Map Entire Site" &&
                     LabelNumber("pagesScannedNumberLabel") >= 1 &&
                     LabelNumber("pagesFoundNumberLabel") >= 9 && LabelText("timeLeftNumberLabel") != "-";
          });
    Screenshots("MainAppWindow", "scan-sheet-running");
    Activate("pauseButton");
    Check("the scan pauses",
          []
          {
              // Pause and Resume take each other's place, while Stop has to remain usable during a
              // pause.
              return AppGetState() == kHostPaused && IsShown("resumeButton") && !IsShown("pauseButton") &&
                     IsShown("cancelButton") && FindWidget("cancelButton")->is_sensitive() &&
                     LabelText("scanProgressTitleLabel") == "Scan Paused" &&
                     LabelText("scanStatusLabel") == "Paused";
          });
    Screenshots("MainAppWindow", "scan-sheet-paused");
    Activate("resumeButton");
    Check("the scan runs again",
          []
          {
              return AppGetState() == kHostMapping && IsShown("pauseButton") && !IsShown("resumeButton") &&
                     LabelText("scanProgressTitleLabel") == "Building Sitemap";
          });
    // Opened just after the pause and the resume have been checked; any earlier, the scan could
    // end before those steps reach it.
    Check("the first site's gate opens", [server] { return RequestFromServer(server, "/release/first"); });
    Check("the scan ends with its map in the web view",
          [main, shownAddress, firstMap]
          {
              const std::string shown = shownAddress();
              if (main()->ScanProgressWindowIsVisible() || !main()->CanStartScan() ||
                  !shown.starts_with("file://") || !shown.ends_with(".htm") ||
                  webkit_web_view_is_loading(main()->GetWebView()->GetWebKitView()) ||
                  !main()->HasUnsavedChanges() || !FindWidget("checkButton")->is_sensitive())
                  return false;
              *firstMap = shown;
              return true;
          });
    // The map is the current report without counting as a report file. One remembered address
    // shows that the start with an empty field and the refused second start added nothing to the
    // list.
    Check("the map is the current report, one scan is remembered",
          [main, firstMap]
          {
              return MainAppWindowController::GetReportURL() == *firstMap &&
                     !MainAppWindowController::IsReportFileUrl(*firstMap) &&
                     MainAppWindowController::CountRecentURLs() == 1 &&
                     main()->GetAddressBarViewController()->GetAddressBarBackground().GetFrameStatus() ==
                         AddressBarBackgroundState::FrameStatus::Contracted &&
                     !IsShown("loadingIndicator");
          });
    Check("the window's size limits come back with the sheet gone",
          [main, windowSize]
          {
              Gtk::Window& window = main()->GetWindow();
              int minimumWidth = 0, minimumHeight = 0;
              window.get_size_request(minimumWidth, minimumHeight);
              // The minimum goes back from the noted size to the window's regular minimum, and the
              // window can be resized again. Its width must have survived; the height is not
              // compared.
              return window.get_resizable() && window.get_width() == windowSize->first &&
                     minimumWidth == WindowManager::kMainApplicationWindowMinimumSize.width &&
                     minimumHeight == WindowManager::kMainApplicationWindowMinimumSize.height;
          });
    PageScreenshot("scan-first-map");
    Screenshots("MainAppWindow", "scan-first-map");

    // The second scan, from the menu's action: the unsaved map is asked
    // about first, and Stop ends the scan while it runs.
    Do("the second site's address typed, Map Folder from the menu",
       [this, server]
       {
           SetAddress(server + "/second/");
           m_delegate.GetWindowManager()->GetMainApplicationWindowController()->GetWindow().activate_action(
               "win.check-folder");
       });
    WaitShown("saveChangesPrompt");
    // The first map is still unsaved, so the prompt has to hold the scan back: the host is idle
    // until the answer is given.
    Check("no scan before the answer",
          [main] { return AppGetState() == kHostIdle && !main()->ScanProgressWindowIsVisible(); });
    Activate("dontSaveButton");
    // The command from the menu must also move the main window's selection to Folder, with its
    // branch lit. At least one page counted means that there is a running scan for Stop to end.
    Check("the folder scan runs and counts",
          [main]
          {
              return main()->ScanProgressWindowIsVisible() && LabelText("scanTypeLabel") == "Map Folder" &&
                     AppGetState() == kHostMapping && LabelNumber("pagesScannedNumberLabel") >= 1 &&
                     main()->GetSelectedScanTypeTitle() == "Folder" &&
                     main()->GetLeftMenuController()->GetIndentationView().GetLighting().horizontal[1];
          });
    Activate("cancelButton");
    // Checked while the second gate is still closed, so the scan cannot have reached its normal
    // end by itself.
    Check("Stop works while the scan runs",
          []
          {
              return LabelText("scanProgressTitleLabel") == "Scan Cancelled" &&
                     AppGetState() != kHostMapping && AppGetState() != kHostPaused;
          });
    // Comes after the check of Stop and lets the server answer what it still holds at that gate,
    // before the stopped scan is expected to show its map.
    Check("the second site's gate opens", [server] { return RequestFromServer(server, "/release/second"); });
    Check("the stopped scan ends with what it found as its map",
          [main, shownAddress, firstMap]
          {
              const std::string shown = shownAddress();
              // The comparison with the first map is essential: that map is also a loaded .htm
              // page, and without the comparison it could pass for the result of the second scan.
              return !main()->ScanProgressWindowIsVisible() && main()->CanStartScan() &&
                     shown.ends_with(".htm") && shown != *firstMap &&
                     !webkit_web_view_is_loading(main()->GetWebView()->GetWebKitView()) &&
                     FindWidget("checkButton")->is_sensitive();
          });
    PageScreenshot("scan-stopped-map");

    // The new-scan dialog: filled from the main window, its Check button
    // enabled only for an address and a scope the main window offers; its
    // extra pages go to the scan, and only the addresses among them are
    // remembered.
    Do("the new-scan dialog opened from the menu",
       [this, server]
       {
           SetAddress(server + "/first/");
           m_delegate.GetWindowManager()->GetMainApplicationWindowController()->GetWindow().activate_action(
               "win.check");
       });
    WaitShown("startPageTextField");
    Check("the dialog shows the address and the scope of the main window",
          [this, server]
          {
              auto* const start = dynamic_cast<Gtk::Entry*>(FindWidget("startPageTextField"));
              auto* const folder = dynamic_cast<Gtk::CheckButton*>(FindWidget("newScanScope1"));
              CheckWindowController* const dialog = m_delegate.GetWindowManager()->GetCheckWindowController();
              // Folder is expected because the second scan left that scope selected in the main
              // window. The number in the scope widgets' names is 0 for the entire site, 1 for the
              // folder and 2 for the page. The null tests come first because the widgets are read
              // right after them.
              return start && folder && dialog && start->get_text().raw() == server + "/first/" &&
                     folder->get_active() && FindWidget("newScanCheckButton")->is_sensitive();
          });
    Do("no address, then a scope the main window does not offer",
       [] { dynamic_cast<Gtk::Entry*>(FindWidget("startPageTextField"))->set_text(""); });
    Check("Check is disabled without an address",
          [] { return !FindWidget("newScanCheckButton")->is_sensitive(); });
    // The address is put back first, so that the Page scope is the one remaining reason for a
    // disabled button.
    Do("the address again, the Page scope",
       [server]
       {
           dynamic_cast<Gtk::Entry*>(FindWidget("startPageTextField"))->set_text(server + "/first/");
           dynamic_cast<Gtk::CheckButton*>(FindWidget("newScanScope2"))->set_active(true);
       });
    Check("Check is disabled for a scope the main window does not offer",
          [] { return !FindWidget("newScanCheckButton")->is_sensitive(); });
    Do("the entire site, and two extra pages of which one is no address",
       [server]
       {
           // Scope 0 makes the button usable again. The extra pages are separated by a space and a
           // tab together, and the second entry is deliberately no address, so the step tests both
           // the splitting and the sorting out.
           dynamic_cast<Gtk::CheckButton*>(FindWidget("newScanScope0"))->set_active(true);
           dynamic_cast<Gtk::Entry*>(FindWidget("additionalPagesTokenField"))
               ->set_text(server + "/second/page1.html \t::nothing::");
       });
    Screenshots("CheckWindow", "scan-new-scan-dialog");
    Activate("newScanCheckButton");
    WaitGone("startPageTextField");
    // The stopped scan's map is unsaved too, so the question comes again once the dialog has
    // closed.
    WaitShown("saveChangesPrompt");
    Activate("dontSaveButton");
    Check("the dialog's scan runs the entire site, and only the address is remembered",
          [main, server]
          {
              return main()->ScanProgressWindowIsVisible() &&
                     LabelText("scanTypeLabel") == "Map Entire Site" &&
                     main()->GetSelectedScanTypeTitle() == "Entire Site" &&
                     g_thePrefs.m_additionalURLs.m_value ==
                         L"http://127.0.0.1:" +
                             std::wstring(server.begin() + static_cast<long>(server.rfind(':')) + 1,
                                          server.end()) +
                             L"/second/page1.html";
          });
    Check("the dialog's scan ends with its map, the extra page in it",
          [main, shownAddress]
          {
              // The count is read after the sheet has closed, so its label has to keep the last
              // number. The limit of 10 is one more than the 9 pages the first scan's check asked
              // for, to make room for the extra page.
              return !main()->ScanProgressWindowIsVisible() && main()->CanStartScan() &&
                     shownAddress().ends_with(".htm") && LabelNumber("pagesScannedNumberLabel") >= 10;
          });
}
