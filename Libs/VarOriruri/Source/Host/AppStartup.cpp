// The host's engine start and stop.
#include "Engine/VarOriruri.h"
#include "Host/AppScan.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"

void AppInit()
{
    g_thePrefs.m_documentExtension = OsString(L".") + L"site";
    CVarOriruri::Init(1);
    AppGetBrowserControl();
    CrawlerHostState.exchange(kHostIdle);
}

void AppTerm()
{
    // Set before anything is stopped, so that an AppStopBusy call during the shutdown leaves the
    // state terminating instead of idle.
    CrawlerHostState.exchange(kHostTerminating);
    AppEndScanQueue();
    CVarOriruri::Term();
}
