#pragma once
// STAND-IN, until the rule set is built: engine start-up loads the global
// rule set and shut-down saves and frees it. This one holds no rules; it
// only notes whether it was loaded. The rule set's own unit replaces this
// file and its .cpp; the callers keep these names.
class CRuleSet
{
public:
    void Init() { m_loaded = true; }
    void Term() { m_loaded = false; }
    bool IsLoaded() const { return m_loaded; }

private:
    bool m_loaded = false;
};

extern CRuleSet g_theRuleSet;
