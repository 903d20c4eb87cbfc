#pragma once
// The main window: a small browser around its web view (address field,
// back, forward, reload, stop, home, zoom, find bar, status bar, downloads,
// sign-in prompts, error pages, script alerts, clearing browsing data), the
// document it shows, the unsaved-changes prompt and opening a document on
// the open queue; its scan controls, menus and map views come later.
#include "Controls/MainAppWindowWebView.h"
#include "Documents/ExportFormatMenuItem.h"
#include "Documents/MapDocuments.h"
#include "Text/BrowserTexts.h"
#include "Windows/CustomWindowController.h"

#include <giomm/simpleactiongroup.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/filechoosernative.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/overlay.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/spinner.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class AddressBarViewController;
class AppDownloads;
class DownloadProgressWindowView;
class AttachedSheetWindowController;
class CSiteMap;
struct AppDownloadStatus;
class QvScriptHost;
class MainMenu;
class LeftMenuAttachedWindow;
class LeftMenuController;
class ScanProgressWindowController;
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
    // Asks about unsaved work (none: answers at once without asking). The
    // answer comes to done on the main thread; message goes before the
    // standard question when given. "Save" answers Saved only once the
    // report is written (while the program terminates the save is waited
    // for), else Cancel while the save job still runs.
    void SaveUnsavedChangesWithPromptMessage(const std::string& message, bool offerDontSave,
                                             std::function<void(SaveChoice)> done);
    // Marks the work unsaved (a working document without a file) or saved.
    void SetHasUnsavedChanges(bool unsaved);
    bool HasUnsavedChanges() const { return m_documents->HasUnsavedChanges(); }
    MapDocuments& GetDocuments() { return *m_documents; }

    // Opens by extension: CSV map data, a settings file, a report on the
    // open queue (false when one cannot start now), else in the web view.
    bool OpenFileWithLocation(const std::string& path);
    // The document the window shows, empty while none.
    const std::string& GetDocumentPath() const { return m_documentPath; }
    // The Open ("open"), Import ("import-map-data") and Import Settings
    // ("import-settings") file choosers.
    void OpenExistingFile(const std::string& purpose);
    void SaveChangesOrSaveAs();
    bool SaveChangesToCurrentDocument();
    // The save chooser for a report (no item), an export or the settings.
    void OpenSavePanel(const ExportFormatMenuItem* item);
    // Writes the report (siteFile) or the map's HTML report on the save job.
    void SaveReport(CSiteMap* map, const std::string& path, bool siteFile);
    // Waits for the save job (at quit).
    void WaitForSaveJob();
    // Writes one export of the current map; engine errors are shown.
    void ExportToPath(const ExportFormatMenuItem& item, const std::string& path);
    void ImportMapData(const std::string& path);
    void LoadSettings(const std::string& path);
    void SaveSettings(const std::string& path);
    // The current map's rendered file becomes the working document.
    void SetNewTempDocument();
    // The Export To menu's entries, brought up to the current map.
    const std::vector<ExportFormatMenuItem>& UpdateExportMenu();
    // "Save" or "Save…".
    std::string GetSaveMenuItemTitle() const { return m_documents->GetSaveMenuItemTitle(); }
    // Prints the web view through the print dialog; to a PDF file without
    // it, done(success) when written.
    void PrintCurrentReport();
    void PrintCurrentReportToFile(const std::string& pdfPath, std::function<void(bool)> done);

    // The host's reports.
    void UpdateProgressIndicator(double percent);
    void UpdateScanProgressStatus(const std::string& text);
    void UpdateCounts(const std::string& scanned, const std::string& found, const std::string& secondsLeft);

    // Scanning (MainAppWindowControllerScan.cpp). A scan starts from the
    // address field with the selected scope, only while the host is idle and
    // no scan is still ending.
    void CheckEntireSite();
    void CheckFolder();
    void CheckPage();
    void CheckPageAndLinks();
    void SelectScanTypeAndRunCheck(const std::string& title);
    void Check();
    void CheckWithAdditionalURLs(const std::vector<std::string>* additionalURLs);
    // The new-scan dialog's start: the dialog closes, the scan starts with its extra pages.
    void CheckFromCheckWindow(const std::vector<std::string>& additionalURLs);
    void SetAddressBarText(const std::string& text) { m_addressTextField->set_text(text); }
    std::string GetAddressBarText() const { return m_addressTextField->get_text().raw(); }
    void StartCheckWithScanType(const std::optional<std::string>& title,
                                const std::vector<std::string>* additionalURLs);
    // Selects the scope row with that title; a title no row has changes nothing.
    void SelectScanType(const std::string& title);
    void SelectScanTypeWithIndex(int row);
    // The number of scope rows; -1 without the left menu.
    int GetNumberOfScanTypes() const;
    std::optional<std::string> GetSelectedScanTypeTitle() const;
    bool CanStartScan() const;
    // Whether the window's action of that name (without "win.") exists and is enabled.
    bool IsActionEnabled(const char* name) const;
    void PauseOrResumeOngoingScan();
    void CancelOngoingScan();
    bool CrawlerHostStateIsMappingOrBusy() const;
    bool CrawlerHostStateIsPaused() const;
    // Remembers the extra start addresses that are addresses.
    static void SetAdditionalURLsFromArray(const std::vector<std::string>& entries);
    // The address field's text as an address; none when it is none.
    std::optional<std::string> ExtractURLFromAddressBarContents() const;
    const std::optional<std::string>& GetURLToScan() const { return m_urlToScan; }
    // The number of remembered recent scans.
    static int64_t CountRecentURLs();
    // The current map's report as a file address; none without a current
    // map or when its file makes no address.
    static std::optional<std::string> GetReportURL();
    // No address is taken for a report file of its own.
    static bool IsReportFileUrl(const std::string&) { return false; }
    // Shows a report or page the engine names; dropped while a scan maps or is paused.
    void ShowReportWithLocation(const std::string& address);
    // The end of a scan: the sheet closes, the controls come back.
    void ScanEnded();
    // Enables the start controls by the host state.
    void UpdateScanControls();
    void ShowScanProgressWindow(const std::string& scanType, const std::string& startPage);
    void HideScanProgressWindow();
    bool ScanProgressWindowIsVisible() const;
    ScanProgressWindowController* GetScanProgressWindowController() { return m_scanWindowController.get(); }
    // Opens the scan-options window.
    void ChooseRules();
    // One speech bubble at a time beside an item of the window (the point in
    // the item's coordinates); hiding names the item it was shown for.
    void ShowSpeechBubbleWindowWithText(Gtk::Widget& anchor, const std::string& text, double x, double y,
                                        unsigned arrowPosition, float distance);
    void HideSpeechBubbleWindowForAnchor(const Gtk::Widget& anchor);
    // Hides whichever bubble is shown.
    void HideSpeechBubbleWindow();
    bool SpeechBubbleIsShown() const { return m_attachedSpeechBubbleWindow != nullptr; }
    // Whether the bubble shown points at this widget (the address hint, or
    // a left-menu item's explanation).
    bool SpeechBubbleIsShownFor(const Gtk::Widget& anchor) const
    {
        return m_attachedSpeechBubbleWindow && m_speechBubbleAnchor == &anchor;
    }
    LeftMenuController* GetLeftMenuController() { return m_lmViewController.get(); }
    AddressBarViewController* GetAddressBarViewController() { return m_abViewController.get(); }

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
    // The download bubble with that count and combined percentage (below 0:
    // none); closed for none running.
    void ShowDownloadProgress(size_t downloadsInProgress, int32_t percent);

    // The script bridge of the program's own pages, the report and help
    // pages, notifications and the diagnostic log (MainAppWindowControllerBridge.cpp).
    QvScriptHost* GetScriptHost() { return m_scriptHost.get(); }
    void SetMainAppWindowWebViewScripts();
    void GoToReport();
    void GoToUpdateWatchPage();
    void GoToFAQPage();
    void GoToMailSupport();
    // Asks the window's scan request of that name (a "win." action) to scan
    // the address; false when there is no such request or it cannot start.
    bool RequestScan(const char* actionName, const std::string& address);
    // The desktop notification of a finished scan of the address (status 1).
    void ShowNotificationWithStatus(int32_t status, const std::string& scannedAddress);
    void ShowNotificationWithTitle(const std::string& title, const std::string& text);
    // What the desktop was told last: title and text.
    const std::pair<std::string, std::string>& GetLastNotification() const { return m_lastNotification; }
    // Starts or stops the diagnostic log.
    void ToggleLogging();
    // Ctrl+Shift+L, whatever other modifiers are held.
    static bool IsToggleLoggingKey(guint keyval, Gdk::ModifierType state);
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
    // The 1 x 1 area where the off-screen renderer shows the pages it waits
    // for, so that their timers and animation frames run.
    GtkWidget* GetRenderingArea() { return m_renderingArea; }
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
    void AddBridgeActions();
    void CreateScriptHost();
    void BuildStatusBarLinkButton(Gtk::Box& statusBar);
    // The find bar's Return and Escape and the log's key, before the focused widget sees them.
    void AddWindowKeys();
    void AddDocumentActions();
    void ShowAlert(const std::string& message, const std::string& informative, Gtk::MessageType type);
    void AskForSaveLocation(std::function<void(bool)> done);
    void RunFileChooser(Glib::RefPtr<Gtk::FileChooserNative> chooser,
                        std::function<void(const std::string&)> accepted,
                        std::function<void()> cancelled = {});
    void AddMainMenuActions();
    // Hears every toplevel window shown or hidden.
    void WatchToplevelWindows();
    void AddScanActions();
    void BuildLeftMenu(Gtk::Box& row);
    // Shows the sheet over the window, which keeps its size until the sheet closes.
    void OpenSheetWithController(AttachedSheetWindowController& controller);
    void CloseOpenSheet();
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
    GtkWidget* m_renderingArea = nullptr;
    Gtk::Label* m_statusLabel = nullptr;
    Gtk::Label* m_documentLabel = nullptr;
    MainAppWindowWebView* m_webView = nullptr;
    std::unique_ptr<Gtk::MessageDialog> m_savePrompt;
    std::unique_ptr<MapDocuments> m_documents;
    std::string m_documentPath;
    std::jthread m_openJob;
    std::jthread m_saveJob;
    std::atomic<bool> m_saveJobRunning = false;
    std::vector<ExportFormatMenuItem> m_exportMenu;
    Glib::RefPtr<Gtk::FileChooserNative> m_fileChooser;
    std::unique_ptr<Gtk::MessageDialog> m_documentAlert;
    GObject* m_printOperation = nullptr;

    // The browser bar.
    Gtk::Button* m_backButton = nullptr;
    Gtk::Button* m_forwardButton = nullptr;
    Gtk::Button* m_refreshButton = nullptr;
    Gtk::Button* m_stopLoadingButton = nullptr;
    Gtk::Button* m_homepageButton = nullptr;
    std::unique_ptr<AddressBarViewController> m_abViewController;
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
    std::unique_ptr<DownloadProgressWindowView> m_downloadProgressWindowView;

    std::unique_ptr<SignInDialog> m_signIn;
    std::unique_ptr<Gtk::MessageDialog> m_alert;
    std::unique_ptr<Gtk::MessageDialog> m_clearDataDialog;
    Glib::RefPtr<Gio::SimpleActionGroup> m_actions;

    std::unique_ptr<QvScriptHost> m_scriptHost;
    std::string m_updateWatchPage;
    std::string m_faqPage;
    std::pair<std::string, std::string> m_lastNotification;
    // The main menu, the map popovers.
    std::unique_ptr<MainMenu> m_mainMenu;
    // The export titles the "Export To" submenu was filled with last.
    std::string m_exportToMenuTitles;
    Gtk::MenuButton* m_mainMenuButton = nullptr;
    std::unique_ptr<SitemapStylePopover> m_sitemapStylePopover;
    std::unique_ptr<SitemapTreePopover> m_sitemapTreePopover;
    sigc::connection m_menuRefresh;
    Glib::RefPtr<Gio::ListModel> m_toplevels;
    sigc::connection m_toplevelsChanged;
    sigc::connection m_toplevelsIdle;
    std::vector<sigc::connection> m_toplevelWatches;
    // Scanning.
    std::unique_ptr<LeftMenuController> m_lmViewController;
    std::unique_ptr<ScanProgressWindowController> m_scanWindowController;
    std::unique_ptr<LeftMenuAttachedWindow> m_attachedSpeechBubbleWindow;
    const Gtk::Widget* m_speechBubbleAnchor = nullptr;
    std::optional<std::string> m_urlToScan;
    // From the start of a scan until the host says it has ended.
    bool m_scanInProgress = false;
    // A scan waits for the answer to the save prompt.
    bool m_scanStarting = false;
    sigc::connection m_sheetClose;
};
