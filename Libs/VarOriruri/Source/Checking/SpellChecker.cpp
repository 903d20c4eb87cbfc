// The hunspell dictionaries of page checking.
#include "Checking/SpellChecker.h"

#include "Foundation/Text/AsciiCase.h"
#include "Foundation/Text/TextConversion.h"

#include <hunspell.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>

namespace
{

// Longer words are no words of a dictionary.
constexpr size_t kMaxWordLength = 64;

std::vector<std::filesystem::path> DictionaryFolders()
{
    // A non-empty variable replaces the system folders rather than adding to them; an empty one
    // counts as unset.
    if (const char* folder = std::getenv("QUORV_HUNSPELL_PATH"); folder && *folder)
        return {folder};
    return {"/usr/share/hunspell", "/usr/share/myspell/dicts", "/usr/share/myspell"};
}

// "en-US", "en_us" and "EN-us" as "en-us".
utfstring LanguageTag(const utfstring& name)
{
    utfstring tag = ToLowerAscii(name);
    std::replace(tag.begin(), tag.end(), '_', '-');
    return tag;
}

struct CDictionaryFiles
{
    utfstring affix;
    utfstring dictionary;
};

// The installed dictionaries by language tag.
std::map<utfstring, CDictionaryFiles> InstalledDictionaries()
{
    std::map<utfstring, CDictionaryFiles> found;
    for (const std::filesystem::path& folder : DictionaryFolders())
    {
        std::error_code error;
        // With the error code passed, a folder that is missing or cannot be opened gives an empty
        // range instead of throwing, so the later folders are still searched.
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        {
            const std::filesystem::path& path = entry.path();
            if (path.extension() != ".dic")
                continue;
            std::filesystem::path affix = path;
            affix.replace_extension(".aff");
            if (!std::filesystem::exists(affix, error))
                continue;
            // emplace keeps the entry already there, so an earlier folder wins: "en_US.dic" in the
            // first folder and "en-US.dic" in the second both become "en-us", and the second is
            // ignored.
            found.emplace(LanguageTag(path.stem().string()), CDictionaryFiles{affix.string(), path.string()});
        }
    }
    return found;
}

std::mutex& CacheLock()
{
    static std::mutex lock;
    return lock;
}

std::map<utfstring, std::shared_ptr<CSpellChecker>>& Cache()
{
    static std::map<utfstring, std::shared_ptr<CSpellChecker>> cache;
    return cache;
}

} // namespace

void CSpellChecker::HandleFree::operator()(Hunhandle* handle) const
{
    Hunspell_destroy(handle);
}

CSpellChecker::CSpellChecker(const utfstring& affix, const utfstring& dictionary)
    : m_handle(Hunspell_create(affix.c_str(), dictionary.c_str()))
{
    if (m_handle)
    {
        const char* encoding = Hunspell_get_dic_encoding(m_handle.get());
        m_utf8 = encoding && EqualsIgnoringAsciiCase(encoding, "utf-8");
    }
}

CSpellChecker::~CSpellChecker() = default;

bool CSpellChecker::Check(const OsString& word) const
{
    // Without a dictionary each word passes, so a failed open reports no misspellings.
    if (!m_handle || word.empty() || word.size() > kMaxWordLength)
        return true;
    {
        // The shared lock ends with this block. Still holding it at the exclusive lock below would
        // deadlock, as a shared_mutex cannot be upgraded.
        const std::shared_lock<std::shared_mutex> reading(m_verdictsLock);
        if (const auto known = m_verdicts.find(word); known != m_verdicts.end())
            return known->second;
    }
    bool verdict = true;
    {
        // A separate lock, so that threads asking for remembered words go on reading while
        // hunspell works. Two threads may both miss the same word and spell it in turn; the later
        // emplace then changes nothing.
        const std::lock_guard<std::mutex> hold(m_spellLock);
        verdict = Spell(word);
    }
    const std::lock_guard<std::shared_mutex> writing(m_verdictsLock);
    if (m_verdicts.size() >= kMaxVerdicts)
        m_verdicts.clear();
    m_verdicts.emplace(word, verdict);
    return verdict;
}

bool CSpellChecker::Spell(const OsString& word) const
{
    std::string bytes;
    if (m_utf8)
        bytes = OsToUtf8(word);
    else
    {
        // The 8-bit dictionaries take Latin-1 here; other words pass.
        for (const wchar_t c : word)
        {
            // "é" (U+00E9) becomes the byte E9 and is looked up, while "ł" (U+0142) lies above FF
            // and makes the whole word pass.
            if (static_cast<uint32_t>(c) > 0xFF)
                return true;
            bytes += static_cast<char>(c);
        }
    }
    return Hunspell_spell(m_handle.get(), bytes.c_str()) != 0;
}

std::vector<utfstring> CSpellChecker::FindInstalled()
{
    std::vector<utfstring> tags;
    for (const auto& [tag, files] : InstalledDictionaries())
        tags.push_back(tag);
    return tags;
}

std::shared_ptr<CSpellChecker> CSpellChecker::ForLanguage(const OsString& language)
{
    const utfstring wanted = LanguageTag(OsToUtf8(language));
    if (wanted.empty())
        return nullptr;
    // Held through the folder scan and the loading, so that two threads asking for one language do
    // not both open its dictionary; requests for other languages wait as well.
    const std::lock_guard<std::mutex> hold(CacheLock());
    std::map<utfstring, std::shared_ptr<CSpellChecker>>& cache = Cache();
    if (const auto cached = cache.find(wanted); cached != cache.end())
        return cached->second;
    const std::map<utfstring, CDictionaryFiles> installed = InstalledDictionaries();
    auto chosen = installed.find(wanted);
    if (chosen == installed.end())
    {
        const utfstring primary = wanted.substr(0, wanted.find('-'));
        // The map is sorted by tag, so the choice is repeatable: for "en-au" with "en-gb" and
        // "en-us" installed, the primary part is "en" and "en-gb" is taken. The hyphen in the
        // prefix keeps a longer language code that merely starts with the same letters from
        // matching.
        chosen = std::find_if(installed.begin(), installed.end(),
                              [&primary](const auto& entry)
                              { return entry.first == primary || entry.first.starts_with(primary + "-"); });
    }
    std::shared_ptr<CSpellChecker> checker;
    if (chosen != installed.end())
    {
        checker = std::make_shared<CSpellChecker>(chosen->second.affix, chosen->second.dictionary);
        // Callers get null rather than a checker that passes every word. The null is cached under
        // the wanted tag, so the folders are not searched again for it until CloseAll.
        if (!checker->IsOpen())
            checker.reset();
    }
    // A language without a dictionary is remembered too.
    cache[wanted] = checker;
    return checker;
}

void CSpellChecker::CloseAll()
{
    const std::lock_guard<std::mutex> hold(CacheLock());
    // This drops only the cache's references: a checker a caller still holds stays open until its
    // last pointer goes.
    Cache().clear();
}
