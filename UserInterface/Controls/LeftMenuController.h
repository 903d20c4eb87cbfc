#pragma once
// The action panel on the left of the main window: "Build Map", the scope of
// the scan (one radio row per scope, cut down to the first two when the
// window is set up) and the command buttons "Map Style", "Edit Map", "Scan
// Options", "Save Map" and "Export Map". Every item lights while the pointer
// is over it and, after the pointer has rested on it for half a second,
// shows its explanation in a speech bubble beside it. The command buttons
// name the window's actions, so an action nobody registered shows the
// button disabled.
#include "Controls/LeftMenu.h"

#include <gtkmm/button.h>
#include <sigc++/connection.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class IndentationView;
class LeftMenuButton;
class LeftMenuCheckButton;
class LeftMenuItem;
class LeftMenuRadioGroupCell;
class MainAppWindowController;

class LeftMenuController
{
public:
    // What the explanation bubbles say.
    static constexpr const char* kBuildMapExplanation =
        "Scans the address in the address bar with the scope chosen below and draws its map.";
    static constexpr const char* kScopeExplanations[] = {
        "Scans the whole site: every page the start page leads to on the same host.",
        "Scans the start page's folder and the folders below it.",
        "Checks the start page alone.",
        "Checks the start page and the pages it links to.",
    };

    explicit LeftMenuController(MainAppWindowController& main);
    ~LeftMenuController();

    LeftMenuController(const LeftMenuController&) = delete;
    LeftMenuController& operator=(const LeftMenuController&) = delete;

    LeftMenu& GetView() { return *m_view; }
    Gtk::Button& GetCheckButton();
    const IndentationView& GetIndentationView() const { return *m_indentationView; }

    // The scope rows: their number, the selected one (none when no row is
    // selected), and selecting one. A row that is not there is ignored.
    int GetNumberOfScopeRows() const { return static_cast<int>(m_scopeRows.size()); }
    std::optional<int> GetSelectedScopeRow() const;
    std::optional<std::string> GetSelectedScopeTitle() const;
    void SelectScopeRow(int row);
    // Removes the rows from the given count on.
    void KeepScopeRows(int count);

    void DefineColours();

private:
    LeftMenuButton* MakeCommandButton(int index, const char* name, LeftMenuLayout::CommandGlyph glyph,
                                      const char* title, const char* explanation);
    // The item lights while hovered and explains itself after half a second.
    void AddHover(LeftMenuItem& item, std::string explanation);
    // The map-style button stays lit while the popover it opened is open.
    void HoldLitWhileItsPopoverIsOpen(LeftMenuButton& button);

    MainAppWindowController& m_main;
    LeftMenu* m_view = nullptr;
    LeftMenuCheckButton* m_checkButton = nullptr;
    IndentationView* m_indentationView = nullptr;
    std::vector<LeftMenuRadioGroupCell*> m_scopeRows;
    std::vector<LeftMenuButton*> m_commandButtons;
    std::vector<LeftMenuItem*> m_items;
    sigc::connection m_popoverClosed;
    // The item whose bubble is due, and the half-second wait for it.
    Gtk::Widget* m_hovered = nullptr;
    sigc::connection m_explanationDue;
};
