/*
 * Hands load and save on to each pane model, wrapping the rule set in a short-lived accessor for
 * the panes that hold rule states. Save checks nothing itself, so Validate has to come first.
 */
#include "ScanOptions/ScanOptionsModel.h"

#include "ScanOptions/ScanOptionsRuleAccess.h"
#include "Settings/Prefs.h"
#include "Settings/RuleSet.h"

void ScanOptionsModel::Load(const CPrefs& prefs, CRuleSet& ruleSet)
{
    const ScanOptionsRuleAccess rules(ruleSet);
    maps.Load(prefs);
    links.Load(prefs);
    blocks.Load(prefs);
    advanced.Load(prefs);
    errors.Load(prefs, rules);
    accessibility.Load(prefs, rules);
    compatibility.Load(rules);
    search.Load(prefs, rules);
    standards.Load(rules);
    usability.Load(rules);
}

void ScanOptionsModel::Save(CPrefs& prefs, CRuleSet& ruleSet) const
{
    const ScanOptionsRuleAccess rules(ruleSet);
    maps.Save(prefs);
    blocks.Save(prefs);
    links.Save(prefs);
    advanced.Save(prefs);
    errors.Save(prefs, rules);
    accessibility.Save(prefs, rules);
    compatibility.Save(rules);
    search.Save(prefs, rules);
    standards.Save(rules);
    usability.Save(rules);
}

ScanOptionsModel::Problem ScanOptionsModel::Validate() const
{
    // Blocks is checked before Links, so when both hold a bad value the Blocks one is reported;
    // the other panes are not checked.
    if (std::string message = blocks.Validate(); !message.empty())
        return {kBlocksTab, std::move(message)};
    if (std::string message = links.Validate(); !message.empty())
        return {kLinksTab, std::move(message)};
    return {};
}

ScanOptionsModel::Tab ScanOptionsModel::TabToOpen(int remembered)
{
    // kTabCount is 4, so 3 opens Advanced, while -1 and 4 both open Blocks.
    return remembered >= 0 && remembered < kTabCount ? static_cast<Tab>(remembered) : kBlocksTab;
}
