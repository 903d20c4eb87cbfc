// The main window's scan control: starting a scan from the address field
// with the selected scope, the save prompt before it, pausing, resuming and
// stopping, the progress sheet and what the host reports to it, the end of
// the scan with the map in the web view, and the left menu's set-up.
#include "Controls/AddressBarTextField.h"
#include "Controls/AddressBarViewController.h"
#include "Controls/LeftMenuAttachedWindow.h"
#include "Controls/LeftMenuController.h"
#include "Controls/SpeechBubbleWindowView.h"
#include "Host/AppScan.h"
#include "Look/UserInterfaceColours.h"
#include "Look/WidgetStyle.h"
#include "Maps/SiteMap.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"
#include "Text/ScanTexts.h"
#include "Text/StringConversionMethods.h"
#include "Text/URLMethods.h"
#include "Windows/MainAppWindowController.h"
#include "Windows/OpenSaveProgressWindowController.h"
#include "Windows/ScanProgressWindowController.h"
#include "Windows/WindowManager.h"

#include <glibmm/convert.h>
#include <glibmm/main.h>

#include <filesystem>

namespace
{
// The sheet fades before it goes.
constexpr unsigned kSheetCloseDelayMilliseconds = 200;
// The left menu offers the entire-site and folder scopes.
constexpr int kOfferedScopeRows = 2;
} // namespace

void MainAppWindowController::BuildLeftMenu(Gtk::Box& row)
{
    m_lmViewController = std::make_unique<LeftMenuController>(*this);
    // The menu is cut to its offered rows before its view joins the window, and SelectScanType
    // later searches no further than the rows that remain.
    m_lmViewController->KeepScopeRows(kOfferedScopeRows);
    row.append(m_lmViewController->GetView());
}

void MainAppWindowController::AddScanActions()
{
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"check-entire-site", [this] { CheckEntireSite(); }},
        {"check-folder", [this] { CheckFolder(); }},
        {"check-page", [this] { CheckPage(); }},
        {"check-page-and-links", [this] { CheckPageAndLinks(); }},
        {"check", [this] { GetApplicationWindowManager().OpenCheckWindow(); }},
        {"choose-rules", [this] { ChooseRules(); }},
    };
    for (const auto& [name, action] : actions)
        m_actions->add_action(name, action);
    // The actions have to be registered before this call, which looks them up by name. It sets the
    // state of the four that start a scan at once and leaves "check" and "choose-rules" alone.
    UpdateScanControls();
}

void MainAppWindowController::CheckEntireSite()
{
    SelectScanTypeAndRunCheck(std::string(kEntireSiteScopeTitle));
}

void MainAppWindowController::CheckFolder()
{
    SelectScanTypeAndRunCheck(std::string(kFolderScopeTitle));
}

void MainAppWindowController::CheckPage()
{
    SelectScanTypeAndRunCheck(std::string(kPageScopeTitle));
}

void MainAppWindowController::CheckPageAndLinks()
{
    SelectScanTypeAndRunCheck(std::string(kPageAndLinksScopeTitle));
}

// The title reaches the scan by way of the menu: Check reads the scope back from the selected row,
// so the selection has to come first.
void MainAppWindowController::SelectScanTypeAndRunCheck(const std::string& title)
{
    SelectScanType(title);
    Check();
}

void MainAppWindowController::Check()
{
    CheckWithAdditionalURLs(nullptr);
}

// A null list means that no extra addresses were given, which the host is told apart from an empty
// list.
void MainAppWindowController::CheckWithAdditionalURLs(const std::vector<std::string>* additionalURLs)
{
    StartCheckWithScanType(GetSelectedScanTypeTitle(), additionalURLs);
}

// The list is still read after the check window has closed, so it must not be one that goes away
// with that window.
void MainAppWindowController::CheckFromCheckWindow(const std::vector<std::string>& additionalURLs)
{
    GetApplicationWindowManager().CloseCheckWindow();
    CheckWithAdditionalURLs(&additionalURLs);
}

// A row's index in the menu is also its index in kScopeTitles, so the two must keep the same
// order. A title that matches none of the menu's rows leaves the selection as it was.
void MainAppWindowController::SelectScanType(const std::string& title)
{
    if (!m_lmViewController)
        return;
    for (int row = 0; row < m_lmViewController->GetNumberOfScopeRows(); ++row)
        if (std::string(kScopeTitles[row]) == title)
            SelectScanTypeWithIndex(row);
}

void MainAppWindowController::SelectScanTypeWithIndex(int row)
{
    if (m_lmViewController)
        m_lmViewController->SelectScopeRow(row);
}

// Before the left menu is built the answer is -1, which cannot be mistaken for a menu with zero
// rows.
int MainAppWindowController::GetNumberOfScanTypes() const
{
    return m_lmViewController ? m_lmViewController->GetNumberOfScopeRows() : -1;
}

std::optional<std::string> MainAppWindowController::GetSelectedScanTypeTitle() const
{
    return m_lmViewController ? m_lmViewController->GetSelectedScopeTitle() : std::nullopt;
}

bool MainAppWindowController::CanStartScan() const
{
    // A scan still ending leaves the host idle before it has finished: the
    // window waits for the host's word that it has ended.
    return AppGetState() == kHostIdle && !m_scanInProgress && !m_scanStarting;
}

// The controls do not follow the scan's state by themselves: code that changes m_scanStarting or
// m_scanInProgress calls this afterwards. The null checks let it run before the menu or the
// actions exist.
void MainAppWindowController::UpdateScanControls()
{
    const bool idle = CanStartScan();
    if (m_lmViewController)
        m_lmViewController->GetCheckButton().set_sensitive(idle);
    if (m_actions)
        for (const char* const name :
             {"check-entire-site", "check-folder", "check-page", "check-page-and-links"})
            if (auto action = std::dynamic_pointer_cast<Gio::SimpleAction>(m_actions->lookup_action(name)))
                action->set_enabled(idle);
}

bool MainAppWindowController::IsActionEnabled(const char* name) const
{
    return m_actions && m_actions->has_action(name) && m_actions->get_action_enabled(name);
}

std::optional<std::string> MainAppWindowController::ExtractURLFromAddressBarContents() const
{
    return URLMethods::ExtractURLFromString(m_addressTextField->get_text().raw());
}

void MainAppWindowController::SetAdditionalURLsFromArray(const std::vector<std::string>& entries)
{
    g_thePrefs.m_additionalURLs.m_value =
        StringConversionMethods::ConvertStringToOsString(JoinAdditionalURLs(entries));
}

// A start has two halves. This one settles the address and the extra addresses; the save prompt's
// callback checks again and hands them to the host. Between the two, m_urlToScan holds the
// address, while the scope and the extras travel inside the callback as copies.
void MainAppWindowController::StartCheckWithScanType(const std::optional<std::string>& title,
                                                     const std::vector<std::string>* additionalURLs)
{
    if (!title || !CanStartScan())
        return;
    m_urlToScan = ExtractURLFromAddressBarContents();
    m_webView->grab_focus();
    // The caller's list may be gone by the time the prompt is answered, so it is copied here.
    std::optional<std::vector<std::string>> extras;
    if (additionalURLs)
        extras = *additionalURLs;

    // A local folder: its first file is the start, the others join the extra addresses.
    if (m_urlToScan && m_urlToScan->starts_with("file:"))
    {
        std::string folder;
        try
        {
            // A malformed file address throws and leaves the folder empty; the test below then
            // fails and the address goes on unchanged, as it does for a single file.
            folder = Glib::filename_from_uri(*m_urlToScan);
        }
        catch (const Glib::Error&)
        {
        }
        if (!folder.empty() && URLMethods::CheckIfURLIsDirectory(folder))
        {
            // Cleared before planning, so that a folder that yields no plan ends in the "no
            // address" branch below instead of being scanned itself.
            m_urlToScan.reset();
            if (const std::optional<LocalFolderScan> plan = PlanLocalFolderScan(
                    folder,
                    StringConversionMethods::ConvertOsStringToString(g_thePrefs.m_additionalURLs.m_value)))
            {
                m_urlToScan = plan->startUrl;
                SetAdditionalURLsFromArray(plan->remembered);
                // The plan's list replaces the one the caller passed; it was built from the
                // remembered addresses in the preferences.
                extras = plan->extraUrls;
            }
        }
    }

    if (!m_urlToScan)
    {
        // No address: the hint points at the field, which takes the focus
        // without selecting what it holds.
        AddressBarTextField& field = m_abViewController->GetAddressTextField();
        field.SetShouldSelectTextWhenResponding(false);
        m_abViewController->ShowAddressBarSpeechBubbleWindow();
        field.BecomeFirstResponder();
        return;
    }

    // Set before the prompt opens, so that a second start is refused while the first waits for an
    // answer.
    m_scanStarting = true;
    UpdateScanControls();
    SaveUnsavedChangesWithPromptMessage(
        "", true,
        [this, scope = *title, extras = std::move(extras)](SaveChoice choice)
        {
            // This has to be cleared before CanStartScan is asked, since that refuses while the
            // flag is set and the scan would never begin.
            m_scanStarting = false;
            // The address and the host's state are tested again because both may have changed
            // while the prompt was open. On this way out the controls are refreshed, as they were
            // disabled for the prompt.
            if (choice == SaveChoice::Cancel || !m_urlToScan || !CanStartScan())
            {
                UpdateScanControls();
                return;
            }
            // The window forgets the documents it showed.
            m_documents->ChangeTempDocumentAndSavedDocument(std::nullopt, std::nullopt);

            const std::string start = *m_urlToScan;
            ShowScanProgressWindow(BuildScanTypeText(scope), start);
            // Marked before the host is called: if the end were reported from inside AppStartScan,
            // ScanEnded would clear the flag and nothing here would set it again.
            m_scanInProgress = true;
            AppStartScan(start, scope, extras ? &*extras : nullptr);
            UpdateScanControls();
            // The start page shows while the scan runs.
            const char* const current = webkit_web_view_get_uri(m_webView->GetWebKitView());
            // The current address is null when nothing has been loaded. The comparison is exact,
            // so a trailing slash on one side is enough to load the page again.
            if (!current || start != current)
                LoadURL(start);
        });
}

// In states other than mapping and paused, such as busy or cancel requested, the call does
// nothing.
void MainAppWindowController::PauseOrResumeOngoingScan()
{
    const int32_t state = AppGetState();
    if (state == kHostMapping)
        AppPauseScan();
    else if (state == kHostPaused)
        AppResumeScan();
}

// This just passes the request on. The sheet stays and new scans stay blocked until ScanEnded is
// called.
void MainAppWindowController::CancelOngoingScan()
{
    AppCancelScan();
}

bool MainAppWindowController::CrawlerHostStateIsMappingOrBusy() const
{
    const int32_t state = AppGetState();
    return state == kHostMapping || state == kHostBusy;
}

bool MainAppWindowController::CrawlerHostStateIsPaused() const
{
    return AppGetState() == kHostPaused;
}

int64_t MainAppWindowController::CountRecentURLs()
{
    return static_cast<int64_t>(g_thePrefs.m_recentScans.m_value.size());
}

std::optional<std::string> MainAppWindowController::GetReportURL()
{
    const CSiteMap* const map = CSiteMap::GetCurrentMap();
    if (!map)
        return std::nullopt;
    return FileURLFromPath(StringConversionMethods::ConvertOsStringToString(map->GetHtmlPath()));
}

// While the host is mapping or paused the address is dropped, not kept for later, so the page on
// show stays.
void MainAppWindowController::ShowReportWithLocation(const std::string& address)
{
    const int32_t state = AppGetState();
    if (state == kHostIdle || state == kHostBusy || state == kHostCancelRequested)
        LoadURL(address);
}

// The flag is cleared before the controls are refreshed, or they would stay disabled. They also
// need the host to be idle by now, since CanStartScan asks for both.
void MainAppWindowController::ScanEnded()
{
    m_scanInProgress = false;
    HideScanProgressWindow();
    UpdateScanControls();
}

void MainAppWindowController::ShowScanProgressWindow(const std::string& scanType,
                                                     const std::string& startPage)
{
    if (ScanProgressWindowIsVisible())
        return;
    // A close still pending from an earlier sheet would otherwise dismiss the new one.
    m_sheetClose.disconnect();
    m_scanWindowController = std::make_unique<ScanProgressWindowController>();
    m_scanWindowController->SetScanType(scanType);
    m_scanWindowController->SetStartPage(startPage);
    m_scanWindowController->SetupSheetAttachedToWindow(*m_contentOverlay, m_contentOverlay,
                                                       ScanProgressWindowController::kContentWidth,
                                                       ScanProgressWindowController::kContentHeight);
    OpenSheetWithController(*m_scanWindowController);
    m_scanWindowController->SetupWindowContentView(*this);
}

void MainAppWindowController::HideScanProgressWindow()
{
    // The pending timer marks a close already under way, so a second call within the 200
    // milliseconds neither notifies again nor restarts the delay.
    if (!ScanProgressWindowIsVisible() || m_sheetClose.connected())
        return;
    ShowNotificationWithStatus(1, m_urlToScan.value_or(""));
    m_scanWindowController->SetWindowBackgroundToTransparent();
    // Returning false makes the timer run once, after which the connection no longer counts as
    // connected. The callback uses this window, which therefore has to outlive the delay or
    // disconnect the timer.
    m_sheetClose = Glib::signal_timeout().connect(
        [this]
        {
            CloseOpenSheet();
            return false;
        },
        kSheetCloseDelayMilliseconds);
}

// The controller is kept after its sheet closes and replaced when the next one opens, so the
// pointer alone does not tell whether a sheet shows.
bool MainAppWindowController::ScanProgressWindowIsVisible() const
{
    return m_scanWindowController && m_scanWindowController->IsPresented();
}

// Like the two methods after it, this drops a report that arrives when no sheet shows, so the host
// may report early or late.
void MainAppWindowController::UpdateProgressIndicator(double percent)
{
    if (ScanProgressWindowIsVisible())
        m_scanWindowController->UpdatePercentCompleted(percent);
}

void MainAppWindowController::UpdateScanProgressStatus(const std::string& text)
{
    if (ScanProgressWindowIsVisible())
        m_scanWindowController->UpdateScanStatusLabel(text);
}

void MainAppWindowController::UpdateCounts(const std::string& scanned, const std::string& found,
                                           const std::string& secondsLeft)
{
    if (ScanProgressWindowIsVisible())
        m_scanWindowController->UpdatePagesScanned(scanned, found, secondsLeft);
}

void MainAppWindowController::ChooseRules()
{
    GetApplicationWindowManager().OpenScanOptionsWindow();
}

void MainAppWindowController::ShowSpeechBubbleWindowWithText(Gtk::Widget& anchor, const std::string& text,
                                                             double x, double y, unsigned arrowPosition,
                                                             float distance)
{
    // One bubble shows at a time and none over the progress sheet; a request made meanwhile is
    // dropped, not queued.
    if (ScanProgressWindowIsVisible() || m_attachedSpeechBubbleWindow)
        return;
    auto* const view = Gtk::make_managed<SpeechBubbleWindowView>(text);
    SetWidgetTextColour(view->GetSpeechBubbleTextView(), UserInterfaceColours::GetGreyTextColour());
    m_attachedSpeechBubbleWindow = LeftMenuAttachedWindow::Create(
        view, anchor, x, y, arrowPosition, distance, UserInterfaceColours::GetLeftMenuAttachedWindowColour());
    if (!m_attachedSpeechBubbleWindow)
        return;
    m_attachedSpeechBubbleWindow->set_name("speechBubble");
    // The anchor is recorded only once a bubble exists. It is kept to be compared with, so that a
    // widget can hide its own bubble and not one that belongs to another.
    m_speechBubbleAnchor = &anchor;
    m_attachedSpeechBubbleWindow->popup();
}

void MainAppWindowController::HideSpeechBubbleWindowForAnchor(const Gtk::Widget& anchor)
{
    if (m_speechBubbleAnchor == &anchor)
        HideSpeechBubbleWindow();
}

void MainAppWindowController::HideSpeechBubbleWindow()
{
    if (!m_attachedSpeechBubbleWindow)
        return;
    m_attachedSpeechBubbleWindow->popdown();
    m_attachedSpeechBubbleWindow.reset();
    // Forgotten together with the bubble, so that a later widget at the same address is not taken
    // for the anchor.
    m_speechBubbleAnchor = nullptr;
}
