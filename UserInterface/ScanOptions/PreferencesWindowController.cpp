/*
 * Runs the scan-options window: it builds four tabbed panes, fills them from the global
 * preferences and rule set, and writes them back on request. WindowDidLoad makes the widgets, then
 * LoadPrefs takes the stores through m_model into the panes. SavePreferences goes the other way,
 * from the panes through m_model and its validation to the stores, and then passes the new agent
 * and script settings on. The window is closed through the WindowManager, in an idle callback when
 * a button or the close request asks for it. The factory reset takes its own path through a
 * prompt, an alert and a deferred reset.
 */
#include "ScanOptions/PreferencesWindowController.h"

#include "Controls/CustomWebView.h"
#include "Crawl/Web.h"
#include "Foundation/Text/TextConversion.h"
#include "Look/UserInterfaceColours.h"
#include "Look/UserInterfaceFonts.h"
#include "Look/WidgetStyle.h"
#include "Maps/SiteMap.h"
#include "Platform/AppHost.h"
#include "ScanOptions/AdvancedPaneView.h"
#include "ScanOptions/BlocksPaneView.h"
#include "ScanOptions/LinksPaneView.h"
#include "ScanOptions/MapsPaneView.h"
#include "ScanOptions/PreferencesLeftTabArea.h"
#include "ScanOptions/PreferencesLeftTabRadioGroupCell.h"
#include "ScanOptions/ScanOptionsTabView.h"
#include "ScanOptions/SettingsExport.h"
#include "Settings/Prefs.h"
#include "Settings/RuleSet.h"
#include "WebAccess/Http/BrowserControl.h"
#include "Windows/MainAppWindowController.h"
#include "Windows/WindowManager.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/overlay.h>
#include <webkit/webkit.h>

namespace
{

// The column and the pages are both given the top and the spacing, so they have to stay the same
// for both. With cells 66 high, the cell of row 2 starts at 30 + 2 * (66 + 24) = 210.
constexpr int kColumnTop = 30;
constexpr int kCellSpacing = 24;
// The custom responses are positive because GTK's own response codes are negative.
constexpr int kFactoryResetResponse = 1000;
constexpr int kExportSettingsResponse = 1002;

} // namespace

PreferencesWindowController::PreferencesWindowController(WindowManager& manager)
    : CustomWindowController(manager, "ScanOptionsWindow")
{
}

PreferencesWindowController::~PreferencesWindowController()
{
    // The pending idle callback captures this, so it must not run once the controller is gone.
    m_pendingReset.disconnect();
}

// The order matters: the panes need their tab views, LoadPrefs needs the panes, and selecting a
// tab needs the cells.
void PreferencesWindowController::WindowDidLoad()
{
    auto* const outer = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 0);
    m_window->set_child(*outer);
    auto* const body = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 0);
    body->set_vexpand(true);
    outer->append(*body);

    // The tab column on its panel, and the pages beside it.
    auto* const column = Gtk::make_managed<PreferencesLeftTabArea>();
    column->set_size_request(150, -1);
    column->set_margin_top(0);
    auto* const columnInner = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, kCellSpacing);
    columnInner->set_margin_top(kColumnTop);
    // Keeps the cells clear of the shadow strip: of 150, 142 remain, and a centred cell of 110 has
    // 16 on either side.
    columnInner->set_margin_end(static_cast<int>(PreferencesLeftTabArea::kShadowStrip));
    column->append(*columnInner);
    body->append(*column);
    auto* const pages = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 0);
    pages->set_hexpand(true);
    body->append(*pages);

    using Icon = PreferencesLeftTabRadioGroupCell::Icon;
    // These arrays and kTabTitles are indexed by row, and the panes below are placed by the tab
    // constants. A new or moved tab has to change in all of them together.
    const Icon icons[ScanOptionsModel::kTabCount] = {Icon::Blocks, Icon::Links, Icon::Report, Icon::Advanced};
    const char* const pageNames[ScanOptionsModel::kTabCount] = {"blocksTabView", "linksTabView",
                                                                "mapsTabView", "advancedTabView"};
    const char* const cellNames[ScanOptionsModel::kTabCount] = {
        "blocksRadioButtonCell", "linksRadioButtonCell", "reportRadioButtonCell", "advancedRadioButtonCell"};
    std::array<ScanOptionsTabView*, ScanOptionsModel::kTabCount> views{};
    for (int row = 0; row < ScanOptionsModel::kTabCount; ++row)
    {
        auto* const view = Gtk::make_managed<ScanOptionsTabView>(
            row, PreferencesLeftTabRadioGroupCell::kCellHeight, kCellSpacing, kColumnTop);
        view->set_name(pageNames[row]);
        view->set_margin_top(20);
        view->set_margin_end(28);
        // Pages start hidden; the tab selection at the end of this method picks the first one to
        // open.
        view->set_visible(false);
        pages->append(*view);
        views[row] = view;
        auto* const cell = Gtk::make_managed<PreferencesLeftTabRadioGroupCell>(
            ScanOptionsModel::kTabTitles[row], icons[row], view);
        cell->set_name(cellNames[row]);
        cell->signal_clicked().connect([this, row] { LeftMenuRadioHasChanged(row); });
        columnInner->append(*cell);
        m_leftMenuRadioButtonCells[row] = cell;
    }
    // Each pane puts its controls into the view of its tab. The widget tree owns those controls,
    // while the pane objects belong to this controller.
    m_blocks = std::make_unique<BlocksPaneView>(*views[ScanOptionsModel::kBlocksTab]);
    m_links = std::make_unique<LinksPaneView>(*views[ScanOptionsModel::kLinksTab]);
    m_maps = std::make_unique<MapsPaneView>(*views[ScanOptionsModel::kMapsTab]);
    m_advanced = std::make_unique<AdvancedPaneView>(*views[ScanOptionsModel::kAdvancedTab]);

    // The problem that stops a save, and the buttons.
    m_problemLabel = Gtk::make_managed<Gtk::Label>();
    m_problemLabel->set_name("scanOptionsProblemLabel");
    m_problemLabel->set_wrap(true);
    m_problemLabel->set_xalign(0);
    // Starts the text 20 to the right of the 150 wide tab column.
    m_problemLabel->set_margin_start(170);
    m_problemLabel->set_margin_end(28);
    m_problemLabel->set_visible(false);
    outer->append(*m_problemLabel);
    auto* const buttons = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 10);
    buttons->set_margin(14);
    outer->append(*buttons);
    const auto button = [buttons](const char* name, const char* title)
    {
        auto* const made = Gtk::make_managed<Gtk::Button>(title);
        made->set_name(name);
        buttons->append(*made);
        return made;
    };
    Gtk::Button* const reset = button("factoryResetButton", "Factory Reset");
    // Expanding takes up the spare width and pushes "Cancel" and "Save" to the right, while the
    // start alignment keeps the button itself at its natural size.
    reset->set_hexpand(true);
    reset->set_halign(Gtk::Align::START);
    button("cancelButton", "Cancel")->signal_clicked().connect([this] { CancelPreferences(); });
    Gtk::Button* const save = button("saveButton", "Save");
    save->add_css_class("suggested-action");
    save->signal_clicked().connect([this] { SavePreferences(); });
    reset->signal_clicked().connect([this] { FactoryReset(); });
    m_window->set_default_widget(*save);
    // Returning true stops GTK from closing the window itself, so the window manager does it. The
    // false argument connects the handler ahead of the default one.
    m_window->signal_close_request().connect(
        [this]
        {
            CancelPreferences();
            return true;
        },
        false);

    LoadPrefs();
    LeftMenuRadioHasChanged(
        ScanOptionsModel::TabToOpen(GetApplicationWindowManager().GetSelectedScanOptionsLeftTab()));
}

void PreferencesWindowController::DefineColours()
{
    // The label is missing until WindowDidLoad has made it, hence the check.
    CustomWindowController::DefineColours();
    if (m_problemLabel)
        SetLabelFontAndColour(*m_problemLabel, UserInterfaceFonts::GetSizeTwelveLabelFont(),
                              UserInterfaceColours::GetRedActiveLinkTextColour());
}

// The web view is asked only while no agent is stored, and before the model is loaded. Later the
// view may announce a chosen agent instead of its own, as ApplyAgentAndScriptSettings sets it.
// With no main window or web view the stored agent stays empty.
void PreferencesWindowController::LoadPrefs()
{
    // The web view's own agent is what the agent choice 0 stands for.
    if (g_thePrefs.m_webViewUserAgent.empty())
        if (MainAppWindowController* const main =
                GetApplicationWindowManager().GetMainApplicationWindowController())
            if (CustomWebView* const view = main->GetWebView(); view && view->GetWebKitView())
                if (const char* agent =
                        webkit_settings_get_user_agent(webkit_web_view_get_settings(view->GetWebKitView())))
                    g_thePrefs.SetWebViewUserAgent(0, Utf8ToOs(agent).c_str());
    m_model.Load(g_thePrefs, g_theRuleSet);
    m_blocks->Fill(m_model.blocks);
    m_links->Fill(m_model.links);
    m_maps->Fill(m_model.maps);
    m_advanced->Fill(m_model.advanced);
}

// Reads over the model that LoadPrefs filled; the stores are untouched until m_model.Save.
void PreferencesWindowController::ReadControls()
{
    m_blocks->Read(m_model.blocks);
    m_links->Read(m_model.links);
    m_maps->Read(m_model.maps);
    m_advanced->Read(m_model.advanced);
}

void PreferencesWindowController::LeftMenuRadioHasChanged(int row)
{
    // The row indexes the cell array below, so one out of range is ignored and the present tab
    // stays selected.
    if (row < 0 || row >= ScanOptionsModel::kTabCount)
        return;
    // All cells are deselected first, so exactly one is selected afterwards, even when the same
    // row is chosen again.
    for (PreferencesLeftTabRadioGroupCell* const cell : m_leftMenuRadioButtonCells)
        cell->TabHasBeenSelected(false);
    m_leftMenuRadioButtonCells[row]->TabHasBeenSelected(true);
    m_selectedTab = row;
    // The window manager remembers the row, and WindowDidLoad opens the window on it the next
    // time.
    GetApplicationWindowManager().SetSelectedScanOptionsLeftTab(row);
}

// An empty message clears the kept problem and hides the label.
void PreferencesWindowController::ShowProblem(const std::string& message)
{
    m_problem = message;
    m_problemLabel->set_text(message);
    m_problemLabel->set_visible(!message.empty());
}

// Validation comes before any store is written: with a problem, nothing is saved, the tab at fault
// is opened and the window stays. The controls keep what was typed, so it can be corrected.
void PreferencesWindowController::SavePreferences()
{
    ReadControls();
    const ScanOptionsModel::Problem problem = m_model.Validate();
    if (!problem.message.empty())
    {
        LeftMenuRadioHasChanged(problem.tab);
        ShowProblem(problem.message);
        return;
    }
    ShowProblem({});
    m_model.Save(g_thePrefs, g_theRuleSet);
    ApplyAgentAndScriptSettings();
    // Despite its name this only closes the window, so it undoes nothing that was just saved.
    CancelPreferences();
}

// Has to run after m_model.Save, since it reads the choice from g_thePrefs.
void PreferencesWindowController::ApplyAgentAndScriptSettings()
{
    // The off-screen renderer takes the script setting and the agent at once.
    if (CBrowserControl* const control = AppGetBrowserControl())
        control->UpdateSettings();
    // The main view announces the chosen agent; choice 0 is its own.
    MainAppWindowController* const main = GetApplicationWindowManager().GetMainApplicationWindowController();
    CustomWebView* const view = main ? main->GetWebView() : nullptr;
    // Without a web view only the off-screen renderer above is updated.
    if (!view || !view->GetWebKitView())
        return;
    WebKitSettings* const settings = webkit_web_view_get_settings(view->GetWebKitView());
    // A null agent makes WebKit go back to its default one.
    if (g_thePrefs.m_userAgent.m_value == 0)
        webkit_settings_set_user_agent(settings, nullptr);
    else
    {
        OsString agent;
        g_thePrefs.GetUserAgent(agent, -1);
        webkit_settings_set_user_agent(settings, OsToUtf8(agent).c_str());
    }
}

void PreferencesWindowController::CancelPreferences()
{
    WindowManager& manager = GetApplicationWindowManager();
    // Closing is put off until idle because the call comes from signal handlers of this window's
    // own widgets. The callback captures the manager and not this, so it does not depend on the
    // controller still being there.
    Glib::signal_idle().connect_once([&manager] { manager.CloseScanOptionsWindow(); });
}

void PreferencesWindowController::FactoryReset()
{
    MainAppWindowController* const main = GetApplicationWindowManager().GetMainApplicationWindowController();
    if (!main)
    {
        ConfirmFactoryReset();
        return;
    }
    // Any answer but Cancel leads on to the alert, so the reset still needs a second confirmation.
    main->SaveUnsavedChangesWithPromptMessage({}, true,
                                              [this](MainAppWindowController::SaveChoice choice)
                                              {
                                                  if (choice != MainAppWindowController::SaveChoice::Cancel)
                                                      ConfirmFactoryReset();
                                              });
}

void PreferencesWindowController::ConfirmFactoryReset()
{
    m_alert = std::make_unique<Gtk::MessageDialog>(*m_window, "Factory Reset", false,
                                                   Gtk::MessageType::WARNING, Gtk::ButtonsType::NONE, true);
    m_alert->set_name("factoryResetAlert");
    m_alert->set_secondary_text(
        "This will reset all application settings back to factory defaults. This action "
        "cannot be undone. Do you want to reset all settings?");
    m_alert->add_button("Reset", kFactoryResetResponse)->set_name("resetButton");
    m_alert->add_button("Cancel", Gtk::ResponseType::CANCEL)->set_name("alertCancelButton");
    m_alert->add_button("Export Settings", kExportSettingsResponse)->set_name("exportSettingsButton");
    m_alert->set_size_request(502, -1);
    m_alert->signal_response().connect(
        [this](int response)
        {
            // Returns before the hide below, so the user can export first and then still choose
            // "Reset" or "Cancel".
            if (response == kExportSettingsResponse)
            {
                // The alert stays open while the settings are written.
                ShowExportSettingsWindow(*m_alert);
                return;
            }
            m_alert->hide();
            // Reset once the alert's handler has returned; "Cancel" resets nothing.
            if (response == kFactoryResetResponse)
                m_pendingReset = Glib::signal_idle().connect(
                    [this]
                    {
                        // This destroys m_alert, which must not happen while the alert is still
                        // emitting its response.
                        PerformFactoryReset();
                        // False removes the idle source, so the reset runs once.
                        return false;
                    });
        });
    m_alert->present();
}

void PreferencesWindowController::PerformFactoryReset()
{
    // The current map and the crawl go with the settings they were made with.
    CSiteMap::SetCurrentMap(nullptr);
    g_theWeb.Reset();
    g_thePrefs.FactoryReset();
    // Fetched before the window is closed, because the closing message needs a parent that
    // outlasts it.
    Gtk::Window* const parent = m_window->get_transient_for();
    m_alert.reset();
    // Closed without reloading, so the reset values are not overwritten.
    WindowManager& manager = GetApplicationWindowManager();
    // Closing may end this controller, so from here on only the locals manager and parent are
    // used.
    manager.CloseScanOptionsWindow();
    manager.ShowFactoryResetDone(parent);
}

void PreferencesWindowController::ShowExportSettingsWindow(Gtk::Window& parent)
{
    // While a chooser is showing, a second request is ignored instead of replacing it.
    if (m_exportChooser && m_exportChooser->get_visible())
        return;
    const std::string extension = std::string(".") + SettingsExport::kFileType;
    // The member keeps the chooser alive: GTK does not own a native dialog, and it would vanish
    // once the last reference went.
    m_exportChooser = Gtk::FileChooserNative::create("Export Settings", parent,
                                                     Gtk::FileChooser::Action::SAVE, "Export", "Cancel");
    m_exportChooser->set_modal(true);
    auto filter = Gtk::FileFilter::create();
    filter->set_name("Settings files");
    filter->add_pattern("*" + extension);
    m_exportChooser->add_filter(filter);
    m_exportChooser->set_current_name("Settings" + extension);
    m_exportChooser->signal_response().connect(
        [this, extension](int response)
        {
            const Glib::RefPtr<Gio::File> file = m_exportChooser->get_file();
            // Cancelling, or accepting without a file, writes nothing.
            if (response == static_cast<int>(Gtk::ResponseType::ACCEPT) && file)
            {
                std::string path = file->get_path();
                // A name typed without the ending gets it added; one that already has it is left
                // as it is. The comparison is case-sensitive.
                if (!path.ends_with(extension))
                    path += extension;
                // An empty result means success. Only the path is handed over, so edits in the
                // panes that are not yet saved are not passed along. A failure is shown in the
                // options window's problem label, not in the alert.
                if (std::string problem = SettingsExport::WriteSettingsFile(path); !problem.empty())
                    ShowProblem(problem);
            }
        });
    m_exportChooser->show();
}
