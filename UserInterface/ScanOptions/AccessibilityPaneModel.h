#pragma once
// The Accessibility checkpoints: the rule class "ACC", the WCAG version and
// level, Section 508, Matterhorn, the assistive-technology compatibility
// preset and the reading age. The window does not show them; it loads and
// saves them with the rest, so a save normalises them to what these
// choices can express.
#include "Platform/StringTypes.h"
#include "ScanOptions/RuleSwitch.h"

#include <array>
#include <cstdint>
#include <vector>

class CPrefs;
class ScanOptionsRuleAccess;

struct AccessibilityPaneModel
{
    struct WcagChoice
    {
        const char* title;
        const char* categoryId;
        int16_t maxPriority;
    };
    static const std::array<WcagChoice, 9> kWcagChoices;
    static constexpr int kWcag20AAA = 2;
    struct ReadingAge
    {
        const char* title;
        int64_t stored;
    };
    static const std::array<ReadingAge, 3> kReadingAges;
    struct Preset
    {
        utfstring id;
        utfstring name;
        bool operator==(const Preset&) const = default;
    };
    static constexpr const char* kPresetGroupId = "PresetsAccCompat";

    RuleSwitch accessibilityClass{"", "ACC"};
    bool wcag = true;
    int wcagChoice = kWcag20AAA;
    RuleSwitch section508{"AccSection508-2017", "ACC"};
    RuleSwitch matterhorn{"AccMatterhorn", "ACC"};
    std::vector<Preset> atCompatibilityPresets;
    // The chosen preset's position, or -1 for none.
    int atCompatibility = -1;
    int readingAge = 2;

    bool AreGroupControlsEnabled() const { return accessibilityClass.on; }
    bool IsWcagDropDownEnabled() const { return accessibilityClass.on && wcag; }

    void Load(const CPrefs& prefs, const ScanOptionsRuleAccess& rules);
    void Save(CPrefs& prefs, const ScanOptionsRuleAccess& rules) const;

    bool operator==(const AccessibilityPaneModel&) const = default;

private:
    void LoadWcag(const ScanOptionsRuleAccess& rules);
    void SaveWcag(const ScanOptionsRuleAccess& rules) const;
};
