/*
 * Converts the error-check settings between their stored form and the values the pane model holds.
 * A limit is held as a flag plus a number; when the flag is off, Load puts in a default number and
 * Save writes the stored "no limit" value instead of that number.
 */
#include "ScanOptions/ErrorsPaneModel.h"

#include "ScanOptions/ScanOptionsFieldLimits.h"
#include "ScanOptions/ScanOptionsRuleAccess.h"
#include "ScanOptions/TokenList.h"
#include "Settings/Prefs.h"

const std::array<ErrorsPaneModel::SpellingLanguage, 6> ErrorsPaneModel::kSpellingLanguages{{
    {"No Spell Check", L""},
    {"English (US)", L"en-us"},
    {"English (Canada)", L"en-ca"},
    {"English (UK)", L"en-gb"},
    {"English (Australia)", L"en-au"},
    {"Fran\u00e7ais", L"fr"},
}};

// A step of 100 up from 1 gives 101, and one down from 9999 gives 9899; both are moved to the
// nearest hundred. Other values pass unchanged, so a typed 250 stays 250.
int64_t ErrorsPaneModel::PageWeightStepped(int64_t value)
{
    if (value == 101)
        return 100;
    if (value == 9899)
        return 9900;
    return value;
}

void ErrorsPaneModel::Load(const CPrefs& prefs, const ScanOptionsRuleAccess& rules)
{
    errorsClass.Load(rules);

    // Starts at the last entry and searches only those before it, so a code that matches none
    // keeps index 5.
    spellingLanguage = static_cast<int>(kSpellingLanguages.size()) - 1;
    for (size_t i = 0; i + 1 < kSpellingLanguages.size(); ++i)
        if (prefs.m_spellingLanguage.m_value == kSpellingLanguages[i].code)
            spellingLanguage = static_cast<int>(i);
    ignoreCapitalized = (prefs.m_spellingOptions.m_value & kIgnoreCapitalised) != 0;

    forbiddenText = TokenList::FromList(prefs.m_errKeywords);
    requiredText = TokenList::FromList(prefs.m_requiredKeywords);

    // Both the rule and a nonzero weight are needed for a limit.
    pageWeightLimited = rules.GetEnabledValueForRule(kMaxWeightRuleId) && prefs.m_maxPageWeight.m_value != 0;
    // Stored in bytes but held in KB, and the division drops the remainder: 512500 becomes 500 and
    // is saved as 512000.
    pageWeightKb = pageWeightLimited
                       ? ScanOptionsFieldLimits::Hold(ScanOptionsFieldLimits::Field::MaximumPageWeight,
                                                      prefs.m_maxPageWeight.m_value / 1024)
                       : kPageWeightShownWithoutLimit;

    externalLinksLimited = prefs.m_maxExternalPageCount.m_value != kUnlimitedExternalPages;
    externalLinks = externalLinksLimited
                        ? ScanOptionsFieldLimits::Hold(ScanOptionsFieldLimits::Field::ExternalLinks,
                                                       prefs.m_maxExternalPageCount.m_value)
                        : kExternalPagesShownWithoutLimit;
}

void ErrorsPaneModel::Save(CPrefs& prefs, const ScanOptionsRuleAccess& rules) const
{
    errorsClass.Save(rules);
    prefs.m_spellingLanguage.m_value = kSpellingLanguages.at(static_cast<size_t>(spellingLanguage)).code;
    // Only this one bit changes; the other spelling options keep their stored values.
    if (ignoreCapitalized)
        prefs.m_spellingOptions.m_value |= kIgnoreCapitalised;
    else
        prefs.m_spellingOptions.m_value &= ~kIgnoreCapitalised;
    TokenList::Store(forbiddenText, prefs, &CPrefs::m_errKeywords, &CPrefs::AddErrorKeyword);
    TokenList::Store(requiredText, prefs, &CPrefs::m_requiredKeywords, &CPrefs::AddRequiredKeyword);
    prefs.m_maxPageWeight.m_value = pageWeightLimited ? pageWeightKb * 1024 : 0;
    prefs.m_maxExternalPageCount.m_value = externalLinksLimited ? externalLinks : kUnlimitedExternalPages;
}
