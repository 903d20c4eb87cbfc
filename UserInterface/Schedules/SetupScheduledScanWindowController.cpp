/*
 * Builds the editor's widgets once and keeps them a mirror of m_model. An edit goes through
 * Change, which alters the model and then lets Refresh write the model's state back to the
 * widgets; m_refreshing keeps the toggles set by Refresh from counting as edits. Closing only
 * hides the window, so the same widgets serve the next opening, which reloads the model first.
 * Save and Delete close the window and then call m_onResult, with a schedule or with nullopt,
 * while Cancel reports no result. Building also fills lists of cells, labels and title colourers,
 * which DefineColours walks when the appearance changes.
 */
#include "Schedules/SetupScheduledScanWindowController.h"
#include "Schedules/Linux/FileManagerItems.h"

#include "Controls/CustomButton.h"
#include "Controls/CustomButtonCell.h"
#include "Controls/DrawnToggleButton.h"
#include "Look/UserInterfaceColours.h"
#include "Look/UserInterfaceFonts.h"
#include "Look/WidgetStyle.h"
#include "Schedules/ScanFrequencyChangeMonthButtonCell.h"
#include "Schedules/ScanFrequencyDayButtonCell.h"
#include "Schedules/ScanFrequencyTabAreaDelimiterView.h"
#include "Schedules/ScanFrequencyTabButtonCell.h"
#include "Schedules/ScanStartTimePlusMinusButtonCell.h"
#include "Schedules/SetupScheduledScanButtonCell.h"
#include "Schedules/SetupScheduledScanMouseClickTrackerView.h"

#include <gtkmm/gestureclick.h>
#include <gtkmm/overlay.h>
#include <gtkmm/settings.h>

namespace
{
using Tab = ScheduledScanEditorModel::Tab;
using TimeButton = ScheduledScanEditorModel::TimeButton;

// Monday comes first to match the model's weekday numbers, so day 1 is at index 0.
constexpr std::array<const char*, 7> kDayFullNames = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                      "Friday", "Saturday", "Sunday"};
constexpr std::array<const char*, 7> kDayShortNames = {"M", "T", "W", "T", "F", "S", "S"};
// The order must stay that of the Tab enum: Refresh casts the model's tab to an index and the
// toggle handler casts the index back, so 1 has to be Weekly.
constexpr std::array<const char*, 3> kTabNames = {"Once", "Weekly", "Monthly"};
constexpr int kCellSize = 26;
// Steps from one cell's left edge to the next: with cells 26 wide, 34 leaves a gap of 8.
constexpr int kCellPitch = 34;
constexpr int kRowPitch = 30;

// A button drawn by its cell, named for the self-test and assistive tools.
CustomButton& MakeDrawnButton(std::unique_ptr<CustomButtonCell> cell, const char* title, const char* name,
                              const char* accessible = nullptr)
{
    // The button is managed, so the container it is added to keeps it alive; the returned
    // reference is good only as long as that. The cell moves into the button, so a caller that
    // needs the cell later must take its raw pointer beforehand.
    auto* const button = Gtk::make_managed<CustomButton>(title, std::move(cell));
    ClearThemeFrame(*button);
    button->set_name(name);
    if (accessible)
        SetAccessibleLabel(*button, accessible);
    return *button;
}

Gtk::ToggleButton& MakeDayButton(const std::string& title, const std::string& name,
                                 const std::string& accessible, std::vector<CustomButtonCell*>& cells)
{
    auto* const button =
        Gtk::make_managed<DrawnToggleButton>(title, std::make_unique<ScanFrequencyDayButtonCell>());
    // Registers the cell so that DefineColours recolours it with the others. The list does not own
    // it; the button does.
    cells.push_back(&button->GetCell());
    button->set_name(name);
    SetAccessibleLabel(*button, accessible);
    return *button;
}

// A chosen day is filled, its text white; a day that cannot be chosen is light grey.
void ShowDayState(Gtk::ToggleButton& button, bool selected)
{
    // A changed state emits toggled, and the day handlers treat toggled as a click. This must
    // therefore run only while m_refreshing is set, or painting a day would edit the model.
    button.set_active(selected);
    // Selection is tested first, so a chosen day keeps its white text on the fill even when it is
    // insensitive.
    SetWidgetTextColour(button, selected                ? UserInterfaceColours::GetWhiteColour()
                                : button.is_sensitive() ? CustomButtonCell::GetDarkGreyBorderColour()
                                                        : UserInterfaceColours::GetLightGreyLineColour());
}

} // namespace

// The model keeps a reference to the clock, so the clock must outlive this controller.
// BuildContent has to run before DefineColours, which dereferences the labels it creates.
SetupScheduledScanWindowController::SetupScheduledScanWindowController(const ScheduleClock& clock,
                                                                       ResultHandler onResult,
                                                                       std::function<void()> onClosed)
    : m_model(clock), m_onResult(std::move(onResult)), m_onClosed(std::move(onClosed))
{
    m_window.set_name("SetupScheduledScanWindow");
    m_window.set_title("Scheduled Scan");
    m_window.set_modal(true);
    m_window.set_resizable(false);
    m_window.set_hide_on_close(true);
    BuildContent();
    // The final false connects this ahead of the default handler, and returning true ends the
    // emission there. Closing from the title bar thus takes the same path as Cancel and also runs
    // m_onClosed.
    m_window.signal_close_request().connect(
        [this]
        {
            CloseSetupScheduledScanWindow();
            return true;
        },
        false);
    // The default settings can be null when there is no display; the editor then keeps the colours
    // it starts with. The connection is stored because the settings object outlives this
    // controller.
    if (const Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_default())
        m_appearanceChanged = settings->property_gtk_application_prefer_dark_theme().signal_changed().connect(
            [this] { DefineColours(); });
    DefineColours();
}

SetupScheduledScanWindowController::~SetupScheduledScanWindowController()
{
    // The handler captures this, so it must be cut off before the members go, or a later theme
    // change would call into a destroyed controller.
    m_appearanceChanged.disconnect();
    // Hidden directly rather than through CloseSetupScheduledScanWindow, so m_onClosed is not
    // called during destruction.
    m_window.hide();
}

// Appends a heading and records it in m_titleLabels, from which DefineColours gives it font and
// colour. The label is returned so the caller can name it.
Gtk::Label& SetupScheduledScanWindowController::SectionTitle(Gtk::Box& column, const char* text)
{
    auto* const label = Gtk::make_managed<Gtk::Label>(text);
    label->set_margin_top(12);
    m_titleLabels.push_back(label);
    column.append(*label);
    return *label;
}

// Runs once, from the constructor, and appends the sections from top to bottom. Refresh and
// DefineColours use the widget members set here without null checks, so a widget they touch has to
// be created in this method or in the tab builders it calls.
void SetupScheduledScanWindowController::BuildContent()
{
    auto* const column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
    column->set_margin_start(20);
    column->set_margin_end(20);
    column->set_margin_bottom(16);
    m_window.set_child(*column);

    SectionTitle(*column, "Sitemap to Update").set_name("reportToUpdateTitleLabel");
    m_reportToUpdateFilePathLabel = Gtk::make_managed<Gtk::Label>();
    m_reportToUpdateFilePathLabel->set_name("reportToUpdateFilePathLabel");
    // The click area covers the path and 6 points under it: the pointing
    // hand over a report that can be shown, and a click shows it selected in
    // the file manager.
    m_reportToUpdateFilePathLabel->set_margin_bottom(6);
    // The condition is asked on hover for the cursor and again on click, since the file may have
    // gone in between. The second test also guards the dereference of the optional report
    // location.
    auto* const tracker = Gtk::make_managed<SetupScheduledScanMouseClickTrackerView>(
        [this] { return m_model.ReportToUpdateCanBeDisplayedInFileManager(); },
        [this]
        {
            if (m_model.ReportToUpdateCanBeDisplayedInFileManager())
                ShowFileInFileManager(*m_model.GetReportLocation(), {});
        });
    tracker->set_name("reportToUpdateMouseClickTrackerView");
    tracker->set_margin_bottom(2);
    tracker->append(*m_reportToUpdateFilePathLabel);
    column->append(*tracker);

    SectionTitle(*column, "Scan Frequency").set_name("scanFrequencyTitleLabel");
    auto* const tabs = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
    tabs->set_halign(Gtk::Align::CENTER);
    m_tabStack = Gtk::make_managed<Gtk::Stack>();
    m_tabStack->set_size_request(252, 290);
    const std::array<const char*, 3> tabNames = {"onceScanFrequencyTabButton", "weeklyScanFrequencyTabButton",
                                                 "monthlyScanFrequencyTabButton"};
    // The index i stands for the Tab value, the FrequencyTab value of the cell and the place in
    // both name arrays, so all four must keep the same order.
    for (int i = 0; i < 3; ++i)
    {
        auto cell = std::make_unique<ScanFrequencyTabButtonCell>(static_cast<FrequencyTab>(i));
        m_drawnCells.push_back(cell.get());
        m_tabButtons[i] = Gtk::make_managed<DrawnToggleButton>(kTabNames[i], std::move(cell));
        // The chosen tab's title takes the background's colour on its fill.
        const auto colourTitle = [button = m_tabButtons[i]]
        {
            SetWidgetTextColour(*button, button->get_active() ? UserInterfaceColours::GetWhiteColour()
                                                              : CustomButtonCell::GetDarkGreyBorderColour());
        };
        // Kept apart from the model handler below because titles must also change colour while
        // Refresh sets the active tab, when Change returns without doing anything.
        m_tabButtons[i]->signal_toggled().connect(colourTitle);
        m_recolourTitles.push_back(colourTitle);
        m_tabButtons[i]->set_name(tabNames[i]);
        m_tabButtons[i]->set_size_request(i == 1 ? 80 : 70, 25);
        // Grouping with the first button makes the three exclusive: activating one turns the
        // others off.
        if (i > 0)
            m_tabButtons[i]->set_group(*m_tabButtons[0]);
        // Moving from Weekly to Once toggles two buttons, one off and one on. Only the one that
        // became active reports to the model; otherwise the tab being left could be selected
        // again.
        m_tabButtons[i]->signal_toggled().connect(
            [this, i]
            {
                if (m_tabButtons[i]->get_active())
                    Change([this, i] { m_model.SelectTab(static_cast<Tab>(i)); });
            });
        tabs->append(*m_tabButtons[i]);
    }
    // These page names are the keys Refresh passes to set_visible_child, so they must be changed
    // in both places together.
    m_tabStack->add(BuildOnceTab(), "once");
    m_tabStack->add(BuildWeeklyTab(), "weekly");
    m_tabStack->add(BuildMonthlyTab(), "monthly");
    // A thin frame around the tabs' area, broken by the tabs: two pieces
    // beside them from their middle, one around the area below.
    const auto delimiter = [this](TabAreaDelimiter which)
    {
        auto* const view = Gtk::make_managed<ScanFrequencyTabAreaDelimiterView>(which);
        // The main piece lies over the tab stack as an overlay. Without this it would take the
        // clicks meant for the day buttons beneath it.
        view->set_can_target(false);
        m_tabAreaDelimiters.push_back(view);
        return view;
    };
    auto* const tabRow = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
    // A braced list is evaluated from left to right, so TopLeft lands at index 0 of
    // m_tabAreaDelimiters and TopRight at index 1, which the appends below rely on. The main piece
    // must be made after them.
    for (ScanFrequencyTabAreaDelimiterView* const side :
         {delimiter(TabAreaDelimiter::TopLeft), delimiter(TabAreaDelimiter::TopRight)})
    {
        side->set_hexpand(true);
        side->set_valign(Gtk::Align::END);
        // The tabs are 25 high, so a piece of 13 aligned to the bottom begins about halfway down
        // beside them.
        side->set_size_request(-1, 13);
    }
    tabRow->append(*m_tabAreaDelimiters[0]);
    tabRow->append(*tabs);
    tabRow->append(*m_tabAreaDelimiters[1]);
    column->append(*tabRow);
    auto* const tabArea = Gtk::make_managed<Gtk::Overlay>();
    tabArea->set_child(*m_tabStack);
    tabArea->add_overlay(*delimiter(TabAreaDelimiter::Main));
    column->append(*tabArea);

    SectionTitle(*column, "Scan Start Time (24h)").set_name("scanStartTimeTitleLabel");
    auto* const time = Gtk::make_managed<Gtk::Grid>();
    time->set_halign(Gtk::Align::CENTER);
    time->set_column_spacing(4);
    const auto arrow = [this](bool plus, const char* name, const char* accessible)
    {
        auto cell = std::make_unique<ScanStartTimePlusMinusButtonCell>(plus);
        // The raw pointer has to be stored before the move below empties the unique_ptr. It stays
        // valid while the button holds the cell.
        m_drawnCells.push_back(cell.get());
        CustomButton& button = MakeDrawnButton(std::move(cell), "", name, accessible);
        button.set_size_request(34, 20);
        return &button;
    };
    m_hoursPlusButton = arrow(true, "scanStartTimeHoursPlusButton", "Later hour");
    m_hoursMinusButton = arrow(false, "scanStartTimeHoursMinusButton", "Earlier hour");
    m_minutesPlusButton = arrow(true, "scanStartTimeMinutesPlusButton", "Later minutes");
    m_minutesMinusButton = arrow(false, "scanStartTimeMinutesMinusButton", "Earlier minutes");
    m_hoursLabel = Gtk::make_managed<Gtk::Label>();
    m_hoursLabel->set_name("scanStartTimeHoursLabel");
    m_hoursLabel->set_size_request(34, -1);
    m_minutesLabel = Gtk::make_managed<Gtk::Label>();
    m_minutesLabel->set_name("scanStartTimeMinutesLabel");
    m_minutesLabel->set_size_request(34, -1);
    m_colonLabel = Gtk::make_managed<Gtk::Label>(":");
    // Column 0 holds the hours and column 2 the minutes, each with plus above and minus below; the
    // colon sits alone in the middle row.
    time->attach(*m_hoursPlusButton, 0, 0);
    time->attach(*m_hoursLabel, 0, 1);
    time->attach(*m_hoursMinusButton, 0, 2);
    time->attach(*m_colonLabel, 1, 1);
    time->attach(*m_minutesPlusButton, 2, 0);
    time->attach(*m_minutesLabel, 2, 1);
    time->attach(*m_minutesMinusButton, 2, 2);
    m_hoursPlusButton->signal_clicked().connect([this] { Change([this] { m_model.ChangeHours(1); }); });
    m_hoursMinusButton->signal_clicked().connect([this] { Change([this] { m_model.ChangeHours(-1); }); });
    // Minutes move by 5 per click, the same step to which the first schedulable moment is rounded.
    // The handler sets no limits itself: the model takes the step, and Refresh then shows the
    // result.
    m_minutesPlusButton->signal_clicked().connect([this] { Change([this] { m_model.ChangeMinutes(5); }); });
    m_minutesMinusButton->signal_clicked().connect([this] { Change([this] { m_model.ChangeMinutes(-5); }); });
    column->append(*time);

    auto* const buttons = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    buttons->set_margin_top(16);
    const auto bordered = [this](const char* title, const char* name)
    {
        auto cell = std::make_unique<SetupScheduledScanButtonCell>();
        SetupScheduledScanButtonCell* const drawn = cell.get();
        m_drawnCells.push_back(drawn);
        CustomButton& button = MakeDrawnButton(std::move(cell), title, name);
        // The title takes the border colour, white while the button is held.
        const auto colourTitle = [&button, drawn] { button.SetTextColourTo(drawn->GetTitleColour()); };
        auto click = Gtk::GestureClick::create();
        click->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
        // GetTitleColour depends on whether the button is being clicked and enabled. Press,
        // release, a gesture that stops early and a change of sensitivity therefore each recompute
        // it; missing one could leave a white title on an unfilled button.
        click->signal_pressed().connect([colourTitle](int, double, double) { colourTitle(); });
        click->signal_released().connect([colourTitle](int, double, double) { colourTitle(); });
        click->signal_stopped().connect(colourTitle);
        button.add_controller(click);
        button.property_sensitive().signal_changed().connect(colourTitle);
        m_recolourTitles.push_back(colourTitle);
        return &button;
    };
    m_deleteButton = bordered("Delete", "deleteScheduledScanButton");
    m_cancelButton = bordered("Cancel", "cancelSetupScheduledScanButton");
    m_saveButton = bordered("Save", "saveScheduledScanButton");
    for (Gtk::Button* const button : {m_deleteButton, m_cancelButton, m_saveButton})
        button->set_size_request(80, 32);
    buttons->append(*m_deleteButton);
    auto* const gap = Gtk::make_managed<Gtk::Box>();
    // The empty box takes up the spare width, keeping Cancel and Save at the right even when
    // Refresh hides Delete.
    gap->set_hexpand(true);
    buttons->append(*gap);
    buttons->append(*m_cancelButton);
    buttons->append(*m_saveButton);
    m_deleteButton->signal_clicked().connect([this]
                                             { CloseSetupScheduledScanWindowAndDeleteScheduledScan(); });
    m_cancelButton->signal_clicked().connect([this] { CloseSetupScheduledScanWindow(); });
    m_saveButton->signal_clicked().connect([this] { CloseSetupScheduledScanWindowAndSaveScheduledScan(); });
    column->append(*buttons);
}

// Creates the calendar's widgets but gives them no dates: the month title, the days' places and
// their states come from Refresh.
Gtk::Box& SetupScheduledScanWindowController::BuildOnceTab()
{
    auto* const view = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 6);
    view->set_name("onceScanFrequencyView");
    auto* const select = Gtk::make_managed<Gtk::Label>("Select date:");
    m_descriptionLabels.push_back(select);
    view->append(*select);
    auto* const month = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
    month->set_halign(Gtk::Align::CENTER);
    const auto monthArrow = [this](bool next, const char* name, const char* accessible)
    {
        auto cell = std::make_unique<ScanFrequencyChangeMonthButtonCell>(next);
        m_drawnCells.push_back(cell.get());
        CustomButton& button = MakeDrawnButton(std::move(cell), "", name, accessible);
        button.set_size_request(26, 24);
        return &button;
    };
    m_previousMonthButton = monthArrow(false, "previousMonthOnceScanFrequencyButton", "Previous month");
    m_nextMonthButton = monthArrow(true, "nextMonthOnceScanFrequencyButton", "Next month");
    m_monthAndYearLabel = Gtk::make_managed<Gtk::Label>();
    m_monthAndYearLabel->set_name("monthAndYearOnceScanFrequencyLabel");
    m_monthAndYearLabel->set_size_request(120, -1);
    month->append(*m_previousMonthButton);
    month->append(*m_monthAndYearLabel);
    month->append(*m_nextMonthButton);
    m_previousMonthButton->signal_clicked().connect([this] { Change([this] { m_model.ChangeMonth(-1); }); });
    m_nextMonthButton->signal_clicked().connect([this] { Change([this] { m_model.ChangeMonth(1); }); });
    view->append(*month);

    // The month grid: columns 34 apart, the heads above six rows of days.
    m_onceGrid = Gtk::make_managed<Gtk::Fixed>();
    m_onceGrid->set_halign(Gtk::Align::CENTER);
    // This gives 6 * 34 + 26 = 230 by 7 * 30 = 210. Six day rows are needed because a 31-day month
    // starting on Sunday, column 6, puts its last day at position 30 + 6 = 36, and 36 / 7 is row 5
    // counted from 0.
    m_onceGrid->set_size_request(6 * kCellPitch + kCellSize, 7 * kRowPitch);
    for (int column = 0; column < 7; ++column)
    {
        m_onceDayLabels[column] = Gtk::make_managed<Gtk::Label>(kDayShortNames[column]);
        m_onceDayLabels[column]->set_size_request(kCellSize, kCellSize);
        m_onceGrid->put(*m_onceDayLabels[column], column * kCellPitch, 0);
    }
    // All 31 buttons are made once and reused for each month; Refresh hides those past the month's
    // end.
    for (int day = 1; day <= 31; ++day)
    {
        Gtk::ToggleButton& button = MakeDayButton(std::to_string(day), "onceDay" + std::to_string(day),
                                                  "Day " + std::to_string(day), m_drawnCells);
        button.set_size_request(26, 26);
        // The click has already flipped the button when this runs. Refresh then sets the days to
        // what the model decided, so the button never keeps a state the model did not accept.
        button.signal_toggled().connect([this, day] { Change([this, day] { m_model.ClickOnceDay(day); }); });
        m_onceDayButtons[day - 1] = &button;
        // A provisional place: Refresh moves the shown days into their cells before the window is
        // presented.
        m_onceGrid->put(button, 0, 0);
    }
    view->append(*m_onceGrid);
    return *view;
}

// One toggle per weekday, several of which may be on at once, so they are not grouped as the tabs
// are. Buttons sit at day - 1 while the model is given the day itself, 1 to 7.
Gtk::Box& SetupScheduledScanWindowController::BuildWeeklyTab()
{
    auto* const view = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 5);
    view->set_name("weeklyScanFrequencyView");
    auto* const select = Gtk::make_managed<Gtk::Label>("Select day(s):");
    m_descriptionLabels.push_back(select);
    view->append(*select);
    for (int day = 1; day <= 7; ++day)
    {
        Gtk::ToggleButton& button = MakeDayButton(kDayFullNames[day - 1], "weeklyDay" + std::to_string(day),
                                                  kDayFullNames[day - 1], m_drawnCells);
        button.set_size_request(106, 23);
        button.set_halign(Gtk::Align::CENTER);
        button.signal_toggled().connect([this, day] { Change([this, day] { m_model.ToggleWeekday(day); }); });
        m_weeklyDayButtons[day - 1] = &button;
        view->append(button);
    }
    return *view;
}

Gtk::Box& SetupScheduledScanWindowController::BuildMonthlyTab()
{
    auto* const view = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 6);
    view->set_name("monthlyScanFrequencyView");
    auto* const select = Gtk::make_managed<Gtk::Label>("Select day(s):");
    select->set_margin_top(13);
    m_descriptionLabels.push_back(select);
    view->append(*select);
    auto* const grid = Gtk::make_managed<Gtk::Grid>();
    grid->set_halign(Gtk::Align::CENTER);
    grid->set_row_spacing(8);
    grid->set_column_spacing(2);
    // Stops at 28, the size of the model's month-day array and the last day that occurs in each
    // month.
    for (int day = 1; day <= 28; ++day)
    {
        Gtk::ToggleButton& button =
            MakeDayButton(std::to_string(day), "monthlyDay" + std::to_string(day),
                          "Day " + std::to_string(day) + " of the month", m_drawnCells);
        button.set_size_request(32, 32);
        button.signal_toggled().connect([this, day]
                                        { Change([this, day] { m_model.ToggleMonthDay(day); }); });
        m_monthlyDayButtons[day - 1] = &button;
        // Seven to a row by number alone, without regard to weekdays: day 7 goes to column 6 of
        // row 0, day 8 to column 0 of row 1, and day 28 to column 6 of row 3.
        grid->attach(button, (day - 1) % 7, (day - 1) / 7);
    }
    view->append(*grid);
    return *view;
}

// Runs at construction and again on each change of the dark-theme setting. While the window is
// hidden it leaves out Refresh; at construction the model has not been opened and its displayed
// month is still 0, and a later opening refreshes anyway.
void SetupScheduledScanWindowController::DefineColours()
{
    // The cells go first because the title colourers below read the border colour of the Delete,
    // Cancel and Save cells. In the reverse order those titles would keep the previous
    // appearance's colour.
    for (CustomButtonCell* const cell : m_drawnCells)
        cell->DefineColours();
    for (ScanFrequencyTabAreaDelimiterView* const view : m_tabAreaDelimiters)
        view->DefineColours();
    for (const std::function<void()>& colourTitle : m_recolourTitles)
        colourTitle();
    SetWidgetBackground(m_window, UserInterfaceColours::GetWhiteColour());
    for (Gtk::Label* const label : m_titleLabels)
        SetLabelFontAndColour(*label, UserInterfaceFonts::GetSizeElevenExtraBoldLabelFont(),
                              UserInterfaceColours::GetDarkBlueTextColour());
    const Gdk::RGBA description = UserInterfaceColours::IsDarkMode()
                                      ? UserInterfaceColours::GetGreyTextColour()
                                      : UserInterfaceColours::GetLightBlackTextColour();
    for (Gtk::Label* const label : m_descriptionLabels)
        SetLabelFontAndColour(*label, UserInterfaceFonts::GetSmallerSizeThirteenLabelFont(), description);
    SetLabelFontAndColour(*m_reportToUpdateFilePathLabel, UserInterfaceFonts::GetSizeElevenLabelFont(),
                          UserInterfaceColours::IsDarkMode()
                              ? UserInterfaceColours::GetGreyTextColour()
                              : UserInterfaceColours::GetDarkestGreyTextColour());
    SetLabelFontAndColour(*m_monthAndYearLabel,
                          UserInterfaceFonts::GetSmallerSizeThirteenExtraBoldLabelFont(),
                          UserInterfaceColours::GetDarkGreyTextColour());
    for (Gtk::Label* const label : m_onceDayLabels)
        SetLabelFontAndColour(*label, UserInterfaceFonts::GetSizeElevenExtraBoldLabelFont(),
                              UserInterfaceColours::GetLighterBlackTextColour());
    for (Gtk::Label* const label : {m_hoursLabel, m_colonLabel, m_minutesLabel})
        SetLabelFontAndColour(*label, UserInterfaceFonts::GetSizeTwentyLabelFont(),
                              UserInterfaceColours::GetDarkGreyTextColour());
    // The days' colours follow the appearance too.
    if (m_window.get_visible())
        Refresh();
}

void SetupScheduledScanWindowController::Change(const std::function<void()>& change)
{
    // The refresh itself sets the toggles: those changes are no one's.
    if (m_refreshing)
        return;
    // The callback should alter only the model. The full refresh afterwards is what carries the
    // effects to other controls, such as Save or the time buttons after a switch of tab.
    change();
    Refresh();
}

void SetupScheduledScanWindowController::ShowSetupScheduledScanWindowContentForScheduledScan(
    Gtk::Window& parent, const std::optional<ScheduledScan>& scan, const std::string& reportPath,
    const std::string& siteURL)
{
    m_model.OpenForScheduledScan(scan);
    // An existing schedule brings its own report, so reportPath and siteURL are used only for a
    // new one.
    if (!scan)
        m_model.SetReportToUpdate(reportPath, siteURL);
    // Refreshed before presenting, so the window does not appear with the previous opening's
    // state.
    Refresh();
    m_window.set_transient_for(parent);
    m_window.present();
}

bool SetupScheduledScanWindowController::IsOpen() const
{
    return m_window.get_visible();
}

void SetupScheduledScanWindowController::Refresh()
{
    // Must be set before the first set_active and cleared on the way out. An early return added in
    // between would leave it set, and Change would then ignore all later edits.
    m_refreshing = true;
    m_reportToUpdateFilePathLabel->set_text(m_model.GetReportToUpdateFilePathText());
    const int tab = static_cast<int>(m_model.GetSelectedTab());
    // Only the chosen tab needs setting, as the group switches the others off.
    m_tabButtons[tab]->set_active(true);
    m_tabStack->set_visible_child(tab == 0 ? "once" : tab == 1 ? "weekly" : "monthly");

    m_monthAndYearLabel->set_text(m_model.GetDisplayedMonthText());
    // Only the way back can be blocked; the next-month button is left enabled throughout.
    m_previousMonthButton->set_sensitive(m_model.IsPreviousMonthEnabled());
    // The month grid: day d at position d + first column, a week a row under the column heads.
    const int start = m_model.GetFirstDayColumnOfDisplayedMonth();
    for (int day = 1; day <= 31; ++day)
    {
        Gtk::ToggleButton* const button = m_onceDayButtons[day - 1];
        button->set_visible(m_model.IsOnceDayShown(day));
        // A day the month lacks, such as 31 in February, keeps its old place and state while
        // hidden. Both are set anew once a month shows it again.
        if (!m_model.IsOnceDayShown(day))
            continue;
        // March 2031 starts on a Saturday, so start is 5. Day 1 has position 5 and goes to x = 5 *
        // 34 = 170, y = 30; day 3 has position 7 and wraps to x = 0, y = 60. The added 1 skips the
        // row of column heads.
        const int position = day - 1 + start;
        m_onceGrid->move(*button, position % 7 * kCellPitch, (1 + position / 7) * kRowPitch);
        // Has to precede ShowDayState, which reads the sensitivity to choose the text colour.
        button->set_sensitive(m_model.IsOnceDayEnabled(day));
        ShowDayState(*button, m_model.IsOnceDaySelected(day));
    }
    // Both day sets are updated even when their tab is not showing, so they are already right when
    // the user switches to it.
    for (int day = 1; day <= 7; ++day)
        ShowDayState(*m_weeklyDayButtons[day - 1], m_model.IsWeekdaySelected(day));
    for (int day = 1; day <= 28; ++day)
        ShowDayState(*m_monthlyDayButtons[day - 1], m_model.IsMonthDaySelected(day));

    m_hoursLabel->set_text(m_model.GetHoursText());
    m_minutesLabel->set_text(m_model.GetMinutesText());
    m_hoursPlusButton->set_sensitive(m_model.IsTimeButtonEnabled(TimeButton::HoursPlus));
    m_hoursMinusButton->set_sensitive(m_model.IsTimeButtonEnabled(TimeButton::HoursMinus));
    m_minutesPlusButton->set_sensitive(m_model.IsTimeButtonEnabled(TimeButton::MinutesPlus));
    m_minutesMinusButton->set_sensitive(m_model.IsTimeButtonEnabled(TimeButton::MinutesMinus));

    // Follows the same model that BuildScheduledScan asks on a click, so the button reflects
    // whether a schedule can be built.
    m_saveButton->set_sensitive(m_model.IsSaveEnabled());
    m_deleteButton->set_visible(m_model.IsDeleteShown());
    m_refreshing = false;
}

// The shared way out for Cancel, the title bar, Save and Delete. m_onClosed is optional and tested
// here, whereas m_onResult is called untested and so must be supplied.
void SetupScheduledScanWindowController::CloseSetupScheduledScanWindow()
{
    m_window.hide();
    if (m_onClosed)
        m_onClosed();
}

void SetupScheduledScanWindowController::CloseSetupScheduledScanWindowAndSaveScheduledScan()
{
    // Built before closing, so nothing done in m_onClosed can alter the schedule handed over. If
    // none can be built, the window stays open and no callback runs.
    std::optional<ScheduledScan> scan = m_model.BuildScheduledScan();
    if (!scan)
        return;
    // m_onClosed runs inside this call, ahead of the result. It must not destroy the controller,
    // because m_onResult is still read afterwards.
    CloseSetupScheduledScanWindow();
    m_onResult(std::move(scan));
}

void SetupScheduledScanWindowController::CloseSetupScheduledScanWindowAndDeleteScheduledScan()
{
    CloseSetupScheduledScanWindow();
    // An empty result is how the receiver tells Delete from Save. Cancel makes no such call, so
    // nullopt must not be taken to mean that the editor was merely closed.
    m_onResult(std::nullopt);
}
