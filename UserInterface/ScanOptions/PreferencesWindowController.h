#pragma once
// The scan-options window: a column of tabs (Blocks, Links, Maps, Advanced)
// beside one page of settings per tab, and Save, Cancel and Factory Reset.
// It reads every value of the settings object and the rule set into its
// model when it opens, and writes every value back on Save, the checkpoint
// settings it does not show included; Cancel writes nothing. The window
// manager opens it modally over the main window and remembers its tab.
#include "ScanOptions/ScanOptionsModel.h"
#include "Windows/CustomWindowController.h"

#include <gtkmm/filechoosernative.h>
#include <gtkmm/label.h>
#include <gtkmm/messagedialog.h>

#include <array>
#include <memory>

class AdvancedPaneView;
class BlocksPaneView;
class LinksPaneView;
class MapsPaneView;
class PreferencesLeftTabRadioGroupCell;

class PreferencesWindowController : public CustomWindowController
{
public:
    explicit PreferencesWindowController(WindowManager& manager);
    ~PreferencesWindowController() override;

    // Save: the values go into the settings object and the rule set, the
    // browser control and the main view take the new agent and script
    // settings, and the window closes. A value that cannot be saved is
    // shown on its tab instead, and nothing is written.
    void SavePreferences();
    void CancelPreferences();
    // Asks about unsaved work, then confirms the reset.
    void FactoryReset();
    // Shows the tab of that row and remembers it.
    void LeftMenuRadioHasChanged(int row);
    int GetSelectedTab() const { return m_selectedTab; }
    // The factory-reset confirmation while it is shown.
    Gtk::MessageDialog* GetFactoryResetAlert() { return m_alert.get(); }
    const std::string& GetProblem() const { return m_problem; }

    // The settings file is written by the export (used by its panel).
    void ShowExportSettingsWindow(Gtk::Window& parent);

protected:
    void WindowDidLoad() override;
    void DefineColours() override;

private:
    void LoadPrefs();
    void ReadControls();
    void ConfirmFactoryReset();
    void PerformFactoryReset();
    void ApplyAgentAndScriptSettings();
    void ShowProblem(const std::string& message);

    ScanOptionsModel m_model;
    std::unique_ptr<BlocksPaneView> m_blocks;
    std::unique_ptr<LinksPaneView> m_links;
    std::unique_ptr<MapsPaneView> m_maps;
    std::unique_ptr<AdvancedPaneView> m_advanced;
    std::array<PreferencesLeftTabRadioGroupCell*, ScanOptionsModel::kTabCount> m_leftMenuRadioButtonCells{};
    Gtk::Label* m_problemLabel = nullptr;
    std::string m_problem;
    int m_selectedTab = 0;
    std::unique_ptr<Gtk::MessageDialog> m_alert;
    Glib::RefPtr<Gtk::FileChooserNative> m_exportChooser;
    sigc::connection m_pendingReset;
};
