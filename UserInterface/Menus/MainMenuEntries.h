#pragma once
// The main menu as data: its submenus, sections and items with the action
// each item sends (MainMenuActions.h) and the action's target. The window
// builds its menu model from this; the submenus named by an id are filled
// while the program runs (the export formats, the columns of imported data).
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct MainMenuEntry
{
    enum class Kind
    {
        Item,
        Section,
        Submenu,
    };
    Kind kind = Kind::Item;
    std::string label;
    std::string action;
    std::variant<std::monostate, int32_t, std::string> target;
    // Names a submenu filled later, or an item whose label changes.
    std::string id;
    std::vector<MainMenuEntry> children;
};

namespace MainMenuId
{
inline constexpr std::string_view kExportTo = "export-to";
inline constexpr std::string_view kThermometerColumns = "thermometer-columns";
inline constexpr std::string_view kWedgeColumns = "wedge-columns";
inline constexpr std::string_view kFullScreen = "full-screen";
} // namespace MainMenuId

// The menu's top level, in order.
const std::vector<MainMenuEntry>& GetMainMenuEntries();
// Every action named by the entries (and their children), each once.
std::vector<std::string> CollectMainMenuActions(const std::vector<MainMenuEntry>& entries);
