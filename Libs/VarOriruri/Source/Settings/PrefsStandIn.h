#pragma once
// STAND-IN, until the settings object is built: only what engine start-up,
// shut-down and the log ask of the settings (the data folder, the stop
// words, the web-view kind, the dump and Term). The settings object's own
// unit replaces this file and its .cpp; the callers keep these names.
#include "Foundation/StringTypes.h"

class CDebugContext;

class CPrefs
{
public:
    // Writes the settings to the store when the host allows it; the stand-in
    // holds no settings and only counts the calls.
    static void Term();
    // Writes the settings dump into the log at level 8.
    void Dump(CDebugContext* context) const;
    // The web-view kind.
    static int GetWebView() { return 2; }

    // The extension of saved documents, set by the host at start-up.
    OsString m_siteFileExt;
    int m_termCalls = 0;
};

extern CPrefs g_thePrefs;

// The per-user data folder, ending in "/": $XDG_DATA_HOME (else
// ~/.local/share), then "Quorvane Software/Quorvane/"; each level is
// created when missing.
OsString GetAppDataFolder();

// The stop-word list, loaded from host text 50008 at start-up.
extern utfstring g_stopWords;
void LoadStopWords();
