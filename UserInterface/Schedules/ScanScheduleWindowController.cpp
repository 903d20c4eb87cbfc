/*
 * Runs the window that lists scheduled scans and lets the user add, change, remove and save them.
 * The constructor fills a working copy from the store; edits touch only that copy, and Save writes
 * it back. Before the setup window opens, the index of the scan being edited, or -1 for a new one,
 * is noted, and the setup window's callback uses it to replace, erase or insert an entry and
 * rebuild the rows. A new scan first needs a saved report, from the main window or a file chooser.
 */
#include "Schedules/ScanScheduleWindowController.h"

#include "Controls/VerticallyCenteredTextFieldCell.h"
#include "Documents/DocumentRules.h"
#include "Look/UserInterfaceColours.h"
#include "Look/UserInterfaceFonts.h"
#include "Look/WidgetStyle.h"
#include "Maps/SiteMap.h"
#include "Windows/MainAppWindowController.h"
#include "Windows/WindowManager.h"

#include <glibmm/main.h>
#include <glibmm/miscutils.h>
#include <gtkmm/filechoosernative.h>
#include <gtkmm/messagedialog.h>

#include <cmath>

namespace
{
// The columns' shares of the table's 619 points: report, frequency, days, start time.
constexpr double kTableWidth = 619;
// The shares add up to 1, so a change to one column has to be balanced in another.
constexpr std::array<double, 4> kColumnShares = {0.46, 0.15, 0.275, 0.115};
constexpr std::array<const char*, 4> kColumnTitles = {"Report", "Frequency", "Days", "Time"};

int ColumnWidth(int column)
{
    // Rounding gives 285, 93, 170 and 71, which still add up to 619.
    return static_cast<int>(std::lround(kTableWidth * kColumnShares[column]));
}

// A header's or cell's text: the column's width, centred, shortened in the middle.
Gtk::Label& FitToColumn(Gtk::Label& label, int column)
{
    label.set_size_request(ColumnWidth(column), -1);
    label.set_justify(Gtk::Justification::CENTER);
    label.set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    // With shortening on, this keeps a long text from raising the label's natural width, so that
    // the size request sets the column and headers line up with cells.
    label.set_max_width_chars(1);
    label.set_hexpand(false);
    return label;
}

// The label is managed: the container it is appended to takes ownership, so the caller has to
// append it.
Gtk::Label& CellLabel(int column, const std::string& text)
{
    return FitToColumn(*Gtk::make_managed<Gtk::Label>(text), column);
}

// A table cell: its text in the middle of the row, the report column's 4 points lower.
VerticallyCenteredTextFieldCell& TableCell(int column, const std::string& text)
{
    auto* const cell = Gtk::make_managed<VerticallyCenteredTextFieldCell>(text, column == 0 ? 4 : 0);
    FitToColumn(*cell, column);
    return *cell;
}
} // namespace

ScanScheduleWindowController::ScanScheduleWindowController(WindowManager& manager, LaunchAgentStore store,
                                                           std::unique_ptr<ScheduleClock> clock)
    : CustomWindowController(manager, "ScanScheduleWindow"), m_store(std::move(store)),
      m_clock(std::move(clock))
{
    // The setup window answers through the first callback, with a scan to store or with nothing.
    // The clock is dereferenced here, so the one passed in must not be null.
    m_setupWindowController = std::make_unique<SetupScheduledScanWindowController>(
        *m_clock,
        [this](std::optional<ScheduledScan> scan)
        { DeleteScheduledScanBeingEditedAndAddScheduledScan(std::move(scan)); },
        [] {});
    // Read before the window loads, so that the first ReloadTable already has its rows.
    m_scheduledScansTableContents = m_store.GetListOfScheduledScans();
}

// Defined here rather than in the class, since a unique_ptr member needs its complete type where
// it is destroyed.
ScanScheduleWindowController::~ScanScheduleWindowController() = default;

// Builds the widgets from top to bottom: title, header row, table, empty notice, buttons.
// ReloadTable comes last because it fills the table and shows or hides the header and the notice,
// which must exist by then.
void ScanScheduleWindowController::WindowDidLoad()
{
    auto* const column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 10);
    column->set_margin(20);
    m_window->set_child(*column);
    column->append(MakeTitleLabel());
    GetTitleLabel()->set_text("Scan Schedule");

    m_headerRow = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
    m_headerRow->set_size_request(-1, 29);
    for (int i = 0; i < 4; ++i)
    {
        Gtk::Label& label = CellLabel(i, kColumnTitles[i]);
        // Remembered so that DefineColours can restyle the headers when the look changes.
        m_headerLabels.push_back(&label);
        m_headerRow->append(label);
    }
    column->append(*m_headerRow);

    m_scheduledScansTableView = Gtk::make_managed<Gtk::ListBox>();
    m_scheduledScansTableView->set_name("scheduledScansTableView");
    m_scheduledScansTableView->set_selection_mode(Gtk::SelectionMode::NONE);
    m_scheduledScansTableView->set_activate_on_single_click(true);
    // Rows are activated, not selected, so a click opens the editor and leaves no highlight. A
    // missing row becomes -1, which ModifyScheduledScanDisplayedInRow ignores.
    m_scheduledScansTableView->signal_row_activated().connect(
        [this](Gtk::ListBoxRow* row) { ModifyScheduledScanDisplayedInRow(row ? row->get_index() : -1); });
    m_scheduledScansScrollView = Gtk::make_managed<Gtk::ScrolledWindow>();
    m_scheduledScansScrollView->set_name("scheduledScansScrollView");
    m_scheduledScansScrollView->set_child(*m_scheduledScansTableView);
    m_scheduledScansScrollView->set_vexpand(true);
    // Without horizontal scrolling the view asks for the full width of the columns; only long
    // lists scroll.
    m_scheduledScansScrollView->set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    column->append(*m_scheduledScansScrollView);

    m_emptyScheduleTextField = Gtk::make_managed<Gtk::Label>(
        "No scans are scheduled. Click + to schedule a scan of a saved report.");
    m_emptyScheduleTextField->set_name("emptyScheduleTextField");
    m_emptyScheduleTextField->set_vexpand(true);
    column->append(*m_emptyScheduleTextField);

    auto* const buttons = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    m_addScheduledScanButton = Gtk::make_managed<Gtk::Button>("+");
    m_addScheduledScanButton->set_name("addScheduledScanButton");
    SetAccessibleLabel(*m_addScheduledScanButton, "Schedule a scan");
    m_addScheduledScanButton->set_hexpand(true);
    m_addScheduledScanButton->set_halign(Gtk::Align::START);
    m_addScheduledScanButton->signal_clicked().connect([this] { SetupANewScheduledScan(); });
    m_cancelButton = Gtk::make_managed<Gtk::Button>("Cancel");
    m_cancelButton->set_name("cancelScanScheduleButton");
    m_cancelButton->signal_clicked().connect([this]
                                             { GetApplicationWindowManager().CloseScanScheduleWindow(); });
    m_saveButton = Gtk::make_managed<Gtk::Button>("Save");
    m_saveButton->set_name("saveScanScheduleButton");
    m_saveButton->signal_clicked().connect([this] { SaveScheduleAndCloseScanScheduleWindow(); });
    for (Gtk::Button* const button : {m_addScheduledScanButton, m_cancelButton, m_saveButton})
    {
        button->set_size_request(80, 32);
        buttons->append(*button);
    }
    column->append(*buttons);
    // Enter then adds a scan, unless the focused widget handles the key itself.
    m_window->set_default_widget(*m_addScheduledScanButton);
    m_addScheduledScanButton->grab_focus();

    WindowManager& manager = GetApplicationWindowManager();
    // The handler captures the manager and not this, because the controller may be gone by the
    // time the idle callback runs.
    m_window->signal_close_request().connect(
        [&manager]
        {
            // Closing waits for the main loop so that the window is not taken down while its own
            // signal is still being handled. Returning true stops GTK's default closing.
            Glib::signal_idle().connect_once([&manager] { manager.CloseScanScheduleWindow(); });
            return true;
        },
        false);
    ReloadTable();
}

void ScanScheduleWindowController::DefineColours()
{
    CustomWindowController::DefineColours();
    for (Gtk::Label* const label : m_headerLabels)
        SetLabelFontAndColour(*label, UserInterfaceFonts::GetSmallerSizeThirteenBoldLabelFont(),
                              UserInterfaceColours::GetBlueTextColour());
    // This check and the next let the method run before WindowDidLoad has made the widgets.
    if (m_emptyScheduleTextField)
        SetLabelFontAndColour(*m_emptyScheduleTextField, UserInterfaceFonts::GetSizeThirteenLabelFont(),
                              UserInterfaceColours::GetBlackLineColour());
    // Cells receive their colours when they are built, so a change of look needs new rows.
    if (m_scheduledScansTableView)
        ReloadTable();
}

void ScanScheduleWindowController::ReloadTable()
{
    // The first child is fetched anew each time because removal changes the list; the managed row
    // is destroyed once the list lets go of it.
    while (Gtk::Widget* const row = m_scheduledScansTableView->get_first_child())
        m_scheduledScansTableView->remove(*row);
    const Gdk::RGBA text = UserInterfaceColours::IsDarkMode() ? UserInterfaceColours::GetDarkGreyTextColour()
                                                              : UserInterfaceColours::GetBlackLineColour();
    int index = 0;
    // Rows are added in the order of the contents, so a row's index is also its index in the
    // vector. ModifyScheduledScanDisplayedInRow relies on this.
    for (ScheduledScan& scan : m_scheduledScansTableContents)
    {
        auto* const row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
        row->set_size_request(-1, 50);
        // The report: the site's title over its address (or the report's place).
        std::string title = scan.GetShortStringForScheduledScanSiteTitle();
        // A site without a title is shown by the file name of its report.
        if (title.empty())
            title = Glib::path_get_basename(scan.GetFullStringForScheduledScanReportLocation());
        const std::string address = scan.GetShortStringForScheduledScanSiteURL().empty()
                                        ? scan.GetShortStringForScheduledScanReportLocation()
                                        : scan.GetShortStringForScheduledScanSiteURL();
        VerticallyCenteredTextFieldCell& report = TableCell(0, title + "\n" + address);
        Pango::AttrList attributes;
        // Pango counts attribute ranges in bytes, as size() does, so titles with accented letters
        // are covered in full.
        AddTextAttributes(attributes, 0, title.size(), UserInterfaceFonts::GetSizeThirteenBoldLabelFont(),
                          UserInterfaceColours::GetLightestBlackTextColour());
        // The plus one steps over the line break. With the title "News" and an address of 11
        // bytes, the title covers 0 to 4 and the address 5 to 16.
        AddTextAttributes(attributes, title.size() + 1, title.size() + 1 + address.size(),
                          UserInterfaceFonts::GetSizeTenLabelFont(),
                          UserInterfaceColours::GetDarkGreyTextColour());
        report.set_attributes(attributes);
        report.set_name("scheduledScanReportCell" + std::to_string(index));
        row->append(report);
        const std::string texts[] = {scan.GetStringForScheduledScanFrequency(),
                                     scan.GetStringForScheduledScanDays(),
                                     scan.GetStringForScheduledScanStartTime()};
        // Column 0 is the report cell above, so columns 1 to 3 take texts 0 to 2.
        for (int column = 1; column < 4; ++column)
        {
            Gtk::Label& label = TableCell(column, texts[column - 1]);
            SetLabelFontAndColour(label, UserInterfaceFonts::GetSizeThirteenLabelFont(), text);
            row->append(label);
        }
        m_scheduledScansTableView->append(*row);
        // The list box wraps the appended box in a row widget of its own. The last child is that
        // wrapper, which is what the user activates, so the name and accessible label go there.
        Gtk::Widget* const listRow = m_scheduledScansTableView->get_last_child();
        listRow->set_name("scheduledScanRow" + std::to_string(index));
        SetAccessibleLabel(*listRow,
                           "Scheduled scan of " + scan.GetFullStringForScheduledScanReportLocation());
        ++index;
    }
    ShowScheduledScansTableOrEmptyScheduleTextField();
}

void ScanScheduleWindowController::ShowScheduledScansTableOrEmptyScheduleTextField()
{
    // Table and header show together, and the notice in the opposite case, so the window is never
    // left blank.
    const bool any = !m_scheduledScansTableContents.empty();
    m_scheduledScansScrollView->set_visible(any);
    m_headerRow->set_visible(any);
    m_emptyScheduleTextField->set_visible(!any);
}

void ScanScheduleWindowController::ModifyScheduledScanDisplayedInRow(int row)
{
    // Covers -1 as well as an index past the end. While the setup window is open a second edit is
    // refused, since it would overwrite the index that the first one's result depends on.
    if (row < 0 || row >= static_cast<int>(m_scheduledScansTableContents.size()) ||
        m_setupWindowController->IsOpen())
        return;
    m_scheduledScanBeingEdited = row;
    m_setupWindowController->ShowSetupScheduledScanWindowContentForScheduledScan(
        *m_window, m_scheduledScansTableContents[static_cast<size_t>(row)]);
}

void ScanScheduleWindowController::OpenScheduledScanWindow(const std::string& reportPath,
                                                           const std::string& siteURL)
{
    if (m_setupWindowController->IsOpen())
        return;
    // Marks a new scan, so that the result is inserted and does not replace an entry.
    m_scheduledScanBeingEdited = -1;
    m_setupWindowController->ShowSetupScheduledScanWindowContentForScheduledScan(*m_window, std::nullopt,
                                                                                 reportPath, siteURL);
}

void ScanScheduleWindowController::SetupANewScheduledScan()
{
    MainAppWindowController* const main = GetApplicationWindowManager().GetMainApplicationWindowController();
    // The current report is the one to schedule, once it is saved.
    if (main && CSiteMap::GetCurrentMap())
    {
        main->SaveUnsavedChangesWithPromptMessage(
            "You need to save this report in order to schedule a scan for it.", false,
            [this, main](MainAppWindowController::SaveChoice choice)
            {
                if (choice == MainAppWindowController::SaveChoice::Cancel)
                    return;
                const std::optional<QvDocument> saved = main->GetDocuments().GetSavedDocument();
                // Even without Cancel there may be no saved document, or one without a path; the
                // user then picks a report file.
                if (saved && !saved->path.empty())
                    OpenScheduledScanWindow(saved->path, DocumentRules::GetHomePageAddress());
                else
                    ChooseReportToSchedule();
            });
        // The work goes on in the callback above. Without this return the file chooser would open
        // as well.
        return;
    }
    // With no main window or no current map there is nothing to save first.
    ChooseReportToSchedule();
}

void ScanScheduleWindowController::ChooseReportToSchedule()
{
    // A saved report chosen by the user, opened in the main window too.
    auto chooser = Gtk::FileChooserNative::create("Open Report", *m_window, Gtk::FileChooser::Action::OPEN,
                                                  "Open", "Cancel");
    chooser->set_modal(true);
    auto filter = Gtk::FileFilter::create();
    filter->set_name("Reports");
    filter->add_pattern("*.site");
    filter->add_pattern("*.sited");
    chooser->add_filter(filter);
    MainAppWindowController* const main = GetApplicationWindowManager().GetMainApplicationWindowController();
    if (main && !main->GetDocuments().GetOpenSavePanelInitialDirectory().empty())
        chooser->set_current_folder(
            Gio::File::create_for_path(main->GetDocuments().GetOpenSavePanelInitialDirectory()));
    // The captured pointer keeps the dialog alive after this method returns, until the user has
    // answered.
    chooser->signal_response().connect(
        [this, chooser](int response)
        {
            chooser->hide();
            // Asked for again, not captured, because the main window may have gone while the
            // dialog was open.
            MainAppWindowController* const main =
                GetApplicationWindowManager().GetMainApplicationWindowController();
            // Done before the response is looked at, so the folder is remembered after Cancel too.
            if (const Glib::RefPtr<Gio::File> folder = chooser->get_current_folder(); main && folder)
                main->GetDocuments().SetOpenSavePanelInitialDirectory(folder->get_path());
            if (response != Gtk::ResponseType::ACCEPT)
                return;
            const Glib::RefPtr<Gio::File> file = chooser->get_file();
            // A file with no local path, such as one on some remote locations, gives an empty path
            // and is ignored.
            if (!file || file->get_path().empty())
                return;
            if (main)
                main->OpenFileWithLocation(file->get_path());
            // No address is passed for a file chosen here, unlike the home page address that
            // SetupANewScheduledScan hands over.
            OpenScheduledScanWindow(file->get_path(), "");
        });
    chooser->show();
}

// Applies the setup window's result to the working copy. With index -1 a scan is inserted and an
// empty result changes nothing; with a valid index a scan replaces that entry and an empty result
// erases it. For example, index 1 of three entries with an empty result leaves the former entries
// 0 and 2.
void ScanScheduleWindowController::DeleteScheduledScanBeingEditedAndAddScheduledScan(
    std::optional<ScheduledScan> scan)
{
    const int count = static_cast<int>(m_scheduledScansTableContents.size());
    if (m_scheduledScanBeingEdited < 0)
    {
        // New scans go to the front and so appear in the first row.
        if (scan)
            m_scheduledScansTableContents.insert(m_scheduledScansTableContents.begin(), std::move(*scan));
    }
    else if (m_scheduledScanBeingEdited < count)
    {
        const auto at = m_scheduledScansTableContents.begin() + m_scheduledScanBeingEdited;
        if (scan)
            *at = std::move(*scan);
        else
            m_scheduledScansTableContents.erase(at);
    }
    // Entries may have moved, so the old index must not be used for a later result.
    m_scheduledScanBeingEdited = -1;
    ReloadTable();
}

void ScanScheduleWindowController::SaveScheduleAndCloseScanScheduleWindow()
{
    // The whole list is handed over, not just the changes, so an empty table is passed on as an
    // empty list.
    const LaunchAgentStore::SaveResult result = m_store.SaveScheduledScans(m_scheduledScansTableContents);
    if (!result.saved || !result.loaded)
    {
        // Saved but not started: the window stays, so that the user sees why; Cancel closes it.
        ShowError(result.saved ? "The scan schedule was saved but could not be started."
                               : "The scan schedule could not be saved.",
                  result.error);
        return;
    }
    // Kept last, since nothing of this object should be used once the manager has closed its
    // window.
    GetApplicationWindowManager().CloseScanScheduleWindow();
}

void ScanScheduleWindowController::ShowError(const std::string& heading, const std::string& message)
{
    // Held in a member because the dialog has to outlive this call; a later error replaces it. The
    // first false has the heading shown as plain text, not markup.
    m_errorDialog = std::make_unique<Gtk::MessageDialog>(*m_window, heading, false, Gtk::MessageType::WARNING,
                                                         Gtk::ButtonsType::OK, true);
    m_errorDialog->set_name("scanScheduleSaveError");
    m_errorDialog->set_secondary_text(message);
    // Hidden and not destroyed: resetting the pointer here would delete the dialog while it is
    // still sending this signal.
    m_errorDialog->signal_response().connect([this](int) { m_errorDialog->hide(); });
    m_errorDialog->show();
}
