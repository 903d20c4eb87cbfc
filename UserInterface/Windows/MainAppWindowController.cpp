/*
 * Builds the main window, colours it and takes it down. The constructor only works out the page
 * addresses and creates the document state; WindowDidLoad then makes the widgets from the outer
 * containers inwards and ends by loading the home page. The widget pointers stay null until that
 * point, so DefineColours tests the child widgets it colours, while SetStatusText needs its label
 * to exist. The destructor first cuts the signal connections, then joins the two worker threads
 * before it releases the downloads, the script host and the print operation.
 */
#include "Windows/MainAppWindowController.h"

#include "App/MainThread.h"
#include "Controls/AddressBarViewController.h"
#include "Controls/LeftMenuAttachedWindow.h"
#include "Controls/LeftMenuController.h"
#include "Controls/MainAppWindowWebView.h"
#include "Foundation/Error.h"
#include "Look/UserInterfaceColours.h"
#include "Look/UserInterfaceFonts.h"
#include "Look/WidgetStyle.h"
#include "Maps/SiteMap.h"
#include "Platform/AppHost.h"
#include "Rendering/RenderingArea.h"
#include "Settings/Prefs.h"
#include "Text/StringConversionMethods.h"
#include "Windows/AppDownloads.h"
#include "Windows/DownloadProgressWindowView.h"
#include "Windows/MainMenu.h"
#include "Windows/QvScriptHost.h"
#include "Windows/ScanProgressWindowController.h"
#include "Windows/SignInDialog.h"
#include "Windows/SitemapStylePopover.h"
#include "Windows/SitemapTreePopover.h"
#include "Windows/WindowManager.h"

#include <glibmm/convert.h>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/headerbar.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/overlay.h>

#include <filesystem>

MainAppWindowController::MainAppWindowController(WindowManager& manager)
    : CustomWindowController(manager, "MainAppWindow")
{
    // The application's own pages: the welcome page, and beside it in the
    // help folder the quick start and the error pages.
    const std::string welcome = StringConversionMethods::ConvertOsStringToString(g_thePrefs.m_welcomePage);
    // Glib::filename_to_uri needs an absolute path and throws Glib::ConvertError for any other, so
    // a relative or empty welcome path makes the constructor fail.
    m_homepage = Glib::filename_to_uri(welcome);
    // Cuts the page's own part off the path: "/opt/help/App/welcome.htm" leaves "/opt/help/". If
    // that part is not found, rfind gives npos and substr keeps the whole path.
    const std::string helpFolder = welcome.substr(0, welcome.rfind("App/welcome.htm"));
    m_helpFolderURL = Glib::filename_to_uri(helpFolder);
    if (!m_helpFolderURL.ends_with('/'))
        m_helpFolderURL += '/';
    // The error pages and their style sheet are kept as file paths, unlike the pages below, which
    // are kept as file addresses.
    m_errorPagePath = helpFolder + "common/linux/loaderror/index.html";
    m_certificateErrorPagePath = helpFolder + "common/linux/loadcertificateerror/index.html";
    m_errorPageStylePath = helpFolder + "common/linux/css/error.css";
    m_quickStartPage = m_helpFolderURL + "App/quickstartpage.htm";
    m_updateWatchPage = m_helpFolderURL + "App/updatewatchpage.htm";
    m_faqPage = m_helpFolderURL + "App/faqpage.htm";
    // Made here and not in WindowDidLoad, because HasUnsavedChanges and GetDocuments dereference
    // it without a check and so work before the window is built.
    m_documents = std::make_unique<MapDocuments>();
}

MainAppWindowController::~MainAppWindowController()
{
    // Disconnected first, so that none of these signals can call into the window while its parts
    // are being released.
    m_menuRefresh.disconnect();
    m_toplevelsChanged.disconnect();
    m_toplevelsIdle.disconnect();
    for (sigc::connection& watch : m_toplevelWatches)
        watch.disconnect();
    m_sitemapTreePopover.reset();
    m_sitemapStylePopover.reset();
    // An open or save still running finishes before the window goes.
    if (m_openJob.joinable())
        m_openJob.join();
    // A std::jthread also joins in its own destructor, but members go in reverse order of
    // declaration, so m_saveJobRunning and the other later members would already be gone while the
    // job still ran.
    if (m_saveJob.joinable())
        m_saveJob.join();
    // This is a plain pointer, so its reference has to be given back by hand.
    if (m_printOperation)
        g_object_unref(m_printOperation);
    // Reset here and not left to member destruction, so that these objects go while the window's
    // other members still exist. The download callbacks, for one, capture this window.
    m_signIn.reset();
    m_downloads.reset();
    m_scriptHost.reset();
    m_sheetClose.disconnect();
    m_attachedSpeechBubbleWindow.reset();
}

void MainAppWindowController::WindowDidLoad()
{
    auto* const header = Gtk::make_managed<Gtk::HeaderBar>();
    auto* const menuButton = Gtk::make_managed<Gtk::MenuButton>();
    menuButton->set_name("mainMenuButton");
    menuButton->set_icon_name("open-menu-symbolic");
    menuButton->set_tooltip_text("Main menu");
    SetAccessibleLabel(*menuButton, "Main menu");
    m_mainMenu = std::make_unique<MainMenu>();
    menuButton->set_menu_model(m_mainMenu->GetModel());
    m_mainMenuButton = menuButton;
    header->pack_end(*menuButton);
    m_window->set_titlebar(*header);
    m_window->set_title(BuildMainWindowTitle(""));

    // Sheets lie over the content.
    m_contentOverlay = Gtk::make_managed<Gtk::Overlay>();
    m_window->set_child(*m_contentOverlay);
    auto* const content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 0);
    m_contentOverlay->set_child(*content);
    // The off-screen renderer's 1 x 1 area, under the sheets.
    m_renderingArea = MakeRenderingArea();
    // Overlay children are drawn in the order they are added, so adding the area before any sheet
    // keeps it beneath them. The C call is used because the area is a plain GtkWidget pointer.
    gtk_overlay_add_overlay(m_contentOverlay->gobj(), m_renderingArea);
    BuildBrowserBar(*content);
    // The find bar lies over the top of the web view.
    m_webViewOverlay = Gtk::make_managed<Gtk::Overlay>();
    m_webViewOverlay->set_vexpand(true);
    m_webViewOverlay->set_hexpand(true);
    // The left menu stands beside the web view.
    auto* const row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 0);
    row->set_vexpand(true);
    content->append(*row);
    // Runs before the web view's overlay is appended, as a horizontal box places its children from
    // the start in the order they come.
    BuildLeftMenu(*row);
    row->append(*m_webViewOverlay);
    BuildTextFinder();
    BuildStatusBar(*content);

    m_downloads = std::make_unique<AppDownloads>(
        *m_window, [this] { UpdateDownloadProgressWindow(); },
        [this](const AppDownloadStatus& status) { NotifyDownloadFinished(status); });
    CreateScriptHost();
    CreateMainAppWindowWebView();
    SetWebViewUserAgent();
    AddActions();
    ShowRefreshButtonOrStopLoadingButton();
    // Comes last, when the web view, its user agent and the window's actions have been set up.
    LoadHomePage();
}

void MainAppWindowController::BuildStatusBar(Gtk::Box& content)
{
    auto* const statusBar = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
    statusBar->set_name("statusBarView");
    statusBar->set_margin(6);
    m_documentLabel = Gtk::make_managed<Gtk::Label>("No document");
    m_documentLabel->set_name("documentLabel");
    m_documentLabel->set_xalign(0);
    // Shortening in the middle keeps both ends of a long text visible, such as the start of a path
    // and its file name.
    m_documentLabel->set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    m_statusLabel = Gtk::make_managed<Gtk::Label>();
    m_statusLabel->set_name("statusLabel");
    m_statusLabel->set_xalign(1);
    // Takes the spare width, which keeps the document label at the start of the bar and this
    // right-aligned text towards its end.
    m_statusLabel->set_hexpand(true);
    m_statusLabel->set_ellipsize(Pango::EllipsizeMode::END);
    // The running downloads are counted in a bubble over the web view.
    m_downloadProgressWindowView = std::make_unique<DownloadProgressWindowView>();
    statusBar->append(*m_documentLabel);
    statusBar->append(*m_statusLabel);
    BuildStatusBarLinkButton(*statusBar);
    content.append(*statusBar);
}

void MainAppWindowController::DefineColours()
{
    CustomWindowController::DefineColours();
    SetWidgetBackground(*m_window, UserInterfaceColours::GetAddressBarGreyColour());
    if (m_textFinderWindowView)
        SetWidgetBackground(*m_textFinderWindowView, UserInterfaceColours::GetAddressBarGreyColour());
    if (m_lmViewController)
        m_lmViewController->DefineColours();
    if (m_abViewController)
        m_abViewController->DefineColours();
    // Labels that have not been built yet are null and are passed over, so the list may name them
    // before WindowDidLoad is done.
    for (Gtk::Label* const label : {m_documentLabel, m_statusLabel, m_textFinderResultsLabel})
        if (label)
            SetLabelFontAndColour(*label, UserInterfaceFonts::GetSizeTwelveLabelFont(),
                                  UserInterfaceColours::GetLightestBlackTextColour());
}

// Call this only after BuildStatusBar has made the label. The text is shortened first, and the
// label cuts off the end of whatever still does not fit.
void MainAppWindowController::SetStatusText(const std::string& text)
{
    m_statusLabel->set_text(ShortenStatusText(text));
}
