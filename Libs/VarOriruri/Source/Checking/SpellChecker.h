#pragma once
// Spell checking of the words of a page through hunspell. The dictionaries
// are the installed hunspell ones ("<language>_<REGION>.aff" and ".dic" in
// the system's dictionary folders, or in the folder QUORV_HUNSPELL_PATH
// names); the process keeps each dictionary it opened until shut-down, so
// that every page of a crawl does not read it again.
//
// Used by the threads that check pages at once: the dictionary cache is
// guarded, each dictionary's remembered verdicts are read side by side, and
// hunspell itself is asked by one thread at a time.
#include "Platform/StringTypes.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

struct Hunhandle;

class CSpellChecker
{
public:
    // The dictionary for a language tag ("en-us", "en_US", "de"): the exact
    // language and region, else the first one of the language. Null when no
    // dictionary fits or it cannot be read.
    static std::shared_ptr<CSpellChecker> ForLanguage(const OsString& language);
    // Closes every dictionary opened so far.
    static void CloseAll();
    // The installed dictionaries as language tags ("en-us"), sorted.
    static std::vector<utfstring> FindInstalled();

    CSpellChecker(const utfstring& affix, const utfstring& dictionary);
    ~CSpellChecker();
    CSpellChecker(const CSpellChecker&) = delete;
    CSpellChecker& operator=(const CSpellChecker&) = delete;

    bool IsOpen() const { return m_handle != nullptr; }
    // Whether the dictionary knows the word; words it cannot take (too long,
    // not representable in its encoding) count as known. The verdicts of the
    // last words asked for are remembered: a crawl asks for the same words
    // on every page.
    bool Check(const OsString& word) const;
    // The most verdicts remembered; past it they are forgotten at once.
    static constexpr size_t kMaxVerdicts = 1u << 16;

private:
    bool Spell(const OsString& word) const;

    struct HandleFree
    {
        void operator()(Hunhandle* handle) const;
    };
    std::unique_ptr<Hunhandle, HandleFree> m_handle;
    bool m_utf8 = true;
    mutable std::mutex m_spellLock;
    mutable std::shared_mutex m_verdictsLock;
    mutable std::unordered_map<OsString, bool> m_verdicts;
};
