#pragma once
// Which commands of the main menu can be chosen now. The rule looks only at
// what the program is doing, so it lives apart from any window: the main
// window gathers the situation and applies the answer to its actions each
// time something it depends on changes.
#include <cstdint>
#include <string>
#include <string_view>

struct MainMenuSituation
{
    // Some window runs modally (a dialog or a window over the main window).
    bool modalWindowShown = false;
    // The engine host's state (1 idle).
    int32_t hostState = 0;
    bool mainWindowExists = false;
    bool windowManagerExists = false;
    bool currentMapExists = false;
    // The current map's style draws charts and its site carries imported data.
    bool graphDataAvailable = false;
    // The main web view.
    bool webViewCanGoBack = false;
    bool webViewCanGoForward = false;
    bool webViewIsLoading = false;
    bool fullScreen = false;
};

// Whether the menu command of that detailed action name ("win.save-as",
// "app.quit") can be chosen. Nothing can while a window runs modally or the
// host is not idle (a scan, an open, a save or a pause) or there is no main
// window; the commands on the current map need one; the browser commands
// follow the web view; everything else can.
bool IsMainMenuActionEnabled(std::string_view action, const MainMenuSituation& situation);

// The full-screen command's title: "Enter Full Screen" or "Exit Full Screen".
std::string FullScreenMenuTitle(bool fullScreen);
