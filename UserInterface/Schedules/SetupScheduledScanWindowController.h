#pragma once
// The editor of one scheduled scan: a small modal window over the schedule
// window with the report to update, the frequency (Once with a month
// calendar, Weekly, Monthly), the start time with plus and minus buttons,
// and Delete, Cancel and Save. Its state and rules are the editor model's;
// every change runs one refresh that sets the controls' texts, visibility
// and enabled states from the model. One editor serves every opening while
// its schedule window is open.
#include "Schedules/ScheduledScanEditorModel.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/fixed.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/window.h>

#include <array>
#include <functional>
#include <memory>

class CustomButtonCell;
class ScanFrequencyTabAreaDelimiterView;

class SetupScheduledScanWindowController
{
public:
    // What the editor hands back when it closes: Save gives the new
    // schedule, Delete gives nothing, Cancel is not reported.
    using ResultHandler = std::function<void(std::optional<ScheduledScan>)>;

    SetupScheduledScanWindowController(const ScheduleClock& clock, ResultHandler onResult,
                                       std::function<void()> onClosed);
    ~SetupScheduledScanWindowController();

    SetupScheduledScanWindowController(const SetupScheduledScanWindowController&) = delete;
    SetupScheduledScanWindowController& operator=(const SetupScheduledScanWindowController&) = delete;

    // Opens modally over the parent for a schedule, or for a new one with
    // the report it is to rescan.
    void ShowSetupScheduledScanWindowContentForScheduledScan(Gtk::Window& parent,
                                                             const std::optional<ScheduledScan>& scan,
                                                             const std::string& reportPath = {},
                                                             const std::string& siteURL = {});
    void CloseSetupScheduledScanWindow();
    bool IsOpen() const;

    Gtk::Window& GetWindow() { return m_window; }
    const ScheduledScanEditorModel& GetModel() const { return m_model; }

private:
    void BuildContent();
    Gtk::Box& BuildOnceTab();
    Gtk::Box& BuildWeeklyTab();
    Gtk::Box& BuildMonthlyTab();
    Gtk::Label& SectionTitle(Gtk::Box& column, const char* text);
    void DefineColours();
    // Sets every control from the model.
    void Refresh();
    // A user's change of the model, then the refresh.
    void Change(const std::function<void()>& change);

    void CloseSetupScheduledScanWindowAndSaveScheduledScan();
    void CloseSetupScheduledScanWindowAndDeleteScheduledScan();

    ScheduledScanEditorModel m_model;
    ResultHandler m_onResult;
    std::function<void()> m_onClosed;
    Gtk::Window m_window;
    bool m_refreshing = false;
    sigc::connection m_appearanceChanged;

    std::vector<Gtk::Label*> m_titleLabels;
    // The drawn controls, given their colours again when the look changes.
    std::vector<CustomButtonCell*> m_drawnCells;
    std::vector<ScanFrequencyTabAreaDelimiterView*> m_tabAreaDelimiters;
    // Titles whose colour follows their button's state and the look.
    std::vector<std::function<void()>> m_recolourTitles;
    std::vector<Gtk::Label*> m_descriptionLabels;
    Gtk::Label* m_reportToUpdateFilePathLabel = nullptr;
    std::array<Gtk::ToggleButton*, 3> m_tabButtons{};
    Gtk::Stack* m_tabStack = nullptr;
    Gtk::Label* m_monthAndYearLabel = nullptr;
    Gtk::Button* m_previousMonthButton = nullptr;
    Gtk::Button* m_nextMonthButton = nullptr;
    Gtk::Fixed* m_onceGrid = nullptr;
    std::array<Gtk::Label*, 7> m_onceDayLabels{};
    std::array<Gtk::ToggleButton*, 31> m_onceDayButtons{};
    std::array<Gtk::ToggleButton*, 7> m_weeklyDayButtons{};
    std::array<Gtk::ToggleButton*, 28> m_monthlyDayButtons{};
    Gtk::Label* m_hoursLabel = nullptr;
    Gtk::Label* m_minutesLabel = nullptr;
    Gtk::Label* m_colonLabel = nullptr;
    Gtk::Button* m_hoursPlusButton = nullptr;
    Gtk::Button* m_hoursMinusButton = nullptr;
    Gtk::Button* m_minutesPlusButton = nullptr;
    Gtk::Button* m_minutesMinusButton = nullptr;
    Gtk::Button* m_saveButton = nullptr;
    Gtk::Button* m_cancelButton = nullptr;
    Gtk::Button* m_deleteButton = nullptr;
};
