#pragma once
// The Search checkpoints: the rule class "SEO", its five guideline
// categories and the keywords looked for ("SEO Keyword List", one word
// each). The window does not show them; it loads and saves them with the rest.
#include "Platform/StringTypes.h"
#include "ScanOptions/RuleSwitch.h"

#include <array>
#include <vector>

class CPrefs;
class ScanOptionsRuleAccess;

struct SearchPaneModel
{
    RuleSwitch searchClass{"", "SEO"};
    // Google, Yahoo, Bing, robots.txt and best-practice guidelines.
    std::array<RuleSwitch, 5> categories{{{"SeoGoogle", "SEO"},
                                          {"SeoYahoo", "SEO"},
                                          {"SeoMsn", "SEO"},
                                          {"SeoRobotsTxt", "SEO"},
                                          {"SeoOther", "SEO"}}};
    std::vector<utfstring> keywords;

    bool AreGroupControlsEnabled() const { return searchClass.on; }

    void Load(const CPrefs& prefs, const ScanOptionsRuleAccess& rules);
    void Save(CPrefs& prefs, const ScanOptionsRuleAccess& rules) const;

    bool operator==(const SearchPaneModel&) const = default;
};
