#include "Windows/MainAppWindowController.h"

#include "App/MainThread.h"
#include "Controls/LeftMenuAttachedWindow.h"
#include "Controls/LeftMenuController.h"
#include "Controls/MainAppWindowWebView.h"
#include "Foundation/Error.h"
#include "Look/UserInterfaceColours.h"
#include "Look/UserInterfaceFonts.h"
#include "Look/WidgetStyle.h"
#include "Maps/SiteMap.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"
#include "Text/StringConversionMethods.h"
#include "Windows/AppDownloads.h"
#include "Windows/ScanProgressWindowController.h"
#include "Windows/SignInDialog.h"
#include "Windows/WindowManager.h"

#include <giomm/menu.h>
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
    m_homepage = Glib::filename_to_uri(welcome);
    const std::string helpFolder = welcome.substr(0, welcome.rfind("App/welcome.htm"));
    m_helpFolderURL = Glib::filename_to_uri(helpFolder);
    if (!m_helpFolderURL.ends_with('/'))
        m_helpFolderURL += '/';
    m_errorPagePath = helpFolder + "common/linux/loaderror/index.html";
    m_certificateErrorPagePath = helpFolder + "common/linux/loadcertificateerror/index.html";
    m_errorPageStylePath = helpFolder + "common/linux/css/error.css";
    m_quickStartPage = m_helpFolderURL + "App/quickstartpage.htm";
}

MainAppWindowController::~MainAppWindowController()
{
    // An open still running finishes before the window goes.
    if (m_openJob.joinable())
        m_openJob.join();
    m_signIn.reset();
    m_downloads.reset();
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
    auto menu = Gio::Menu::create();
    auto browsing = Gio::Menu::create();
    browsing->append("Home", "win.home");
    browsing->append("Quick Start", "win.quick-start");
    browsing->append("Find…", "win.find");
    browsing->append("Zoom In", "win.zoom-in");
    browsing->append("Zoom Out", "win.zoom-out");
    browsing->append("Actual Size", "win.zoom-reset");
    browsing->append("Clear Browsing Data…", "win.clear-browsing-data");
    menu->append_section(browsing);
    auto application = Gio::Menu::create();
    application->append("About Quorvane", "app.about");
    application->append("Quit", "app.quit");
    menu->append_section(application);
    menuButton->set_menu_model(menu);
    header->pack_end(*menuButton);
    m_window->set_titlebar(*header);
    m_window->set_title(BuildMainWindowTitle(""));

    // Sheets lie over the content.
    m_contentOverlay = Gtk::make_managed<Gtk::Overlay>();
    m_window->set_child(*m_contentOverlay);
    auto* const content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 0);
    m_contentOverlay->set_child(*content);
    BuildBrowserBar(*content);
    // The find bar lies over the top of the web view.
    m_webViewOverlay = Gtk::make_managed<Gtk::Overlay>();
    m_webViewOverlay->set_vexpand(true);
    m_webViewOverlay->set_hexpand(true);
    // The left menu stands beside the web view.
    auto* const row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 0);
    row->set_vexpand(true);
    content->append(*row);
    BuildLeftMenu(*row);
    row->append(*m_webViewOverlay);
    BuildTextFinder();
    BuildStatusBar(*content);

    m_downloads = std::make_unique<AppDownloads>(
        *m_window, [this] { UpdateDownloadProgressWindow(); },
        [this](const AppDownloadStatus& status) { NotifyDownloadFinished(status); });
    CreateMainAppWindowWebView();
    SetWebViewUserAgent();
    AddActions();
    ShowRefreshButtonOrStopLoadingButton();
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
    m_documentLabel->set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    m_statusLabel = Gtk::make_managed<Gtk::Label>();
    m_statusLabel->set_name("statusLabel");
    m_statusLabel->set_xalign(1);
    m_statusLabel->set_hexpand(true);
    m_statusLabel->set_ellipsize(Pango::EllipsizeMode::END);
    m_downloadProgressView = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    m_downloadProgressView->set_name("downloadProgressView");
    auto* const heading = Gtk::make_managed<Gtk::Label>("Downloading");
    heading->set_name("downloadInProgressLabel");
    m_downloadInfoLabel = Gtk::make_managed<Gtk::Label>();
    m_downloadInfoLabel->set_name("downloadInfoLabel");
    m_downloadProgressView->append(*heading);
    m_downloadProgressView->append(*m_downloadInfoLabel);
    m_downloadProgressView->set_visible(false);
    statusBar->append(*m_documentLabel);
    statusBar->append(*m_statusLabel);
    statusBar->append(*m_downloadProgressView);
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
    // The address's colours follow the appearance.
    if (m_addressTextField)
        SetAddressTextColour();
    for (Gtk::Label* const label :
         {m_documentLabel, m_statusLabel, m_downloadInfoLabel, m_textFinderResultsLabel})
        if (label)
            SetLabelFontAndColour(*label, UserInterfaceFonts::GetSizeTwelveLabelFont(),
                                  UserInterfaceColours::GetLightestBlackTextColour());
}

void MainAppWindowController::SetStatusText(const std::string& text)
{
    m_statusLabel->set_text(ShortenStatusText(text));
}

void MainAppWindowController::SaveUnsavedChangesWithPromptMessage(const std::string& message,
                                                                  bool offerDontSave,
                                                                  std::function<void(SaveChoice)> done)
{
    if (!m_hasUnsavedChanges)
    {
        done(SaveChoice::DontSave);
        return;
    }
    if (m_savePrompt)
    {
        // One question at a time: a second request is a cancel.
        done(SaveChoice::Cancel);
        return;
    }
    m_savePrompt = std::make_unique<Gtk::MessageDialog>(
        *m_window, message.empty() ? "Do you want to save the changes to this report?" : message, false,
        Gtk::MessageType::QUESTION, Gtk::ButtonsType::NONE, true);
    m_savePrompt->set_name("saveChangesPrompt");
    m_savePrompt->set_secondary_text("Your changes will be lost if you don't save them.");
    if (offerDontSave)
        m_savePrompt->add_button("Don't Save", Gtk::ResponseType::NO)->set_name("dontSaveButton");
    m_savePrompt->add_button("Cancel", Gtk::ResponseType::CANCEL)->set_name("cancelButton");
    m_savePrompt->set_default_response(Gtk::ResponseType::CANCEL);
    m_savePrompt->signal_response().connect(
        [this, done = std::move(done)](int response)
        {
            m_savePrompt->hide();
            // The dialog goes once its own signal has returned.
            Glib::signal_idle().connect_once([this] { m_savePrompt.reset(); });
            done(response == Gtk::ResponseType::NO ? SaveChoice::DontSave : SaveChoice::Cancel);
        });
    m_savePrompt->show();
}

bool MainAppWindowController::OpenFileWithLocation(const std::string& path)
{
    if (AppGetState() != kHostIdle)
        return false;
    if (m_openJob.joinable())
        m_openJob.join();
    AppSetBusy();
    AppResetProgress();
    GetApplicationWindowManager().OpenOpenSaveProgressWindow("Opening",
                                                             std::filesystem::path(path).filename().string());
    const OsString location = StringConversionMethods::ConvertStringToOsString(path);
    m_openJob = std::jthread(
        [this, path, location]
        {
            bool opened = false;
            try
            {
                opened = OpenMapOnThread(location) != nullptr;
            }
            catch (CError* error)
            {
                CError::Report(error, kMessageBoxError, location.c_str());
                CError::Release(error);
            }
            catch (...)
            {
                AppMessageBox((L"Unable to open the file " + location + L".").c_str(), kMessageBoxError);
            }
            PostToMainThread([this, path, opened] { DocumentOpened(path, opened); });
            AppStopBusy();
        });
    return true;
}

void MainAppWindowController::DocumentOpened(const std::string& path, bool opened)
{
    if (!opened)
        return;
    m_documentPath = path;
    m_hasUnsavedChanges = false;
    m_documentLabel->set_text(std::filesystem::path(path).filename().string());
}
