/*
 * Carries the crawl settings between CPrefs and the plain values that the pane's view fills and
 * reads. Load brings the stored numbers into the range the controls can show, and Save limits them
 * again, so an out-of-range delay or time-out is rewritten by a load followed by a save.
 */
#include "ScanOptions/AdvancedPaneModel.h"

#include "Foundation/Text/TextConversion.h"
#include "Settings/Prefs.h"

#include <algorithm>
#include <cstdio>

namespace
{

int64_t OnSlider(const AdvancedPaneModel::SliderRange& range, int64_t value)
{
    return std::clamp(value, range.minimum, range.maximum);
}

OsString AgentOf(const CPrefs& prefs, int64_t choice)
{
    OsString agent;
    prefs.GetUserAgent(agent, choice);
    return agent;
}

} // namespace

void AdvancedPaneModel::Load(const CPrefs& prefs)
{
    const int64_t parse = prefs.m_useJavaScript.m_value;
    // Any stored value other than 0 and 2 becomes 1, which keeps the result a valid index for the
    // view's three radio buttons.
    jsDomChanges = parse == 2 ? 2 : parse != 0 ? 1 : 0;
    authenticateOn = prefs.m_autoLogin.m_value != 0;
    serverLoad = OnSlider(kServerLoadRange, prefs.m_pageDelay.m_value);
    pageTimeout = OnSlider(kPageTimeoutRange, prefs.m_pageTimeout.m_value);
    userAgent = OsToUtf8(AgentOf(prefs, -1));
    userAgentItems = {OsToUtf8(AgentOf(prefs, 0)), OsToUtf8(AgentOf(prefs, 1))};
}

void AdvancedPaneModel::Save(CPrefs& prefs) const
{
    prefs.m_useJavaScript.m_value = jsDomChanges == 0 ? 0 : jsDomChanges == 2 ? 2 : 1;
    // Treatments 1 and 2 both store 1 here; only m_useJavaScript keeps them apart.
    prefs.m_runJavaScript.m_value = jsDomChanges == 0 ? 0 : 1;
    prefs.m_pageDelay.m_value = OnSlider(kServerLoadRange, serverLoad);
    prefs.m_pageTimeout.m_value = OnSlider(kPageTimeoutRange, pageTimeout);
    prefs.m_autoLogin.m_value = authenticateOn ? 1 : 0;
    // The typed text is compared as wide text with the web view's own agent,
    // then with the product token; anything else is a custom agent.
    const OsString typed = Utf8ToOs(userAgent.c_str());
    // Agent 0 is tried first, so it wins if both agents have the same text. Neither match touches
    // m_userAgentString, so an earlier custom agent stays stored.
    if (typed == AgentOf(prefs, 0))
        prefs.m_userAgent.m_value = 0;
    else if (typed == AgentOf(prefs, 1))
        prefs.m_userAgent.m_value = 1;
    else
    {
        prefs.m_userAgent.m_value = 2;
        OsString custom = typed;
        SanitizeUserAgent(custom);
        prefs.m_userAgentString.m_value = custom;
    }
}

std::string AdvancedPaneModel::FormatServerLoad(int32_t milliseconds)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f secs delay per page", milliseconds / 1000.0);
    return text;
}

std::string AdvancedPaneModel::FormatPageTimeout(int32_t milliseconds)
{
    // For 185000 this gives 3 minutes and 185 - 180 = 5 seconds, shown as "03:05 min:sec".
    const int minutes = milliseconds / 60000;
    const int seconds = milliseconds / 1000 - 60 * minutes;
    char text[64];
    std::snprintf(text, sizeof text, "%s%i:%s%i min:sec", milliseconds < 600000 ? "0" : "", minutes,
                  seconds > 9 ? "" : "0", seconds);
    return text;
}
