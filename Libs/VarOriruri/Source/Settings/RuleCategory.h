#pragma once
// One guideline or target inside a rule class (an accessibility standard, a
// browser): its state, the largest rule priority it switches on and the
// range of browser versions it asks for.
#include "Foundation/Archive/PersistentObj.h"
#include "Platform/StringTypes.h"

#include <cstdint>

// Rule, category and class states: 0 on, anything else off; 5 is also fixed
// (stored settings, presets and imports leave it alone).
inline constexpr int32_t kRuleStateOn = 0;
inline constexpr int32_t kRuleStateIgnoredForCrawl = 1;
inline constexpr int32_t kRuleStateIgnored = 2;
inline constexpr int32_t kRuleStateFixed = 5;
// The version that stands for "the latest only".
inline constexpr double kLatestVersion = 100000.0;

// A state read from a file or a setting: values not below 6 (taken as
// unsigned) become 2.
int32_t NormaliseRuleState(long state);

class CRuleCategory : public CPersistentObj
{
public:
    CRuleCategory() = default;
    CRuleCategory(const CRuleCategory&) = default;
    CRuleCategory& operator=(const CRuleCategory&) = default;
    ~CRuleCategory() override = default;

    // Schema 2: state, maximum priority, id, version-from, version-to;
    // schema 1 ends after the id.
    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    uint32_t GetClassTag() const override { return MakeClassTag("RulC"); }
    uint16_t GetSchema() const override { return 2; }

    int32_t m_state = 0;
    int16_t m_maxPriority = 6;
    utfstring m_id;
    double m_versionFrom = 0.0;
    double m_versionTo = kLatestVersion;
    double m_earliestVersion = 0.0;
    double m_earliestCommonVersion = 0.0;
    double m_latestVersion = kLatestVersion;
    utfstring m_fullName;
};
