#pragma once
// Engine start-up and shut-down. The host calls Init once after it has
// started and Term once when it terminates, both on its main thread while
// no other engine thread runs. Neither catches anything: a step that fails
// throws its CError* and the steps after it do not run.
class CVarOriruri
{
public:
    // A non-zero flag loads the rule set and the web's status images.
    static void Init(int loadRules);
    static void Term();
};
