#pragma once
// The main window's menu model, built from the menu's entries: its column
// submenus of imported data and its full-screen title change while the
// program runs, and it enables the actions its items send by the enabling
// rule, looking each one up by name in the window's and the application's
// action groups (an action nobody registered is left alone and its items
// show disabled).
#include "Menus/MainMenuEnabling.h"
#include "Menus/MainMenuEntries.h"

#include <giomm/actionmap.h>
#include <giomm/menu.h>

#include <map>
#include <string>
#include <vector>

class MainMenu
{
public:
    MainMenu();

    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    const Glib::RefPtr<Gio::Menu>& GetModel() const { return m_model; }
    // The "Export To" submenu, filled with the export formats.
    Gio::Menu& GetExportToMenu() { return *m_hooks.at(std::string(MainMenuId::kExportTo)); }
    // The thermometer and wedge submenus list these column titles (empty
    // titles are left out, an item keeps its column's index).
    void SetGraphDataColumns(const std::vector<std::string>& titles);
    const std::vector<std::string>& GetGraphDataColumns() const { return m_columns; }
    void SetFullScreen(bool fullScreen);
    // Enables or disables every action the menu's items send.
    void ApplyEnabling(const MainMenuSituation& situation, Gio::ActionMap& window,
                       Gio::ActionMap& application) const;

private:
    Glib::RefPtr<Gio::Menu> Build(const std::vector<MainMenuEntry>& entries);
    void FillColumns(Gio::Menu& menu, int32_t kind) const;

    Glib::RefPtr<Gio::Menu> m_model;
    std::map<std::string, Glib::RefPtr<Gio::Menu>> m_hooks;
    // Where the full-screen item lies.
    Glib::RefPtr<Gio::Menu> m_fullScreenMenu;
    int m_fullScreenIndex = -1;
    bool m_fullScreen = false;
    std::vector<std::string> m_actions;
    std::vector<std::string> m_columns;
};
