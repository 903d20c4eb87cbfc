/*
 * Decides from a snapshot of the program's state whether a menu command can be chosen. The tests
 * run from the broadest to the most specific and the first that applies gives the answer, so their
 * order is part of the rule.
 */
#include "Menus/MainMenuEnabling.h"

#include "Menus/MainMenuActions.h"

#include <algorithm>
#include <array>

namespace
{
// A MainMenuSituation starts with host state 0, so one that was never filled in counts as not
// idle.
constexpr int32_t kHostStateIdle = 1;

// The commands that act on the current map.
constexpr std::array<std::string_view, 7> kMapCommands{
    MainMenuAction::kImportMapData, MainMenuAction::kSaveChangesOrSaveAs, MainMenuAction::kSaveAs,
    MainMenuAction::kExport,        MainMenuAction::kPrintCurrentReport,  MainMenuAction::kGoToReport,
    MainMenuAction::kEditPageTree,
};
} // namespace

bool IsMainMenuActionEnabled(std::string_view action, const MainMenuSituation& situation)
{
    // Must stay ahead of the general refusals below, which would otherwise disable it during a
    // scan or a modal window.
    if (action == MainMenuAction::kHide)
        return true;
    if (situation.modalWindowShown)
        return false;
    if (situation.hostState != kHostStateIdle || !situation.mainWindowExists)
        return false;
    if (action == MainMenuAction::kChangeSitemapStyleTo ||
        action == MainMenuAction::kChangeSitemapTitleFormatTo)
        return true;
    if (action == MainMenuAction::kChangeSitemapDataStyle)
        return situation.windowManagerExists && situation.graphDataAvailable;
    if (std::ranges::find(kMapCommands, action) != kMapCommands.end())
        return situation.currentMapExists;
    if (action == MainMenuAction::kBack)
        return situation.webViewCanGoBack;
    if (action == MainMenuAction::kForward)
        return situation.webViewCanGoForward;
    if (action == MainMenuAction::kStop)
        return situation.webViewIsLoading;
    // The reverse of Stop: once the checks above have passed, exactly one of the two is enabled.
    if (action == MainMenuAction::kReload)
        return !situation.webViewIsLoading;
    // Names not listed above end here too, so a new command is enabled whenever the host is idle
    // unless it gets its own test.
    return true;
}

std::string FullScreenMenuTitle(bool fullScreen)
{
    return std::string(fullScreen ? "Exit" : "Enter") + " Full Screen";
}
