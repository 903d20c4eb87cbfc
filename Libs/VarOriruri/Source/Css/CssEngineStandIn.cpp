// STAND-IN for the style sheet engine; see CssEngineStandIn.h.
#include "Css/CssEngineStandIn.h"

#include <atomic>

namespace
{
std::atomic<bool> g_defaultStyleSheet{false};
}

void CCssEngine::Init()
{
    g_defaultStyleSheet = true;
}

void CCssEngine::Term()
{
    g_defaultStyleSheet = false;
}

bool CCssEngine::HasDefaultStyleSheet()
{
    return g_defaultStyleSheet;
}
