#pragma once
// Everything the scan-options window edits, apart from any window: the
// four shown panes (Blocks, Links, Maps, Advanced) and the checkpoint
// settings that are not shown but are loaded and saved with them. Loading
// reads the settings object and the rule set; saving writes every value
// back in a fixed order and touches nothing else. Until Save runs, nothing
// the panes hold reaches the settings, so a cancelled window changes nothing.
#include "ScanOptions/AccessibilityPaneModel.h"
#include "ScanOptions/AdvancedPaneModel.h"
#include "ScanOptions/BlocksPaneModel.h"
#include "ScanOptions/CompatibilityPaneModel.h"
#include "ScanOptions/ErrorsPaneModel.h"
#include "ScanOptions/LinksPaneModel.h"
#include "ScanOptions/MapsPaneModel.h"
#include "ScanOptions/RuleSwitch.h"
#include "ScanOptions/SearchPaneModel.h"
#include "ScanOptions/StandardsPaneModel.h"

#include <string>

class CPrefs;
class CRuleSet;

struct ScanOptionsModel
{
    // The shown tabs, top to bottom.
    enum Tab
    {
        kBlocksTab,
        kLinksTab,
        kMapsTab,
        kAdvancedTab,
        kTabCount
    };
    static constexpr const char* kTabTitles[kTabCount] = {"Blocks", "Links", "Maps", "Advanced"};

    struct Problem
    {
        Tab tab = kBlocksTab;
        std::string message; // empty: nothing wrong
    };

    BlocksPaneModel blocks;
    LinksPaneModel links;
    MapsPaneModel maps;
    AdvancedPaneModel advanced;
    ErrorsPaneModel errors;
    AccessibilityPaneModel accessibility;
    CompatibilityPaneModel compatibility;
    SearchPaneModel search;
    StandardsPaneModel standards;
    RuleSwitch usability{"", "USE"};

    void Load(const CPrefs& prefs, CRuleSet& ruleSet);
    // Writes every value; call only when Validate found nothing.
    void Save(CPrefs& prefs, CRuleSet& ruleSet) const;
    // The first value that cannot be saved, with its tab.
    Problem Validate() const;
    // The tab a window opens on: the remembered one, or Blocks when that is
    // not a tab.
    static Tab TabToOpen(int remembered);

    bool operator==(const ScanOptionsModel&) const = default;
};
