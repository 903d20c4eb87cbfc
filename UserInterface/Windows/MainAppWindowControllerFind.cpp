// The main window's find bar, clearing browsing data and its download display.
#include "Controls/MainAppWindowWebView.h"
#include "Foundation/LogContext.h"
#include "Look/WidgetStyle.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"
#include "Settings/PrefsStore.h"
#include "WebAccess/Http/BrowserControl.h"
#include "Windows/AppDownloads.h"
#include "Windows/DownloadProgressWindowView.h"
#include "Windows/MainAppWindowController.h"
#include "Windows/WindowManager.h"

#include <glibmm/main.h>
#include <gtkmm/eventcontrollerkey.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>

// The find bar is a row of widgets laid over the web view, and its typing and buttons all lead to
// FindItemInWebView. There AdvanceFindState weighs the shared m_find against the field's text and
// picks a new search, a step or nothing; the number of matches comes in through MatchesCounted,
// which refreshes the counter label. The widgets built here must exist before the other find
// methods touch them. Clearing browsing data runs from a dialog's answer through the saved scans,
// the crawler's cookies and the website data to a new web view. Download counts open, update or
// close the progress window.
void MainAppWindowController::BuildTextFinder()
{
    m_textFinderWindowView = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
    m_textFinderWindowView->set_name("textFinderWindowView");
    m_textFinderWindowView->set_halign(Gtk::Align::END);
    m_textFinderWindowView->set_valign(Gtk::Align::START);
    m_textFinderWindowView->set_margin_end(16);

    m_textFinderSearchField = Gtk::make_managed<Gtk::SearchEntry>();
    m_textFinderSearchField->set_name("textFinderSearchField");
    m_textFinderSearchField->set_size_request(220, -1);
    SetAccessibleLabel(*m_textFinderSearchField, "Find in page");
    // This reacts to each edit at once, and the connection is kept in m_findFieldChanged.
    m_findFieldChanged = m_textFinderSearchField->signal_changed().connect(
        [this]
        {
            const std::string text = m_textFinderSearchField->get_text();
            // A text equal to the last searched word starts no new search, but the counter is
            // still written again.
            if (text != m_find.lastSearchedWord)
                FindItemInWebView(true, true);
            SetTextFinderResultsLabelValue(text);
        });
    // GTK emits stop-search when Escape is pressed in the field, so Escape and the close button
    // share one path.
    m_textFinderSearchField->signal_stop_search().connect([this] { HideTextFinder(); });

    m_textFinderResultsLabel = Gtk::make_managed<Gtk::Label>();
    m_textFinderResultsLabel->set_name("textFinderResultsLabel");
    m_textFinderResultsLabel->set_width_chars(7);
    Gtk::Button* const previous = MakeIconButton("findPreviousButton", "go-up-symbolic", "Find previous");
    Gtk::Button* const next = MakeIconButton("findNextButton", "go-down-symbolic", "Find next");
    Gtk::Button* const close = MakeIconButton("closeFindButton", "window-close-symbolic", "Close find bar");
    previous->signal_clicked().connect([this] { FindItemInWebView(false, true); });
    next->signal_clicked().connect([this] { FindItemInWebView(true, true); });
    close->signal_clicked().connect([this] { HideTextFinder(); });
    m_textFinderWindowView->append(*m_textFinderSearchField);
    m_textFinderWindowView->append(*m_textFinderResultsLabel);
    m_textFinderWindowView->append(*previous);
    m_textFinderWindowView->append(*next);
    m_textFinderWindowView->append(*close);
    // The bar starts hidden, which also makes HideTextFinder return at once until ShowTextFinder
    // has run.
    m_textFinderWindowView->set_visible(false);
    m_webViewOverlay->add_overlay(*m_textFinderWindowView);
}

void MainAppWindowController::ShowTextFinder()
{
    // The bar must be visible before the field can take the focus. Selecting from 0 to -1 marks
    // the whole text, so typing replaces the old word.
    m_textFinderWindowView->set_visible(true);
    m_textFinderSearchField->grab_focus();
    m_textFinderSearchField->select_region(0, -1);
    // The current text again, without moving.
    FindItemInWebView(true, false);
}

void MainAppWindowController::HideTextFinder()
{
    if (!m_textFinderWindowView->get_visible())
        return;
    // The field keeps its text and m_find its state; this is what lets ShowTextFinder search for
    // the same word again.
    m_textFinderWindowView->set_visible(false);
    ClearWebViewSearchResults();
}

void MainAppWindowController::FindItemInWebView(bool forward, bool move)
{
    const std::string text = m_textFinderSearchField->get_text();
    const FindStep step = AdvanceFindState(m_find, text, forward, move);
    // With nothing to search for, the state, the counter and the highlights are all dropped
    // together.
    if (step == FindStep::None)
    {
        ResetWebViewSearch();
        return;
    }
    WebKitFindController* const finder = webkit_web_view_get_find_controller(m_webView->GetWebKitView());
    // WebKit's own find: it highlights and counts without running any script in the page.
    constexpr guint32 kOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
    switch (step)
    {
    // WebKit allows next and previous only after a search has been started on the same controller,
    // so these steps rely on the default branch having run before.
    case FindStep::Next:
        webkit_find_controller_search_next(finder);
        break;
    case FindStep::Previous:
        webkit_find_controller_search_previous(finder);
        break;
    default:
        // The earlier search is finished first, then the new one is started and counted
        // separately, because searching alone does not report a total. G_MAXUINT sets no practical
        // limit on the matches.
        ClearWebViewSearchResults();
        webkit_find_controller_search(finder, text.c_str(), kOptions, G_MAXUINT);
        webkit_find_controller_count_matches(finder, text.c_str(), kOptions, G_MAXUINT);
        break;
    }
    // WebKit counts asynchronously, so this label is built from what m_find holds now, and
    // MatchesCounted writes it again later.
    SetTextFinderResultsLabelValue(text);
}

void MainAppWindowController::MatchesCounted(unsigned count)
{
    // The count is unsigned but stored as a signed 32-bit number, so it is capped first:
    // 3000000000 becomes 2147483647 instead of turning negative.
    m_find.occurrences = static_cast<int32_t>(std::min<unsigned>(count, INT32_MAX));
    SetTextFinderResultsLabelValue(m_textFinderSearchField->get_text());
}

void MainAppWindowController::ResetWebViewSearch()
{
    m_find = FindState{};
    // The label is checked because a reset may come before the find bar is built.
    if (m_textFinderResultsLabel)
        m_textFinderResultsLabel->set_text("");
    ClearWebViewSearchResults();
}

void MainAppWindowController::ClearWebViewSearchResults()
{
    // Finishing the search makes WebKit remove its highlights; without a web view there is nothing
    // to finish.
    if (m_webView)
        webkit_find_controller_search_finish(webkit_web_view_get_find_controller(m_webView->GetWebKitView()));
}

void MainAppWindowController::SetTextFinderResultsLabelValue(const std::string& text)
{
    m_textFinderResultsLabel->set_text(BuildFindCounterText(text, m_find));
}

void MainAppWindowController::ShowClearBrowsingDataDialog()
{
    // The pointer doubles as the sign that the dialog is open, so a second request changes
    // nothing.
    if (m_clearDataDialog)
        return;
    m_clearDataDialog = std::make_unique<Gtk::MessageDialog>(
        *m_window, "Clear Browsing Data", false, Gtk::MessageType::WARNING, Gtk::ButtonsType::NONE, true);
    m_clearDataDialog->set_name("clearBrowsingDataDialog");
    m_clearDataDialog->set_secondary_text(
        "This operation will clear Quorvane's browser history, cookies, and recently scanned sites.");
    m_clearDataDialog->add_button("OK", Gtk::ResponseType::OK)->set_name("clearBrowsingDataOkButton");
    m_clearDataDialog->add_button("Cancel", Gtk::ResponseType::CANCEL)
        ->set_name("clearBrowsingDataCancelButton");
    // Return chooses neither.
    m_clearDataDialog->signal_response().connect(
        [this](int response)
        {
            // The dialog goes once its own signal has returned; another may be asked for at once.
            std::shared_ptr<Gtk::MessageDialog> closing(std::move(m_clearDataDialog));
            closing->hide();
            // The idle callback is empty on purpose: it holds the last reference, and the dialog
            // is destroyed when the callback is released.
            Glib::signal_idle().connect_once([closing] {});
            // Cancel, or closing the dialog in another way, gives a different response and clears
            // nothing.
            if (response == Gtk::ResponseType::OK)
                ClearAllBrowsingData();
        });
    m_clearDataDialog->show();
}

void MainAppWindowController::ClearAllBrowsingData()
{
    // 1. The recent scans, kept at once.
    g_thePrefs.m_recentScans.m_value.clear();
    // The list in memory is already empty here; saving that needs the store open, which a result
    // of 0 reports, and the open is paired with a close.
    if (OpenPrefsStore(nullptr) == 0)
    {
        g_thePrefs.m_recentScans.Save();
        ClosePrefsStore();
    }
    // 2. The crawler's own cookies, in memory and in its cookie file.
    if (CBrowserControl* const browser = AppGetBrowserControl())
        browser->ClearCookies();
    // 3-4. Cookies, caches and every kind of website data of the views.
    WebKitNetworkSession* const session = webkit_web_view_get_network_session(m_webView->GetWebKitView());
    WebKitWebsiteDataManager* const data = webkit_network_session_get_website_data_manager(session);
    // A time span of 0 covers data of any age. The call returns before the clearing is done, and
    // the callback captures nothing, so it does not depend on this window still existing.
    webkit_website_data_manager_clear(
        data, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer)
        {
            // GLib fills in the error only on failure, and then the callback owns it and must free
            // it.
            GError* error = nullptr;
            if (webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error))
                g_theLog.Log(kLogCrawl, "Website data deleted successfully\n");
            else
                g_error_free(error);
        },
        nullptr);
    // 5. A fresh view on the same page.
    RecreateMainAppWindowWebView(true);
}

void MainAppWindowController::UpdateDownloadProgressWindow()
{
    ShowDownloadProgress(m_downloads->GetCount(), m_downloads->CalculateDownloadCompletePercent());
}

void MainAppWindowController::ShowDownloadProgress(size_t downloadsInProgress, int32_t percent)
{
    WindowManager& manager = GetApplicationWindowManager();
    // No downloads means no window, whatever the percentage says.
    if (downloadsInProgress == 0)
    {
        manager.CloseDownloadProgressWindow();
        return;
    }
    // The numbers are set before the window is opened, so it appears with current values. The
    // controller keeps ownership of the view and lends a plain pointer.
    m_downloadProgressWindowView->SetDownloadInfo(downloadsInProgress, percent);
    manager.OpenDownloadProgressWindow(m_downloadProgressWindowView.get(), m_window.get(), m_webView);
}

void MainAppWindowController::NotifyDownloadFinished(const AppDownloadStatus& status)
{
    // The name stays unset when there is no path; otherwise just the last part is shown, so
    // "/tmp/files/report.pdf" gives "report.pdf".
    std::optional<std::string> name;
    if (!status.saveToPath.empty())
        name = std::filesystem::path(status.saveToPath).filename().string();
    const DownloadNotification notification = BuildDownloadNotification(name, status.downloadError);
    SetStatusText(notification.title + ": " + notification.text);
    ShowNotificationWithTitle(notification.title, notification.text);
}
