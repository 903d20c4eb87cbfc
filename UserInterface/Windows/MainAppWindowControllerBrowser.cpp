// The main window as a browser: its bar, its web view and what the view asks of it.
#include "Controls/AddressBarBackgroundView.h"
#include "Controls/AddressBarCustomButton.h"
#include "Controls/AddressBarTextField.h"
#include "Controls/AddressBarView.h"
#include "Controls/AddressBarViewController.h"
#include "Look/WidgetStyle.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"
#include "Text/StringConversionMethods.h"
#include "Text/URLMethods.h"
#include "WebAccess/Http/BrowserControl.h"
#include "Windows/AppDownloads.h"
#include "Windows/MainAppWindowController.h"
#include "Windows/QvScriptHost.h"
#include "Windows/SignInDialog.h"

#include <glibmm/fileutils.h>
#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/shortcut.h>
#include <gtkmm/shortcutaction.h>
#include <gtkmm/shortcutcontroller.h>
#include <gtkmm/shortcuttrigger.h>

namespace
{

// Runs the main window as a browser: builds the bar, registers actions and shortcuts, creates the
// web view and answers its callbacks. Requests to navigate mostly end in LoadURL, while the view's
// load, address and title events flow back into the bar, the window title and the buttons. Two
// pieces of state tie these paths together: the address being loaded, used when a failure names
// none, and the flag that the user is editing the address field, which keeps page addresses from
// overwriting typed text. Dialogs and new-window loads are finished from idle callbacks, outside
// the signal that caused them.
std::string EscapedForPage(const std::string& text)
{
    return Glib::Markup::escape_text(text);
}

void ReplaceAll(std::string& text, const std::string& placeholder, const std::string& value)
{
    // The search resumes behind the inserted value, so a value that contains its own placeholder
    // is not expanded again and the loop ends. The placeholder must not be empty, since an empty
    // one is found at every position.
    for (size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}

} // namespace

Gtk::Button* MainAppWindowController::MakeIconButton(const char* name, const char* icon, const char* label)
{
    auto* const button = Gtk::make_managed<Gtk::Button>();
    button->set_name(name);
    button->set_icon_name(icon);
    button->set_tooltip_text(label);
    button->set_has_frame(false);
    SetAccessibleLabel(*button, label);
    return button;
}

void MainAppWindowController::BuildBrowserBar(Gtk::Box& content)
{
    // The view controller owns the bar, and the members below are plain pointers to its widgets,
    // so it has to live as long as they are used. The handlers also use m_window and m_webView,
    // which are looked up when a signal fires and not here.
    m_abViewController = std::make_unique<AddressBarViewController>(*this);
    m_backButton = &m_abViewController->GetBackButton();
    m_forwardButton = &m_abViewController->GetForwardButton();
    m_refreshButton = &m_abViewController->GetRefreshButton();
    m_stopLoadingButton = &m_abViewController->GetStopLoadingButton();
    m_homepageButton = &m_abViewController->GetHomepageButton();
    m_addressTextField = &m_abViewController->GetAddressTextField();
    m_loadingIndicator = &m_abViewController->GetLoadingIndicator();
    m_backButton->signal_clicked().connect([this] { NavigateBackwards(); });
    m_forwardButton->signal_clicked().connect([this] { NavigateForward(); });
    m_refreshButton->signal_clicked().connect([this] { RefreshPage(); });
    m_stopLoadingButton->signal_clicked().connect([this] { StopLoadingPage(); });
    m_homepageButton->signal_clicked().connect([this] { LoadHomePage(); });

    m_addressTextField->signal_activate().connect(
        [this]
        {
            // Submitting ends the edit even though the focus stays in the field; otherwise the
            // address of the page now loading would be held back by SetURLInAddressBar.
            m_currentlyEditingAddressTextField = false;
            SubmitAddressBarContents();
        });
    // What the user is typing is not replaced by the address of a page that loads meanwhile.
    m_addressTextField->signal_changed().connect(
        [this]
        {
            // The focus is on the entry's own text widget.
            const Gtk::Widget* const focus = m_window->get_focus();
            // The focus test tells typing from text the program sets: a change made while the
            // focus is elsewhere leaves the flag alone.
            if (focus && (focus == m_addressTextField || focus->is_ancestor(*m_addressTextField)))
                m_currentlyEditingAddressTextField = true;
        });
    auto focus = Gtk::EventControllerFocus::create();
    focus->signal_leave().connect([this] { m_currentlyEditingAddressTextField = false; });
    m_addressTextField->add_controller(focus);
    content.append(m_abViewController->GetToolbarBackground());
}

void MainAppWindowController::AddActions()
{
    // The group has to exist before the four helpers below, which add their own actions to it. It
    // is inserted under the prefix "win", so the action "back" answers to "win.back" in the
    // shortcut table.
    m_actions = Gio::SimpleActionGroup::create();
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"back", [this] { NavigateBackwards(); }},
        {"forward", [this] { NavigateForward(); }},
        {"reload", [this] { RefreshPage(); }},
        {"stop", [this] { StopLoadingPage(); }},
        {"home", [this] { LoadHomePage(); }},
        {"quick-start", [this] { GoToQuickStartPage(); }},
        {"zoom-in", [this] { m_webView->IncreaseZoomLevel(); }},
        {"zoom-out", [this] { m_webView->DecreaseZoomLevel(); }},
        {"zoom-reset", [this] { m_webView->ResetInitialZoomLevel(); }},
        {"find", [this] { ShowTextFinder(); }},
        {"find-next", [this] { FindItemInWebView(true, true); }},
        {"find-previous", [this] { FindItemInWebView(false, true); }},
        {"hide-find", [this] { HideTextFinder(); }},
        {"clear-browsing-data", [this] { ShowClearBrowsingDataDialog(); }},
        {"focus-address", [this] { m_addressTextField->grab_focus(); }},
    };
    for (const auto& [name, action] : actions)
        m_actions->add_action(name, action);
    AddBridgeActions();
    AddDocumentActions();
    AddMainMenuActions();
    AddScanActions();
    m_window->insert_action_group("win", m_actions);

    auto shortcuts = Gtk::ShortcutController::create();
    // Managed scope hands the shortcuts to the window as shortcut manager, so they do not depend
    // on one particular child having the focus.
    shortcuts->set_scope(Gtk::ShortcutScope::MANAGED);
    // Control+equal is listed beside Control+plus because many keyboards have plus on the shifted
    // equal key, and the user then need not hold Shift.
    const std::pair<const char*, const char*> keys[] = {
        {"<Alt>Left", "win.back"},           {"<Alt>Right", "win.forward"},
        {"<Control>r", "win.reload"},        {"F5", "win.reload"},
        {"<Alt>Home", "win.home"},           {"<Control>plus", "win.zoom-in"},
        {"<Control>equal", "win.zoom-in"},   {"<Control>minus", "win.zoom-out"},
        {"<Control>0", "win.zoom-reset"},    {"<Control>f", "win.find"},
        {"<Control>g", "win.find-next"},     {"<Control><Shift>g", "win.find-previous"},
        {"<Control>l", "win.focus-address"},
    };
    for (const auto& [trigger, action] : keys)
        shortcuts->add_shortcut(Gtk::Shortcut::create(Gtk::ShortcutTrigger::parse_string(trigger),
                                                      Gtk::NamedAction::create(action)));
    m_window->add_controller(shortcuts);
}

// Builds a view and places it in the overlay, which owns it from then on; m_webView is only a
// pointer to it. Downloads and the script host are tied to one WebKit view, so both are connected
// again whenever a new view is made.
void MainAppWindowController::CreateMainAppWindowWebView()
{
    MainAppWindowWebViewDelegate* const delegate = this;
    m_webView = Gtk::make_managed<MainAppWindowWebView>(delegate);
    m_webView->set_name("mainWebView");
    m_webView->set_vexpand(true);
    m_webView->set_hexpand(true);
    m_webViewOverlay->set_child(*m_webView);
    m_downloads->Watch(m_webView->GetWebKitView());
    if (m_scriptHost)
        m_scriptHost->AttachToWebView(m_webView->GetWebKitView());
}

void MainAppWindowController::RecreateMainAppWindowWebView(bool reload)
{
    std::string address;
    WebKitSettings* settings = nullptr;
    if (m_webView)
    {
        WebKitWebView* const old = m_webView->GetWebKitView();
        // The string belongs to the old view, so it is copied before that view goes.
        if (const char* const uri = webkit_web_view_get_uri(old))
            address = uri;
        // The new view keeps the old one's settings (its user agent among them).
        settings = WEBKIT_SETTINGS(g_object_ref(webkit_web_view_get_settings(old)));
        // Loading is stopped first, then the overlay gives up its child, which can destroy the
        // view. The pointer is cleared at once so that nothing reaches the old view; the extra
        // reference taken above keeps the settings alive across this gap.
        webkit_web_view_stop_loading(old);
        m_webViewOverlay->unset_child();
        m_webView = nullptr;
    }
    m_urlBeingLoaded.reset();
    CreateMainAppWindowWebView();
    if (settings)
    {
        // The new view takes its own reference, so the one taken from the old view is released
        // right after.
        webkit_web_view_set_settings(m_webView->GetWebKitView(), settings);
        g_object_unref(settings);
    }
    // Without a reload request, or when the old view had no address yet, the new view starts on
    // the home page.
    if (reload && !address.empty())
        LoadURL(address);
    else
        LoadHomePage();
}

void MainAppWindowController::SetWebViewUserAgent()
{
    WebKitSettings* const settings = webkit_web_view_get_settings(m_webView->GetWebKitView());
    // A preference of 0 means no chosen agent: a null pointer makes WebKit go back to its default
    // one. The engine's own browser control, if there is one, is told in both cases so that it can
    // follow the setting.
    if (g_thePrefs.m_userAgent.m_value != 0)
    {
        OsString agent;
        g_thePrefs.GetUserAgent(agent, -1);
        webkit_settings_set_user_agent(settings,
                                       StringConversionMethods::ConvertOsStringToString(agent).c_str());
    }
    else
    {
        webkit_settings_set_user_agent(settings, nullptr);
    }
    if (CBrowserControl* const browser = AppGetBrowserControl())
        browser->UpdateSettings();
}

void MainAppWindowController::LoadURL(const std::string& address)
{
    // Text from which no address can be extracted loads nothing, and the current page stays.
    // Callers may therefore pass unchecked text.
    if (const std::optional<std::string> url = URLMethods::ExtractURLFromString(address))
        webkit_web_view_load_uri(m_webView->GetWebKitView(), url->c_str());
}

void MainAppWindowController::LoadHomePage()
{
    LoadURL(m_homepage);
}

void MainAppWindowController::GoToQuickStartPage()
{
    LoadURL(m_quickStartPage);
}

void MainAppWindowController::RefreshPage()
{
    // Reloading goes past the cache, so the user sees what the server sends now.
    webkit_web_view_reload_bypass_cache(m_webView->GetWebKitView());
}

void MainAppWindowController::StopLoadingPage()
{
    webkit_web_view_stop_loading(m_webView->GetWebKitView());
}

void MainAppWindowController::NavigateBackwards()
{
    if (webkit_web_view_can_go_back(m_webView->GetWebKitView()))
        webkit_web_view_go_back(m_webView->GetWebKitView());
}

void MainAppWindowController::NavigateForward()
{
    if (webkit_web_view_can_go_forward(m_webView->GetWebKitView()))
        webkit_web_view_go_forward(m_webView->GetWebKitView());
}

void MainAppWindowController::SubmitAddressBarContents()
{
    // An address is tried first and a search second, so text that reads as both is opened as an
    // address. If neither can be made from the text, nothing happens. LoadURL extracts once more,
    // so the search address must itself pass ExtractURLFromString.
    const std::string text = m_addressTextField->get_text();
    if (const std::optional<std::string> url = URLMethods::ExtractURLFromString(text))
        LoadURL(*url);
    else if (const std::optional<std::string> query = URLMethods::ExtractSearchEngineQueryURLFromString(text))
        LoadURL(*query);
}

void MainAppWindowController::UpdateBrowserUI()
{
    SetWindowTitle();
    EnableOrDisableNavigationButtons();
    ShowRefreshButtonOrStopLoadingButton();
    ResetWebViewSearch();
}

void MainAppWindowController::SetWindowTitle()
{
    // WebKit has no title to give until the page supplies one; null is turned into an empty string
    // before the window title is built.
    const char* const title = webkit_web_view_get_title(m_webView->GetWebKitView());
    m_window->set_title(BuildMainWindowTitle(title ? title : ""));
}

void MainAppWindowController::EnableOrDisableNavigationButtons()
{
    m_backButton->set_sensitive(webkit_web_view_can_go_back(m_webView->GetWebKitView()));
    m_forwardButton->set_sensitive(webkit_web_view_can_go_forward(m_webView->GetWebKitView()));
    UpdateMainMenu();
}

// A missing view counts as not loading, so this may run before the view is created, and refresh is
// then the button shown.
void MainAppWindowController::ShowRefreshButtonOrStopLoadingButton()
{
    // Exactly one of them: stop while a page loads.
    const bool loading = m_webView && webkit_web_view_is_loading(m_webView->GetWebKitView());
    m_stopLoadingButton->set_visible(loading);
    m_refreshButton->set_visible(!loading);
    UpdateMainMenu();
}

void MainAppWindowController::SetURLInAddressBar()
{
    const char* const uri = webkit_web_view_get_uri(m_webView->GetWebKitView());
    if (!uri || m_currentlyEditingAddressTextField)
        return;
    // The program's own pages show the field's placeholder instead of their address.
    m_abViewController->GetAddressTextField().SetStringValue(uri, m_helpFolderURL);
    // Setting the text can fire the field's changed handler, which raises the flag if the focus is
    // in the field. The text came from the page and not from the user, so the flag is lowered
    // again; otherwise later addresses would be held back.
    m_currentlyEditingAddressTextField = false;
}

void MainAppWindowController::WebViewIsNoLongerLoading()
{
    UpdateBrowserUI();
    // Another load may already have begun by the time this one ends. The stored address is then
    // kept, because LoadFailed may need it for the newer load.
    if (!webkit_web_view_is_loading(m_webView->GetWebKitView()))
        m_urlBeingLoaded.reset();
    m_abViewController->GetAddressBarBackground().AnimateContraction();
}

// Returns true when the decision has been made here and false to leave it to WebKit's default.
// Responses are handled in the first block; past it the decision is cast to a navigation decision,
// which holds for the navigation and new-window types.
bool MainAppWindowController::DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type)
{
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
    {
        auto* const responseDecision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        WebKitURIResponse* const response = webkit_response_policy_decision_get_response(responseDecision);
        if (!response || !webkit_uri_response_get_uri(response))
        {
            webkit_policy_decision_ignore(decision);
            return true;
        }
        // Images, scripts and frames inside a page keep the default handling, so they cannot turn
        // into downloads here.
        if (!webkit_response_policy_decision_is_main_frame_main_resource(responseDecision))
            return false;
        // Archives, disk images and what the view cannot show are offered for saving.
        const std::string type =
            webkit_uri_response_get_mime_type(response) ? webkit_uri_response_get_mime_type(response) : "";
        // The listed types are saved even if the view claims to support them. A missing type is
        // compared as an empty string, so the support test alone decides. A supported "text/html"
        // falls through and is shown.
        if (type == "application/zip" || type == "application/x-apple-diskimage" ||
            type == "application/octet-stream" ||
            !webkit_response_policy_decision_is_mime_type_supported(responseDecision))
        {
            webkit_policy_decision_download(decision);
            return true;
        }
        return false;
    }
    auto* const navigationDecision = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* const action =
        webkit_navigation_policy_decision_get_navigation_action(navigationDecision);
    WebKitURIRequest* const request = action ? webkit_navigation_action_get_request(action) : nullptr;
    const char* const uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (!uri || !*uri)
    {
        webkit_policy_decision_ignore(decision);
        return true;
    }
    // Seven characters cover "mailto:" with its colon, and the comparison ignores case, so
    // "MailTo:" matches too. This stands before the new-window case, so a mail link that asks for
    // a new window also goes to the mail program.
    if (g_ascii_strncasecmp(uri, "mailto:", 7) == 0)
    {
        // The user's mail program writes the message; the page stays.
        g_app_info_launch_default_for_uri_async(uri, nullptr, nullptr, nullptr, nullptr);
        webkit_policy_decision_ignore(decision);
        return true;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    {
        // New windows open in this view.
        webkit_policy_decision_ignore(decision);
        NewWindowRequested(uri);
        return true;
    }
    return false;
}

void MainAppWindowController::NewWindowRequested(const char* uri)
{
    // Copied because the caller's string belongs to the request, which may be gone when the idle
    // callback runs.
    const std::string address = uri;
    // Not inside WebKit's own signal.
    Glib::signal_idle().connect_once([this, address] { LoadURL(address); });
}

void MainAppWindowController::LoadChanged(WebKitLoadEvent event)
{
    switch (event)
    {
    case WEBKIT_LOAD_STARTED:
        // The address is kept from the very start of the load, since a failure can arrive without
        // one and the sign-in dialog is given it as well.
        if (const char* const uri = webkit_web_view_get_uri(m_webView->GetWebKitView()))
            m_urlBeingLoaded = uri;
        m_abViewController->GetAddressBarBackground().AnimateExpansion();
        UpdateBrowserUI();
        break;
    case WEBKIT_LOAD_COMMITTED:
    case WEBKIT_LOAD_REDIRECTED:
        UpdateBrowserUI();
        break;
    case WEBKIT_LOAD_FINISHED:
        WebViewIsNoLongerLoading();
        break;
    }
}

// Always returns true, which keeps WebKit from showing its own error page. The address shown is
// the failing one, else the one being loaded, else the home page. A certificate failure may come
// without an error object, in which case the fixed sentence serves as the reason.
bool MainAppWindowController::LoadFailed(const char* failingUri, const GError* error, bool certificate)
{
    const std::string address = failingUri ? failingUri : m_urlBeingLoaded.value_or(m_homepage);
    // A load replaced by another, stopped, or turned into a download is no failure to show.
    const bool interrupted =
        error && (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                  error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_DOWNLOAD_ERROR ||
                  g_error_matches(error, WEBKIT_MEDIA_ERROR, WEBKIT_MEDIA_ERROR_WILL_HANDLE_LOAD));
    // An interrupted load still has to bring the bar back to its resting state, so it takes the
    // same path as a finished one.
    if (interrupted || address.starts_with("file:"))
    {
        // Failures of local files show nothing.
        WebViewIsNoLongerLoading();
        return true;
    }
    ShowErrorPage(address, error ? error->message : "The secure connection could not be trusted.",
                  certificate);
    return true;
}

void MainAppWindowController::ShowErrorPage(const std::string& failingUri, const std::string& reason,
                                            bool certificate)
{
    std::string page;
    try
    {
        page = Glib::file_get_contents(certificate ? m_certificateErrorPagePath : m_errorPagePath);
    }
    catch (const Glib::Error&)
    {
        // Used when the page file cannot be read. It has no style placeholder, so the first
        // replacement below finds nothing to do.
        page = "<!DOCTYPE html><title>Page not loaded</title><p>{{address}}</p><p>{{reason}}</p>";
    }
    // The page stands under a web address, where it may not load local files: its style comes inline.
    std::string style;
    try
    {
        style = Glib::file_get_contents(m_errorPageStylePath);
    }
    catch (const Glib::Error&)
    {
    }
    // The style goes in as it is, because escaping would damage the CSS. The address and the
    // reason come from outside the program and are escaped, so a "<" in them becomes "&lt;" and is
    // shown as text, not read as markup.
    ReplaceAll(page, "{{style}}", style);
    ReplaceAll(page, "{{address}}", EscapedForPage(failingUri));
    ReplaceAll(page, "{{reason}}", EscapedForPage(reason));
    // Shown under the failing address, so that reloading tries it again.
    webkit_web_view_load_alternate_html(m_webView->GetWebKitView(), page.c_str(), failingUri.c_str(),
                                        nullptr);
}

bool MainAppWindowController::ScriptDialog(WebKitScriptDialog* dialog)
{
    // Confirm, prompt and other dialogs return false and keep WebKit's own handling.
    if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_ALERT)
        return false;
    // The page goes on at once; a page that alerts again while one alert
    // shows is not answered with a pile of windows.
    if (m_alert)
        return true;
    // The first false turns markup off in the title text, and the last argument makes the dialog
    // modal to the main window.
    m_alert = std::make_unique<Gtk::MessageDialog>(*m_window, "JavaScript Alert", false,
                                                   Gtk::MessageType::INFO, Gtk::ButtonsType::NONE, true);
    m_alert->set_name("javaScriptAlert");
    m_alert->set_secondary_text(webkit_script_dialog_get_message(dialog));
    m_alert->add_button("Close", Gtk::ResponseType::CLOSE)->set_name("closeAlertButton");
    m_alert->signal_response().connect(
        [this](int)
        {
            // Moving the dialog out empties m_alert at once, so the next alert can be shown. The
            // dialog itself is still emitting its response signal, so a shared pointer carries it
            // into the idle callback and it is destroyed after that; a unique pointer would not
            // do, because the slot has to be copyable.
            std::shared_ptr<Gtk::MessageDialog> closing(std::move(m_alert));
            closing->hide();
            Glib::signal_idle().connect_once([closing] {});
        });
    m_alert->show();
    return true;
}

bool MainAppWindowController::Authenticate(WebKitAuthenticationRequest* request)
{
    if (!SignInDialog::HandlesRequest(request))
        return false;
    // One sign-in dialog at a time: a second request is cancelled, not queued, so the page behind
    // it gets an answer instead of waiting.
    if (m_signIn)
    {
        webkit_authentication_request_cancel(request);
        return true;
    }
    m_signIn = std::make_unique<SignInDialog>(*m_window, request, m_urlBeingLoaded.value_or(""),
                                              [this]
                                              {
                                                  // Goes once its own signal has returned.
                                                  std::shared_ptr<SignInDialog> closing(std::move(m_signIn));
                                                  Glib::signal_idle().connect_once([closing] {});
                                              });
    return true;
}

void MainAppWindowController::AddressChanged()
{
    // The address goes first and does not depend on the rest; UpdateBrowserUI then brings the
    // title and buttons in line with the new page and resets the find state.
    SetURLInAddressBar();
    UpdateBrowserUI();
}

void MainAppWindowController::TitleChanged()
{
    SetWindowTitle();
}

void MainAppWindowController::LoadingChanged()
{
    ShowRefreshButtonOrStopLoadingButton();
}
