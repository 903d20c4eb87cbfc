// STAND-IN for the rule set; see RuleSetStandIn.h.
#include "Settings/RuleSetStandIn.h"

CRuleSet g_theRuleSet;
