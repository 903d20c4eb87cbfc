#pragma once
// The Errors checkpoints: the rule class "ERR", spelling, forbidden and
// required texts, the largest page weight and the external page limit.
// The window does not show them; it loads and saves them with the rest.
#include "Platform/StringTypes.h"
#include "ScanOptions/RuleSwitch.h"

#include <array>
#include <cstdint>
#include <vector>

class CPrefs;
class ScanOptionsRuleAccess;

struct ErrorsPaneModel
{
    struct SpellingLanguage
    {
        const char* title;
        const wchar_t* code;
    };
    // The drop-down's titles and the "SpellingLanguage" each stands for;
    // the last also stands for every language not listed.
    static const std::array<SpellingLanguage, 6> kSpellingLanguages;
    static constexpr int kNoSpellCheck = 0;
    // The "SpellingOptions" bit for ignoring capitalised words.
    static constexpr int64_t kIgnoreCapitalised = 4;
    static constexpr int64_t kUnlimitedExternalPages = 2147483646;
    static constexpr int64_t kPageWeightShownWithoutLimit = 500;
    static constexpr int64_t kExternalPagesShownWithoutLimit = 20;
    // The rule whose state decides whether a page-weight limit shows.
    static constexpr const char* kMaxWeightRuleId = "ErrPageWeight";

    RuleSwitch errorsClass{"", "ERR"};
    int spellingLanguage = 1;
    bool ignoreCapitalized = true;
    std::vector<utfstring> forbiddenText;
    std::vector<utfstring> requiredText;
    bool pageWeightLimited = false;
    int64_t pageWeightKb = kPageWeightShownWithoutLimit;
    bool externalLinksLimited = false;
    int64_t externalLinks = kExternalPagesShownWithoutLimit;

    // What the class box enables: spelling, the text lists and the page weight.
    bool AreGroupControlsEnabled() const { return errorsClass.on; }
    bool IsIgnoreCapitalizedEnabled() const { return errorsClass.on && spellingLanguage != kNoSpellCheck; }
    bool IsPageWeightFieldEnabled() const { return errorsClass.on && pageWeightLimited; }
    bool IsExternalLinksFieldEnabled() const { return externalLinksLimited; }
    // The page-weight stepper lands on whole hundreds from the ends of its range.
    static int64_t PageWeightStepped(int64_t value);

    void Load(const CPrefs& prefs, const ScanOptionsRuleAccess& rules);
    void Save(CPrefs& prefs, const ScanOptionsRuleAccess& rules) const;

    bool operator==(const ErrorsPaneModel&) const = default;
};
