/*
 * Turns the table of menu entries into a Gio menu model and keeps hold of the parts that change
 * later. Building recurses through sections and submenus and notes, on the way, the submenus that
 * have an id and the place of the full-screen item. The later updates work on those noted menus,
 * so the model is never rebuilt. The action names collected at construction drive the enabling.
 */
#include "Windows/MainMenu.h"

#include "Menus/MainMenuActions.h"
#include "Menus/SitemapStyleTable.h"

#include <giomm/menuitem.h>
#include <giomm/simpleaction.h>

namespace
{
// An entry without a target keeps the plain action; a number or a text is sent along as the
// action's parameter.
Glib::RefPtr<Gio::MenuItem> MakeItem(const std::string& label, const std::string& action,
                                     const std::variant<std::monostate, int32_t, std::string>& target)
{
    auto item = Gio::MenuItem::create(label, action);
    if (const auto* number = std::get_if<int32_t>(&target))
        item->set_action_and_target(action, Glib::Variant<int32_t>::create(*number));
    else if (const auto* text = std::get_if<std::string>(&target))
        item->set_action_and_target(action, Glib::Variant<Glib::ustring>::create(*text));
    return item;
}
} // namespace

MainMenu::MainMenu()
{
    m_model = Build(GetMainMenuEntries());
    m_actions = CollectMainMenuActions(GetMainMenuEntries());
}

Glib::RefPtr<Gio::Menu> MainMenu::Build(const std::vector<MainMenuEntry>& entries)
{
    auto menu = Gio::Menu::create();
    for (const MainMenuEntry& entry : entries)
    {
        switch (entry.kind)
        {
        case MainMenuEntry::Kind::Item:
            if (entry.id == MainMenuId::kFullScreen)
            {
                m_fullScreenMenu = menu;
                // Read before the item is appended, so the count is the index it will get: after
                // three items it is 3.
                m_fullScreenIndex = menu->get_n_items();
            }
            menu->append_item(MakeItem(entry.label, entry.action, entry.target));
            break;
        case MainMenuEntry::Kind::Section:
            menu->append_section(Build(entry.children));
            break;
        case MainMenuEntry::Kind::Submenu:
        {
            auto submenu = Build(entry.children);
            if (!entry.id.empty())
                m_hooks[entry.id] = submenu;
            menu->append_submenu(entry.label, submenu);
            break;
        }
        }
    }
    return menu;
}

void MainMenu::SetGraphDataColumns(const std::vector<std::string>& titles)
{
    if (titles == m_columns)
        return;
    m_columns = titles;
    // The lookup throws if the entries hold no submenu with this id.
    FillColumns(*m_hooks.at(std::string(MainMenuId::kThermometerColumns)), kGraphKindThermometer);
    FillColumns(*m_hooks.at(std::string(MainMenuId::kWedgeColumns)), kGraphKindWedge);
}

void MainMenu::FillColumns(Gio::Menu& menu, int32_t kind) const
{
    menu.remove_all();
    // Skipped titles still count: "A", "" and "C" give two items, with columns 0 and 2.
    for (size_t column = 0; column < m_columns.size(); ++column)
        if (!m_columns[column].empty())
            menu.append_item(MakeItem(m_columns[column], std::string(MainMenuAction::kChangeSitemapDataStyle),
                                      MakeDataStyleTarget(kind, static_cast<int64_t>(column))));
}

void MainMenu::SetFullScreen(bool fullScreen)
{
    if (fullScreen == m_fullScreen || !m_fullScreenMenu)
        return;
    m_fullScreen = fullScreen;
    // Items in a Gio menu cannot be edited in place, so a new one takes the old one's index.
    // Nothing may be inserted ahead of it, or the index would go stale.
    m_fullScreenMenu->remove(m_fullScreenIndex);
    m_fullScreenMenu->insert_item(m_fullScreenIndex, MakeItem(FullScreenMenuTitle(fullScreen),
                                                              std::string(MainMenuAction::kFullScreen), {}));
}

void MainMenu::ApplyEnabling(const MainMenuSituation& situation, Gio::ActionMap& window,
                             Gio::ActionMap& application) const
{
    for (const std::string& detailed : m_actions)
    {
        const size_t dot = detailed.find('.');
        Gio::ActionMap& group = detailed.starts_with("app.") ? application : window;
        // "app.quit" is looked up as "quit" in the application's group. A name without a dot is
        // looked up whole, as npos + 1 wraps to 0.
        auto action =
            std::dynamic_pointer_cast<Gio::SimpleAction>(group.lookup_action(detailed.substr(dot + 1)));
        if (!action)
            continue;
        const bool enabled = IsMainMenuActionEnabled(detailed, situation);
        if (action->get_enabled() != enabled)
            action->set_enabled(enabled);
    }
}
