#pragma once
// The Export To submenu's model for the main menu: one item per visible
// export entry, each activating "win.export" with the entry's title.
#include "Documents/ExportFormatMenuItem.h"

#include <giomm/menu.h>

#include <vector>

namespace ExportToMenu
{

// Fills the menu (emptied first) with the visible entries; called before
// each display after ExportFormatMenuItem::UpdateExportMenu.
void FillExportToMenu(Gio::Menu& menu, const std::vector<ExportFormatMenuItem>& items);
Glib::RefPtr<Gio::Menu> CreateExportToMenu(const std::vector<ExportFormatMenuItem>& items);

} // namespace ExportToMenu
