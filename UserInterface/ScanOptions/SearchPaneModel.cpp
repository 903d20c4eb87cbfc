/*
 * Carries the search rule states and the keywords through load and save, cutting keywords into
 * single words on the way out.
 */
#include "ScanOptions/SearchPaneModel.h"

#include "ScanOptions/TokenList.h"
#include "Settings/Prefs.h"

void SearchPaneModel::Load(const CPrefs& prefs, const ScanOptionsRuleAccess& rules)
{
    searchClass.Load(rules);
    for (RuleSwitch& category : categories)
        category.Load(rules);
    keywords = TokenList::FromList(prefs.m_seoKeywords);
}

void SearchPaneModel::Save(CPrefs& prefs, const ScanOptionsRuleAccess& rules) const
{
    searchClass.Save(rules);
    for (const RuleSwitch& category : categories)
        category.Save(rules);
    // Whatever was typed, a keyword is one word.
    std::vector<utfstring> words;
    // A keyword "red shoes" is stored as "red" and "shoes", and one made only of blanks adds
    // nothing.
    for (const utfstring& keyword : keywords)
        for (utfstring& word : TokenList::Split(keyword, TokenList::Break::WhiteSpace))
            words.push_back(std::move(word));
    TokenList::Store(words, prefs, &CPrefs::m_seoKeywords, &CPrefs::AddSeoKeyword);
}
