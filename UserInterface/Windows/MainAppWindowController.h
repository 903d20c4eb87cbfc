#pragma once
// The main window: a small browser around its web view (address field,
// back, forward, reload, stop, home, zoom, find bar, status bar, downloads,
// sign-in prompts, error pages, script alerts, clearing browsing data), the
// document it shows, the unsaved-changes prompt and opening a document on
// the open queue; its scan controls, menus and map views come later.
#include "Controls/MainAppWindowWebView.h"
#include "Text/BrowserTexts.h"
#include "Windows/CustomWindowController.h"

#include <giomm/simpleactiongroup.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/overlay.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/spinner.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class AppDownloads;
struct AppDownloadStatus;
class MainMenu;
class SignInDialog;
class SitemapStylePopover;
class SitemapTreePopover;

class MainAppWindowController : public CustomWindowController, private MainAppWindowWebViewDelegate
{
public:
    explicit MainAppWindowController(WindowManager& manager);
    ~MainAppWindowController() override;

    enum class SaveChoice
    {
        Cancel,
        DontSave,
        Saved,
    };
    // Asks about unsaved changes (none: answers at once without asking). The
    // answer comes to done on the main thread; message replaces the standard
    // question when given.
    void SaveUnsavedChangesWithPromptMessage(const std::string& message, bool offerDontSave,
                                             std::function<void(SaveChoice)> done);
    void SetHasUnsavedChanges(bool unsaved) { m_hasUnsavedChanges = unsaved; }
    bool HasUnsavedChanges() const { return m_hasUnsavedChanges; }

    // Opens a saved report on the open queue; false when one cannot start now.
    bool OpenFileWithLocation(const std::string& path);
    // The document the window shows, empty while none.
    const std::string& GetDocumentPath() const { return m_documentPath; }

    // The host's reports.
    void UpdateProgressIndicator(double percent);
    void UpdateScanProgressStatus(const std::string& text);
    void UpdateCounts(const std::string& scanned, const std::string& found, const std::string& secondsLeft);

    // Loading. Text that makes no address loads nothing.
    void LoadURL(const std::string& address);
    void LoadHomePage();
    void GoToQuickStartPage();
    void RefreshPage();
    void StopLoadingPage();
    void NavigateBackwards();
    void NavigateForward();
    // The address field's contents: an address, else a web search.
    void SubmitAddressBarContents();
    bool SomePageIsLoading() const { return m_urlBeingLoaded.has_value(); }
    const std::string& GetHomePage() const { return m_homepage; }

    // Find in page.
    void ShowTextFinder();
    void HideTextFinder();
    void FindItemInWebView(bool forward, bool move);
    void ResetWebViewSearch();
    const FindState& GetFindState() const { return m_find; }

    // Asks, then clears recent scans, cookies, caches and website data.
    void ShowClearBrowsingDataDialog();
    void ClearAllBrowsingData();

    AppDownloads& GetDownloads() { return *m_downloads; }

    // The main menu and the map's style, title format and graph kind
    // (MainAppWindowControllerMenu.cpp). Each change ticks the choices again.
    MainMenu& GetMainMenu() { return *m_mainMenu; }
    // The window's actions ("win.").
    Gio::SimpleActionGroup& GetActions() { return *m_actions; }
    // Enables the menu's commands by what the program is doing now.
    void UpdateMainMenu();
    void ChangeSitemapStyleTo(int32_t number);
    void ChangeSitemapTitleFormatTo(int64_t format);
    void ChangeSitemapDataStyle(int32_t kind, int64_t column);
    void SelectButtonAndMenuItemsForSelectedSitemapStyleAndTitleFormat();
    // Lists the imported data's columns in the graph-data submenus.
    void ConfigureGraphDataMenu();
    // The map-style popover and the page-tree editor, beside the widget
    // that asks for them (nothing while a modal window is open).
    void OpenSitemapStyleWindow(Gtk::Widget& sender);
    void OpenSitemapTreeWindow(Gtk::Widget& sender);
    SitemapStylePopover* GetSitemapStylePopover() { return m_sitemapStylePopover.get(); }
    SitemapTreePopover* GetSitemapTreePopover() { return m_sitemapTreePopover.get(); }
    // The current map was rendered again: its temporary document is now the working one.
    void MapRenderedAgain();

    MainAppWindowWebView* GetWebView() { return m_webView; }
    Gtk::Label* GetStatusLabel() { return m_statusLabel; }
    // Where sheets attach.
    Gtk::Overlay& GetContentOverlay() { return *m_contentOverlay; }

protected:
    void WindowDidLoad() override;
    void DefineColours() override;

private:
    void DocumentOpened(const std::string& path, bool opened);
    // A frameless button showing an icon, with its tooltip and accessible name.
    static Gtk::Button* MakeIconButton(const char* name, const char* icon, const char* label);
    void BuildBrowserBar(Gtk::Box& content);
    void BuildTextFinder();
    void BuildStatusBar(Gtk::Box& content);
    void AddActions();
    void AddMainMenuActions();
    // Hears every toplevel window shown or hidden.
    void WatchToplevelWindows();
    void SetStatusText(const std::string& text);

    // The web view.
    void CreateMainAppWindowWebView();
    void RecreateMainAppWindowWebView(bool reload);
    void SetWebViewUserAgent();
    void UpdateBrowserUI();
    void SetWindowTitle();
    void EnableOrDisableNavigationButtons();
    void ShowRefreshButtonOrStopLoadingButton();
    void SetURLInAddressBar();
    void WebViewIsNoLongerLoading();
    void ShowErrorPage(const std::string& failingUri, const std::string& reason, bool certificate);
    void ClearWebViewSearchResults();
    void SetTextFinderResultsLabelValue(const std::string& text);
    void UpdateDownloadProgressWindow();
    void NotifyDownloadFinished(const AppDownloadStatus& status);

    // MainAppWindowWebViewDelegate
    bool DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) override;
    void LoadChanged(WebKitLoadEvent event) override;
    bool LoadFailed(const char* failingUri, const GError* error, bool certificate) override;
    void NewWindowRequested(const char* uri) override;
    bool ScriptDialog(WebKitScriptDialog* dialog) override;
    bool Authenticate(WebKitAuthenticationRequest* request) override;
    void AddressChanged() override;
    void TitleChanged() override;
    void LoadingChanged() override;
    void MatchesCounted(unsigned count) override;

    Gtk::Overlay* m_contentOverlay = nullptr;
    Gtk::Overlay* m_webViewOverlay = nullptr;
    Gtk::Label* m_statusLabel = nullptr;
    Gtk::Label* m_documentLabel = nullptr;
    MainAppWindowWebView* m_webView = nullptr;
    std::unique_ptr<Gtk::MessageDialog> m_savePrompt;
    bool m_hasUnsavedChanges = false;
    std::string m_documentPath;
    std::jthread m_openJob;

    // The browser bar.
    Gtk::Button* m_backButton = nullptr;
    Gtk::Button* m_forwardButton = nullptr;
    Gtk::Button* m_refreshButton = nullptr;
    Gtk::Button* m_stopLoadingButton = nullptr;
    Gtk::Button* m_homepageButton = nullptr;
    Gtk::Entry* m_addressTextField = nullptr;
    Gtk::Spinner* m_loadingIndicator = nullptr;
    bool m_currentlyEditingAddressTextField = false;

    // The application's own pages.
    std::string m_homepage;
    std::string m_helpFolderURL;
    std::string m_errorPagePath;
    std::string m_certificateErrorPagePath;
    std::string m_errorPageStylePath;
    std::string m_quickStartPage;
    // The main-frame address being loaded; none while the view is idle.
    std::optional<std::string> m_urlBeingLoaded;

    // The find bar.
    Gtk::Box* m_textFinderWindowView = nullptr;
    Gtk::SearchEntry* m_textFinderSearchField = nullptr;
    Gtk::Label* m_textFinderResultsLabel = nullptr;
    FindState m_find;
    sigc::connection m_findFieldChanged;

    // Downloads and the status bar's download display.
    std::unique_ptr<AppDownloads> m_downloads;
    Gtk::Box* m_downloadProgressView = nullptr;
    Gtk::Label* m_downloadInfoLabel = nullptr;

    std::unique_ptr<SignInDialog> m_signIn;
    std::unique_ptr<Gtk::MessageDialog> m_alert;
    std::unique_ptr<Gtk::MessageDialog> m_clearDataDialog;
    Glib::RefPtr<Gio::SimpleActionGroup> m_actions;

    // The main menu, the map popovers.
    std::unique_ptr<MainMenu> m_mainMenu;
    Gtk::MenuButton* m_mainMenuButton = nullptr;
    std::unique_ptr<SitemapStylePopover> m_sitemapStylePopover;
    std::unique_ptr<SitemapTreePopover> m_sitemapTreePopover;
    sigc::connection m_menuRefresh;
    Glib::RefPtr<Gio::ListModel> m_toplevels;
    sigc::connection m_toplevelsChanged;
    std::vector<sigc::connection> m_toplevelWatches;
};
