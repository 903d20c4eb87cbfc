#pragma once
// The check box of a rule class, or of one category of a class: on when the
// rule set holds it enabled; saving sets its state from the box (0 on, 2
// off; a fixed class and anything the rule set does not hold keep theirs).
#include "Platform/StringTypes.h"

class ScanOptionsRuleAccess;

struct RuleSwitch
{
    // Empty for a class's own box.
    utfstring categoryId;
    utfstring classCode;
    bool on = false;

    void Load(const ScanOptionsRuleAccess& rules);
    void Save(const ScanOptionsRuleAccess& rules) const;

    bool operator==(const RuleSwitch&) const = default;
};
