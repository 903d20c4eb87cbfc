// The host's engine start and stop.
#include "Foundation/VarOriruri.h"
#include "Host/AppHost.h"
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
    CrawlerHostState.exchange(kHostTerminating);
    CVarOriruri::Term();
}
