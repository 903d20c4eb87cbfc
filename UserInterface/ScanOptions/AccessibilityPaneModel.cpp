/*
 * Translates between the choices shown in the accessibility pane and the rule set and preferences
 * behind them. Load turns enabled rule categories, priorities and the stored reading age into list
 * positions; Save turns the positions back. Save's order matters, since the preset chosen last can
 * change categories written before it.
 */
#include "ScanOptions/AccessibilityPaneModel.h"

#include "ScanOptions/ScanOptionsRuleAccess.h"
#include "Settings/Prefs.h"
#include "Settings/RuleSet.h"

#include <algorithm>

// The order is part of the logic: an entry's position is version * 3 + level, and the code below
// reads a version's category from its first entry.
const std::array<AccessibilityPaneModel::WcagChoice, 9> AccessibilityPaneModel::kWcagChoices{{
    {"WCAG 2.0 A", "AccWcag2", 1},
    {"WCAG 2.0 AA", "AccWcag2", 2},
    {"WCAG 2.0 AAA", "AccWcag2", 3},
    {"WCAG 2.1 A", "AccWcag2.1", 1},
    {"WCAG 2.1 AA", "AccWcag2.1", 2},
    {"WCAG 2.1 AAA", "AccWcag2.1", 3},
    {"WCAG 2.2 A", "AccWcag2.2", 1},
    {"WCAG 2.2 AA", "AccWcag2.2", 2},
    {"WCAG 2.2 AAA", "AccWcag2.2", 3},
}};

const std::array<AccessibilityPaneModel::ReadingAge, 3> AccessibilityPaneModel::kReadingAges{{
    {"Universal (e.g. Readers Digest)", 7},
    {"High School (e.g. New York Times)", 12},
    {"Advanced (e.g. Harvard Law Review)", 30},
}};

namespace
{
// The three WCAG versions, each with its A, AA and AAA choices in a row.
constexpr int kWcagVersions = 3;
constexpr const char* kClass = "ACC";
} // namespace

void AccessibilityPaneModel::LoadWcag(const ScanOptionsRuleAccess& rules)
{
    // The first enabled version in the order 2.0, 2.1, 2.2 wins; its
    // maximum priority picks the level (1 or less A, 2 AA, else AAA).
    wcag = true;
    // Shown when no version is enabled; the loop then runs out and the box is cleared below.
    wcagChoice = kWcag20AAA;
    for (int version = 0; version < kWcagVersions; ++version)
    {
        const char* const category = kWcagChoices[version * 3].categoryId;
        if (!rules.GetEnabledValueForRuleCategory(category, kClass))
            continue;
        const int16_t priority = rules.GetMaxPriorityForRuleCategory(category, kClass);
        // For example, version 2.1 (1) with priority 2 gives 1 * 3 + 1 = 4, which is "WCAG 2.1
        // AA".
        wcagChoice = version * 3 + (priority <= 1 ? 0 : priority == 2 ? 1 : 2);
        return;
    }
    wcag = false;
}

void AccessibilityPaneModel::SaveWcag(const ScanOptionsRuleAccess& rules) const
{
    // A position outside the table throws here, before any rule is changed.
    const WcagChoice& choice = kWcagChoices.at(static_cast<size_t>(wcagChoice));
    for (int version = 0; version < kWcagVersions; ++version)
    {
        const char* const category = kWcagChoices[version * 3].categoryId;
        // Turns the other versions off, so that the next LoadWcag does not stop at an earlier one.
        // With the box cleared, the chosen version is turned off below as well.
        if (category != std::string_view(choice.categoryId))
            rules.SetRuleCategoryEnabled(category, kClass, false);
    }
    rules.SetMaxPriority(choice.maxPriority, choice.categoryId, kClass);
    rules.SetRuleCategoryEnabled(choice.categoryId, kClass, wcag);
}

void AccessibilityPaneModel::Load(const CPrefs& prefs, const ScanOptionsRuleAccess& rules)
{
    accessibilityClass.Load(rules);
    LoadWcag(rules);
    section508.Load(rules);
    matterhorn.Load(rules);

    // Without the preset group the drop-down keeps what it held.
    if (const CPresetGroup* const group = rules.GetRuleSet().FindPresetGroup(kPresetGroupId))
    {
        atCompatibilityPresets.clear();
        atCompatibility = -1;
        for (const auto& [id, preset] : group->m_presets)
        {
            // The list's size before the entry is added is the entry's own position. If no preset
            // is the current one, -1 stays and Save selects none.
            if (preset->m_id == group->m_currentPreset && atCompatibility < 0)
                atCompatibility = static_cast<int>(atCompatibilityPresets.size());
            atCompatibilityPresets.push_back({preset->m_id, preset->m_name});
        }
    }

    const int64_t age = prefs.m_minReadingAge.m_value;
    // Ages between the stored steps go to the next higher choice: 10 shows as the second one and
    // is saved as 12. Anything above 12 becomes the third, stored as 30.
    readingAge = age <= 7 ? 0 : age <= 12 ? 1 : 2;
}

void AccessibilityPaneModel::Save(CPrefs& prefs, const ScanOptionsRuleAccess& rules) const
{
    accessibilityClass.Save(rules);
    SaveWcag(rules);
    section508.Save(rules);
    matterhorn.Save(rules);
    // After the WCAG and Section 508 boxes: a preset naming those categories wins.
    if (atCompatibility >= 0 && atCompatibility < static_cast<int>(atCompatibilityPresets.size()))
        rules.GetRuleSet().SelectPreset(atCompatibilityPresets[static_cast<size_t>(atCompatibility)].id);
    prefs.m_minReadingAge.m_value = kReadingAges.at(static_cast<size_t>(readingAge)).stored;
}
