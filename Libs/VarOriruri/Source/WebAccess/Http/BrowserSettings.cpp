#include "WebAccess/Http/BrowserSettings.h"

#include "Foundation/Text/TextConversion.h"
#include "Settings/Prefs.h"

CBrowserSettings ReadBrowserSettings()
{
    CBrowserSettings settings;
    settings.m_pageTimeoutMs = g_thePrefs.m_pageTimeout.m_value;
    settings.m_autoLogin = g_thePrefs.m_autoLogin.m_value;
    OsString agent;
    g_thePrefs.GetUserAgent(agent, -1);
    // Without a web view there is no web view's agent to send: the program
    // names itself rather than sending none.
    if (agent.empty())
        g_thePrefs.GetUserAgent(agent, 1);
    settings.m_userAgent = OsToUtf8(agent);
    settings.m_tmpDir = g_thePrefs.m_tmpDir;
    settings.m_useContentSniffing = g_thePrefs.m_useContentSniffing.m_value != 0;
    return settings;
}
