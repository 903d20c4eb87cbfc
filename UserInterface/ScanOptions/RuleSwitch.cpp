/*
 * Copies one check box's state between the window's model and the rule set, an empty category id
 * choosing the class's own state over a category's.
 */
#include "ScanOptions/RuleSwitch.h"

#include "ScanOptions/ScanOptionsRuleAccess.h"

void RuleSwitch::Load(const ScanOptionsRuleAccess& rules)
{
    on = categoryId.empty() ? rules.GetEnabledValueForRuleClass(classCode)
                            : rules.GetEnabledValueForRuleCategory(categoryId, classCode);
}

void RuleSwitch::Save(const ScanOptionsRuleAccess& rules) const
{
    if (categoryId.empty())
        rules.SetRuleClassEnabled(classCode, on);
    else
        rules.SetRuleCategoryEnabled(categoryId, classCode, on);
}
