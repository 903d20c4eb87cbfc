#pragma once
// The Standards checkpoints: the rule class "W3C" and its categories for
// HTML 4 and XHTML validation, HTML5 validation and deprecated features.
// The window does not show them; it loads and saves them with the rest.
#include "ScanOptions/RuleSwitch.h"

#include <array>

class ScanOptionsRuleAccess;

struct StandardsPaneModel
{
    RuleSwitch standardsClass{"", "W3C"};
    std::array<RuleSwitch, 3> categories{{{"W3cHtml", "W3C"}, {"W3cHtml5", "W3C"}, {"W3cDepr", "W3C"}}};

    bool AreGroupControlsEnabled() const { return standardsClass.on; }

    void Load(const ScanOptionsRuleAccess& rules);
    void Save(const ScanOptionsRuleAccess& rules) const;

    bool operator==(const StandardsPaneModel&) const = default;
};
