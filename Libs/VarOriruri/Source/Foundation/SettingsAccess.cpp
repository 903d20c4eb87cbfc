// The settings' answers to the foundation.
#include "Foundation/SettingsAccess.h"

#include <atomic>

namespace
{

constexpr CSettingsAccess kNoSettings{};
// Constant-initialised, so it is ready before any static initialiser runs.
constinit std::atomic<const CSettingsAccess*> g_settingsAccess{&kNoSettings};

} // namespace

void SetSettingsAccess(const CSettingsAccess* access)
{
    g_settingsAccess.store(access ? access : &kNoSettings);
}

const CSettingsAccess& GetSettingsAccess()
{
    return *g_settingsAccess.load();
}
