#pragma once
// The scan schedule window: the user's scheduled scans in a table (report,
// frequency, days, start time); clicking a row edits it, the add button
// makes a new one for a chosen report. Changes stay in the window's list
// until Save, which replaces the stored set through the launch-agent store
// and closes the window; Cancel closes it without saving.
#include "Schedules/LaunchAgentStore.h"
#include "Schedules/ScheduleClock.h"
#include "Schedules/SetupScheduledScanWindowController.h"
#include "Windows/CustomWindowController.h"

#include <gtkmm/button.h>
#include <gtkmm/listbox.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <vector>

class ScanScheduleWindowController : public CustomWindowController
{
public:
    ScanScheduleWindowController(WindowManager& manager, LaunchAgentStore store,
                                 std::unique_ptr<ScheduleClock> clock);
    ~ScanScheduleWindowController() override;

    const std::vector<ScheduledScan>& GetScheduledScans() const { return m_scheduledScansTableContents; }
    SetupScheduledScanWindowController& GetSetupWindowController() { return *m_setupWindowController; }

    // Opens the editor for a row; rows that do not exist are ignored.
    void ModifyScheduledScanDisplayedInRow(int row);
    // Opens the editor for a new schedule of the report.
    void OpenScheduledScanWindow(const std::string& reportPath, const std::string& siteURL);
    // The editor's result: replaces the schedule being edited (in place),
    // removes it for nothing, or adds a new schedule as the first row.
    void DeleteScheduledScanBeingEditedAndAddScheduledScan(std::optional<ScheduledScan> scan);
    // Saves the list; the window closes when it was saved.
    void SaveScheduleAndCloseScanScheduleWindow();

protected:
    void WindowDidLoad() override;
    void DefineColours() override;

private:
    void SetupANewScheduledScan();
    // The open panel for a saved report, when no current report is to be scheduled.
    void ChooseReportToSchedule();
    void ShowScheduledScansTableOrEmptyScheduleTextField();
    void ReloadTable();
    void ShowError(const std::string& heading, const std::string& message);

    LaunchAgentStore m_store;
    std::unique_ptr<ScheduleClock> m_clock;
    std::unique_ptr<SetupScheduledScanWindowController> m_setupWindowController;
    std::vector<ScheduledScan> m_scheduledScansTableContents;
    int m_scheduledScanBeingEdited = -1;

    Gtk::ScrolledWindow* m_scheduledScansScrollView = nullptr;
    Gtk::ListBox* m_scheduledScansTableView = nullptr;
    Gtk::Label* m_emptyScheduleTextField = nullptr;
    Gtk::Box* m_headerRow = nullptr;
    Gtk::Button* m_addScheduledScanButton = nullptr;
    Gtk::Button* m_saveButton = nullptr;
    Gtk::Button* m_cancelButton = nullptr;
    std::vector<Gtk::Label*> m_headerLabels;
    std::unique_ptr<Gtk::MessageDialog> m_errorDialog;
};
