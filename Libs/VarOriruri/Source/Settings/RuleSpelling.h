#pragma once
// What the settings export and import need of the spelling checker: the
// installed dictionaries (language code and display name) and the user
// dictionary that imported words go into. Page checking fills the list of
// dictionaries at start-up from the installed hunspell dictionaries and
// accepts the user dictionary's words as correctly spelt.
#include "Platform/StringTypes.h"

#include <map>
#include <vector>

struct CSpellingDictionaryInfo
{
    utfstring m_language;
    utfstring m_displayName;
};

struct CUserSpellingDictionary
{
    std::map<OsString, int> m_words;
    bool m_changed = false;
};

// The installed dictionaries, in the order the settings list them.
std::vector<CSpellingDictionaryInfo>& GetInstalledSpellingDictionaries();
// The process's user dictionary.
CUserSpellingDictionary& GetUserSpellingDictionary();
// Marks the dictionary changed and enters the word with the flag 1.
void AddUserDictionaryWord(CUserSpellingDictionary& dictionary, const OsString& word);
