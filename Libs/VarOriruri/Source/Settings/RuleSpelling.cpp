// The spelling dictionaries as the settings export and import see them.
#include "Settings/RuleSpelling.h"

std::vector<CSpellingDictionaryInfo>& GetInstalledSpellingDictionaries()
{
    static std::vector<CSpellingDictionaryInfo> dictionaries;
    return dictionaries;
}

CUserSpellingDictionary& GetUserSpellingDictionary()
{
    static CUserSpellingDictionary dictionary;
    return dictionary;
}

void AddUserDictionaryWord(CUserSpellingDictionary& dictionary, const OsString& word)
{
    dictionary.m_changed = true;
    dictionary.m_words[word] = 1;
}
