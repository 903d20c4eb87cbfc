#pragma once
// What the foundation asks of the settings, which sit above it: the folders
// the log and the ZIP package writer fall back on, and what the log writes
// about the settings when it starts and stops. The settings layer installs
// its answers when the program loads (Settings/Prefs.cpp); until then, and in
// a program without the settings, the folders are empty and nothing is
// written about the settings.
#include "Platform/StringTypes.h"

class CDebugContext;

struct CSettingsAccess
{
    // The per-user data folder, ending in "/".
    OsString (*dataFolder)() = nullptr;
    // The resources folder of the global settings, ending in "/".
    OsString (*resourcesFolder)() = nullptr;
    // The web-view kind the log names when it starts.
    int (*webView)() = nullptr;
    // Writes the settings dump to the log.
    void (*dump)(const CDebugContext& context) = nullptr;
};

// Installs the settings' answers; the table must outlive every caller.
void SetSettingsAccess(const CSettingsAccess* access);
// The installed answers, or an empty table.
const CSettingsAccess& GetSettingsAccess();
