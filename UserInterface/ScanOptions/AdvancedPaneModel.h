#pragma once
// The Advanced pane: how pages whose scripts change them are treated,
// sign-in, the delay between pages, the time allowed for a page and the
// user agent the crawl announces.
#include "Platform/StringTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CPrefs;

struct AdvancedPaneModel
{
    struct SliderRange
    {
        int64_t minimum;
        int64_t maximum;
        int64_t step;
    };
    // Milliseconds between page requests ("PageDelay").
    static constexpr SliderRange kServerLoadRange{0, 10000, 100};
    // Milliseconds allowed for a page ("PageTimeout").
    static constexpr SliderRange kPageTimeoutRange{5000, 600000, 1000};

    // The tag of the chosen script treatment: the stored "ParseJavaScript".
    int jsDomChanges = 2;
    bool authenticateOn = false;
    int64_t serverLoad = 100;
    int64_t pageTimeout = 180000;
    // The user-agent box's text and its two items (the web view's own agent
    // and the product token), UTF-8.
    std::string userAgent;
    std::vector<std::string> userAgentItems;

    void Load(const CPrefs& prefs);
    void Save(CPrefs& prefs) const;

    // "0.1 secs delay per page" for 100.
    static std::string FormatServerLoad(int32_t milliseconds);
    // "03:00 min:sec" for 180000.
    static std::string FormatPageTimeout(int32_t milliseconds);

    bool operator==(const AdvancedPaneModel&) const = default;
};
