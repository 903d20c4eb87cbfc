/*
 * Turns a list of export entries into a menu model, either refilling an existing menu or making a
 * new one through the same fill function.
 */
#include "Windows/ExportToMenu.h"

#include <giomm/menuitem.h>
#include <glibmm/variant.h>

namespace ExportToMenu
{

void FillExportToMenu(Gio::Menu& menu, const std::vector<ExportFormatMenuItem>& items)
{
    menu.remove_all();
    for (const ExportFormatMenuItem& item : items)
    {
        if (!item.IsVisible())
            continue;
        auto entry = Gio::MenuItem::create(item.GetTitle(), "");
        // The title is the action's target, so one action serves every entry and two entries with
        // equal titles would activate alike.
        entry->set_action_and_target("win.export", Glib::Variant<Glib::ustring>::create(item.GetTitle()));
        menu.append_item(entry);
    }
}

Glib::RefPtr<Gio::Menu> CreateExportToMenu(const std::vector<ExportFormatMenuItem>& items)
{
    auto menu = Gio::Menu::create();
    FillExportToMenu(*menu, items);
    return menu;
}

} // namespace ExportToMenu
