// STAND-IN, until the settings object is built: the defaults of the
// settings the client reads, changeable by tests through
// SetBrowserSettingsStandIn. With the settings object in place this file
// reads g_thePrefs instead.
#include "WebAccess/BrowserSettings.h"

#include <mutex>

namespace
{
std::mutex g_mutex;
CBrowserSettings g_settings;
} // namespace

void SetBrowserSettingsStandIn(const CBrowserSettings& settings)
{
    std::lock_guard<std::mutex> hold(g_mutex);
    g_settings = settings;
}

CBrowserSettings ReadBrowserSettings()
{
    std::lock_guard<std::mutex> hold(g_mutex);
    return g_settings;
}
