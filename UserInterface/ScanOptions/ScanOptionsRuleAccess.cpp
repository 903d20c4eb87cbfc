/*
 * Looks up a rule, class or category in the rule set on each call and reads or changes the entry
 * found there. Nothing is cached, so a change shows in the next read. Each lookup result is tested
 * for null, which is why a write to an unknown id is dropped without a report.
 */
#include "ScanOptions/ScanOptionsRuleAccess.h"

#include "Settings/RuleSet.h"

namespace
{

// A check box knows only two states, so saving replaces whatever other state a category had.
int32_t StateOf(bool enabled)
{
    return enabled ? kRuleStateOn : kRuleStateIgnored;
}

} // namespace

bool ScanOptionsRuleAccess::GetEnabledValueForRule(const utfstring& ruleId) const
{
    const CRule* const rule = m_ruleSet.FindRule(ruleId);
    return rule && rule->GetState() == kRuleStateOn;
}

bool ScanOptionsRuleAccess::GetEnabledValueForRuleClass(const utfstring& classCode) const
{
    const CRuleClass* const ruleClass = m_ruleSet.FindClass(classCode);
    // A fixed class also reads as off here, and SetRuleClassEnabled then leaves it fixed.
    return ruleClass && ruleClass->m_state == kRuleStateOn;
}

bool ScanOptionsRuleAccess::GetEnabledValueForRuleCategory(const utfstring& categoryId,
                                                           const utfstring& classCode) const
{
    // FindCategory takes the class code first, the reverse of this method's own order; both are
    // strings, so the compiler would not notice a swap.
    const CRuleCategory* const category = m_ruleSet.FindCategory(classCode, categoryId);
    return category && category->m_state == kRuleStateOn;
}

int16_t ScanOptionsRuleAccess::GetMaxPriorityForRuleCategory(const utfstring& categoryId,
                                                             const utfstring& classCode) const
{
    const CRuleCategory* const category = m_ruleSet.FindCategory(classCode, categoryId);
    // A missing category gives 0 too, so a caller cannot tell it from a stored 0.
    return category ? category->m_maxPriority : 0;
}

double ScanOptionsRuleAccess::GetVersionFromForRuleCategory(const utfstring& categoryId,
                                                            const utfstring& classCode) const
{
    const CRuleCategory* const category = m_ruleSet.FindCategory(classCode, categoryId);
    return category ? category->m_versionFrom : 0.0;
}

void ScanOptionsRuleAccess::SetRuleEnabled(const utfstring& ruleId, bool enabled) const
{
    if (CRule* const rule = m_ruleSet.FindRule(ruleId))
        rule->SetState(StateOf(enabled));
}

void ScanOptionsRuleAccess::SetRuleClassEnabled(const utfstring& classCode, bool enabled) const
{
    CRuleClass* const ruleClass = m_ruleSet.FindClass(classCode);
    // Without the test for fixed, saving an untouched window would turn a fixed class, which
    // loaded as off, into an ignored one.
    if (ruleClass && ruleClass->m_state != kRuleStateFixed)
        ruleClass->m_state = StateOf(enabled);
}

void ScanOptionsRuleAccess::SetRuleCategoryEnabled(const utfstring& categoryId, const utfstring& classCode,
                                                   bool enabled) const
{
    // Unlike a class, a category is written whatever its present state, and its class's state is
    // not consulted.
    if (CRuleCategory* const category = m_ruleSet.FindCategory(classCode, categoryId))
        category->m_state = StateOf(enabled);
}

void ScanOptionsRuleAccess::SetMaxPriority(int16_t priority, const utfstring& categoryId,
                                           const utfstring& classCode) const
{
    if (CRuleCategory* const category = m_ruleSet.FindCategory(classCode, categoryId))
        category->m_maxPriority = priority;
}

void ScanOptionsRuleAccess::SetVersionFrom(double version, const utfstring& categoryId,
                                           const utfstring& classCode) const
{
    if (CRuleCategory* const category = m_ruleSet.FindCategory(classCode, categoryId))
        category->m_versionFrom = version;
}
