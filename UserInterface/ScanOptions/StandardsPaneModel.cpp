/*
 * Passes load and save on to the class switch and then to each category switch, using the rule set
 * alone.
 */
#include "ScanOptions/StandardsPaneModel.h"

void StandardsPaneModel::Load(const ScanOptionsRuleAccess& rules)
{
    standardsClass.Load(rules);
    for (RuleSwitch& category : categories)
        category.Load(rules);
}

void StandardsPaneModel::Save(const ScanOptionsRuleAccess& rules) const
{
    standardsClass.Save(rules);
    for (const RuleSwitch& category : categories)
        category.Save(rules);
}
