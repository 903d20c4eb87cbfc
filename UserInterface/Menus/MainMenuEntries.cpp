/*
 * Builds the main menu as a tree of plain entries and lists the actions it uses. Small helpers
 * make items, sections and submenus, the style, title format and graph choices come from the
 * tables in SitemapStyleTable.h, and MakeEntries joins them into the top level. The tree is built
 * once and then shared read-only, so whatever changes at run time, such as the columns of imported
 * data, is found through an entry's id and not by editing the tree.
 */
#include "Menus/MainMenuEntries.h"

#include "Menus/MainMenuActions.h"
#include "Menus/MainMenuEnabling.h"
#include "Menus/SitemapStyleTable.h"

#include <algorithm>

namespace
{
using Kind = MainMenuEntry::Kind;

// An item without a target: the variant stays at std::monostate.
MainMenuEntry Item(std::string label, std::string_view action)
{
    return MainMenuEntry{Kind::Item, std::move(label), std::string(action), {}, {}, {}};
}

// The target's type picks the variant's alternative, int32_t or std::string, and has to be the
// parameter type the action expects.
template <typename Target> MainMenuEntry Item(std::string label, std::string_view action, Target target)
{
    MainMenuEntry entry = Item(std::move(label), action);
    entry.target = std::move(target);
    return entry;
}

// A section has neither label nor action; it just groups its children.
MainMenuEntry Section(std::vector<MainMenuEntry> children)
{
    return MainMenuEntry{Kind::Section, {}, {}, {}, {}, std::move(children)};
}

// The id is given for submenus that start empty and are filled later; the others leave it empty.
MainMenuEntry Submenu(std::string label, std::vector<MainMenuEntry> children, std::string_view id = {})
{
    return MainMenuEntry{Kind::Submenu, std::move(label), {}, {}, std::string(id), std::move(children)};
}

// All styles share one action and differ in the int32 target, so "Slick" sends 101. A style added
// to the table appears here without further change.
std::vector<MainMenuEntry> StyleItems()
{
    std::vector<MainMenuEntry> items;
    for (const SitemapStyleEntry& style : kSitemapStyles)
        items.push_back(Item(style.title, MainMenuAction::kChangeSitemapStyleTo, style.number));
    return items;
}

std::vector<MainMenuEntry> TitleFormatItems()
{
    std::vector<MainMenuEntry> items;
    for (const SitemapChoiceEntry& format : kSitemapTitleFormats)
        items.push_back(Item(format.title, MainMenuAction::kChangeSitemapTitleFormatTo, format.number));
    return items;
}

// Thermometer and wedge need a column, so they become empty submenus with an id, to be filled once
// columns are known. The other kinds are plain items with column 0: "Bar Chart" sends "1:0" and
// "Area Chart" sends "4:0". The menu follows the table's order, not the kind numbers.
std::vector<MainMenuEntry> GraphDataItems()
{
    std::vector<MainMenuEntry> items;
    for (const SitemapChoiceEntry& kind : kSitemapGraphKinds)
    {
        if (kind.number == kGraphKindThermometer)
            items.push_back(Submenu(kind.title, {}, MainMenuId::kThermometerColumns));
        else if (kind.number == kGraphKindWedge)
            items.push_back(Submenu(kind.title, {}, MainMenuId::kWedgeColumns));
        else
            items.push_back(Item(kind.title, MainMenuAction::kChangeSitemapDataStyle,
                                 MakeDataStyleTarget(kind.number, 0)));
    }
    return items;
}

std::vector<MainMenuEntry> MakeEntries()
{
    using namespace MainMenuAction;
    // Made ahead of the tree because Item sets no id, and this one needs it so that its label can
    // change. It starts as "Enter Full Screen".
    MainMenuEntry fullScreen = Item(FullScreenMenuTitle(false), kFullScreen);
    fullScreen.id = MainMenuId::kFullScreen;
    // The top level is five submenus followed by one section without a title. Items that share an
    // action, such as "Open…" and "Import Settings…", are told apart by their target.
    return {
        Submenu("File",
                {
                    Section({Item("Open…", kOpenExistingFile, std::string("open")),
                             Item("Import Map Data…", kImportMapData),
                             Item("Import Settings…", kOpenExistingFile, std::string("import-settings"))}),
                    Section({Item("Save", kSaveChangesOrSaveAs), Item("Save As…", kSaveAs),
                             Submenu("Export To", {}, MainMenuId::kExportTo),
                             Item("Export Settings…", kExportSettings), Item("Print…", kPrintCurrentReport)}),
                    Section({Item("Scan Schedule", kScanSchedule)}),
                    Section({Item("Close Window", kCloseWindow)}),
                }),
        Submenu("Scan",
                {
                    Section({Item("Check…", kCheck),
                             Submenu("Check Map", {Item("Entire Site", kCheckEntireSite),
                                                   Item("Folder", kCheckFolder), Item("Page", kCheckPage),
                                                   Item("Page and Links", kCheckPageAndLinks)})}),
                    Section({Item("Scan Options…", kScanOptions)}),
                }),
        Submenu("Map",
                {
                    Section({Submenu("Map Style", StyleItems()), Submenu("Title Format", TitleFormatItems()),
                             Submenu("Graph Data", GraphDataItems())}),
                    Section({Item("Edit Map…", kEditPageTree), Item("Back to Report", kGoToReport)}),
                }),
        Submenu("View",
                {
                    Section({Item("Back", kBack), Item("Forward", kForward), Item("Home", kHome),
                             Item("Reload Page", kReload), Item("Stop Loading", kStop)}),
                    Section({Item("Find…", kFind), Item("Clear Browsing Data…", kClearBrowsingData)}),
                    Section({Item("Actual Size", kZoomReset), Item("Zoom In", kZoomIn),
                             Item("Zoom Out", kZoomOut), fullScreen}),
                }),
        Submenu(
            "Help",
            {
                Section({Item("Quick Start", kQuickStart), Item("FAQ", kFaqPage),
                         Item("Check for Updates", kUpdateWatchPage), Item("Mail Support", kMailSupport)}),
            }),
        Section({Item("About Quorvane", kAbout), Item("Hide Quorvane", kHide), Item("Quit", kQuit)}),
    };
}

// Walks the tree depth first and keeps the order of first appearance. Sections and submenus have
// an empty action and add nothing themselves, but their children are still visited.
// "win.open-existing-file" is used by two items of the File menu and is listed once.
void Collect(const std::vector<MainMenuEntry>& entries, std::vector<std::string>& actions)
{
    for (const MainMenuEntry& entry : entries)
    {
        if (!entry.action.empty() && std::ranges::find(actions, entry.action) == actions.end())
            actions.push_back(entry.action);
        Collect(entry.children, actions);
    }
}
} // namespace

// The tree is made on the first call and lives until the program ends, so references to it and its
// entries stay valid.
const std::vector<MainMenuEntry>& GetMainMenuEntries()
{
    static const std::vector<MainMenuEntry> entries = MakeEntries();
    return entries;
}

// Only actions present in the given tree are found. "Export To" is empty in the built-in tree, so
// "win.export" is not in its list.
std::vector<std::string> CollectMainMenuActions(const std::vector<MainMenuEntry>& entries)
{
    std::vector<std::string> actions;
    Collect(entries, actions);
    return actions;
}
