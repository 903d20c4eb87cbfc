#pragma once
// The rule-set accessors the scan-options panes share. A rule class is named
// by its code ("ERR"), a category by its id within a class, a rule by its id.
// State 0 is enabled, 2 disabled; a class in state 5 is fixed and keeps its
// state. What the rule set does not hold reads as not enabled, with a
// maximum priority and a first version of 0, and setting it changes nothing.
#include "Platform/StringTypes.h"

#include <cstdint>

class CRuleSet;

class ScanOptionsRuleAccess
{
public:
    explicit ScanOptionsRuleAccess(CRuleSet& ruleSet) : m_ruleSet(ruleSet) {}

    bool GetEnabledValueForRule(const utfstring& ruleId) const;
    bool GetEnabledValueForRuleClass(const utfstring& classCode) const;
    bool GetEnabledValueForRuleCategory(const utfstring& categoryId, const utfstring& classCode) const;
    int16_t GetMaxPriorityForRuleCategory(const utfstring& categoryId, const utfstring& classCode) const;
    double GetVersionFromForRuleCategory(const utfstring& categoryId, const utfstring& classCode) const;

    void SetRuleEnabled(const utfstring& ruleId, bool enabled) const;
    void SetRuleClassEnabled(const utfstring& classCode, bool enabled) const;
    void SetRuleCategoryEnabled(const utfstring& categoryId, const utfstring& classCode, bool enabled) const;
    void SetMaxPriority(int16_t priority, const utfstring& categoryId, const utfstring& classCode) const;
    void SetVersionFrom(double version, const utfstring& categoryId, const utfstring& classCode) const;

    CRuleSet& GetRuleSet() const { return m_ruleSet; }

private:
    CRuleSet& m_ruleSet;
};
