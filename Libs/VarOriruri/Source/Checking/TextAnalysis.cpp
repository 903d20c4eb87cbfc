// Text runs, languages, page totals and readability of the text analysis.
#include "Checking/TextAnalysis.h"

#include "Checking/SpellChecker.h"
#include "Checking/TextClassification.h"
#include "Foundation/Text/AsciiCase.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/PrefsStore.h"
#include "Settings/RuleSpelling.h"
#include "WebAccess/Http/ContentHash.h"

#include <algorithm>
#include <cmath>

namespace
{

// Runs end at the start and end of these elements.
bool IsBreakingCode(uint32_t code)
{
    // Inline lies inside the first range and is taken out, so an inline element does not by itself
    // end the run around it. Codes in neither range leave the run open too.
    return (code >= TextKind::Navigation && code <= TextKind::Image && code != TextKind::Inline) ||
           (code >= TextKind::Title && code <= TextKind::Root);
}

bool StopsAnalysis(uint32_t code)
{
    // The test takes in each code up to 0x101, 0 included, so an element started with code 0 also
    // silences its whole content.
    return code <= TextKind::Excluded;
}

bool IsBlankCharacter(wchar_t c)
{
    // Only ASCII white space counts; a no-break space is text here.
    return c == L'\t' || c == L'\n' || c == L'\f' || c == L'\r' || c == L' ';
}

// The primary language subtag of a language tag, lowered: "en" of "EN-gb";
// empty when the tag does not begin with two or three letters.
OsString PrimaryLanguage(const utfstring& tag)
{
    // Traced for " EN-gb": it is lowered to " en-gb", start moves to 1, end stops at 3 on the
    // hyphen, and "en" is returned. "english" has seven letters and "x-foo" only one before the
    // hyphen, so both give an empty string.
    const OsString lowered = ToLowerAscii(Utf8ToOs(tag));
    size_t start = 0;
    while (start < lowered.size() && IsBlankCharacter(lowered[start]))
        ++start;
    size_t end = start;
    while (end < lowered.size() && lowered[end] >= L'a' && lowered[end] <= L'z')
        ++end;
    // The comma and semicolon let a list of languages through: "de, en" gives its first one, "de".
    const bool ends = end == lowered.size() || lowered[end] == L'-' || lowered[end] == L'_' ||
                      IsBlankCharacter(lowered[end]) || lowered[end] == L',' || lowered[end] == L';';
    if (!ends || end - start < 2 || end - start > 3)
        return {};
    return lowered.substr(start, end - start);
}

// The text hash continues over the characters of a run, four bytes a
// character with the least significant first. White space characters are
// passed over as a whole, so that pages differing only in white space get
// the same hash.
uint64_t HashRun(uint64_t hash, const OsString& run)
{
    // The hash continues byte by byte, so the bytes go in a buffer at a time.
    unsigned char bytes[1024];
    size_t filled = 0;
    for (const wchar_t c : run)
    {
        if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n')
            continue;
        // The buffer size is a multiple of four, so no character is split between two calls.
        if (filled + 4 > sizeof bytes)
        {
            hash = HashBytes(hash, bytes, filled, false);
            filled = 0;
        }
        // Widening first makes the four bytes the same for a 16-bit and a 32-bit wchar_t; the
        // upper ones are then zero.
        const uint32_t value = static_cast<uint32_t>(c);
        bytes[filled++] = static_cast<unsigned char>(value);
        bytes[filled++] = static_cast<unsigned char>(value >> 8);
        bytes[filled++] = static_cast<unsigned char>(value >> 16);
        bytes[filled++] = static_cast<unsigned char>(value >> 24);
    }
    return HashBytes(hash, bytes, filled, false);
}

} // namespace

CTextAnalysis::CTextAnalysis() : m_textHash(HashInit()) {}
CTextAnalysis::CTextAnalysis(CTextAnalysis&&) noexcept = default;
CTextAnalysis& CTextAnalysis::operator=(CTextAnalysis&&) noexcept = default;
CTextAnalysis::~CTextAnalysis() = default;

void CTextAnalysis::Init()
{
    // The result is not looked at: when the file can't be opened the table stays as it was, and
    // start-up goes on.
    LoadKnownWordFile(GetResourcesFolder() + L"Text/KnownWords.txt");
    std::vector<CSpellingDictionaryInfo>& dictionaries = GetInstalledSpellingDictionaries();
    // Emptied first, so that a second call does not list a dictionary twice.
    dictionaries.clear();
    for (const utfstring& tag : CSpellChecker::FindInstalled())
        dictionaries.push_back({tag, tag});
}

void CTextAnalysis::Term()
{
    KnownWordTable().clear();
    GetInstalledSpellingDictionaries().clear();
    CSpellChecker::CloseAll();
}

void CTextAnalysis::EnableSpelling(const OsString& language, bool ignoreCapitalised)
{
    m_checkSpelling = !language.empty();
    m_spellingLanguage = ToLowerAscii(language);
    m_ignoreCapitalised = ignoreCapitalised;
    // The remembered dictionary was chosen under the old setting. The map of dictionaries stays,
    // as its keys are the languages themselves.
    m_hasChecker = false;
}

CSpellChecker* CTextAnalysis::SpellCheckerForCurrentLanguage()
{
    // The choice depends only on the setting and the current language, so it holds until one of
    // them changes; EnableSpelling resets the flag for the first.
    if (m_hasChecker && m_checkerLanguage == m_language)
        return m_checker;
    // With the setting "en-us" the primary part is "en": words in "en" are checked with "en-us",
    // words in "de" with "de". Without a current language the setting is used.
    const OsString primary = m_spellingLanguage.substr(0, m_spellingLanguage.find_first_of(L"-_"));
    const OsString& language = m_language.empty() || m_language == primary ? m_spellingLanguage : m_language;
    auto found = m_spellCheckers.find(language);
    // A null answer is kept in the map as well, so a language without a dictionary is asked for
    // once per page state.
    if (found == m_spellCheckers.end())
        found = m_spellCheckers.emplace(language, CSpellChecker::ForLanguage(language)).first;
    m_checkerLanguage = m_language;
    m_checker = found->second.get();
    m_hasChecker = true;
    return m_checker;
}

void CTextAnalysis::CheckSpelling(const wchar_t* word, size_t length, CWordFrequency* verdict)
{
    if (!m_checkSpelling || length == 0 || (m_ignoreCapitalised && word[0] >= L'A' && word[0] <= L'Z'))
        return;
    // A closing quote or plural apostrophe is no part of the spelling: "dogs'" is checked as
    // "dogs".
    while (length > 0 && (word[length - 1] == L'\'' || word[length - 1] == 0x2019))
        --length;
    // Words with digits or signs are names, codes and tags.
    if (length == 0 || std::any_of(word, word + length,
                                   [](wchar_t c) {
                                       return (c >= L'0' && c <= L'9') || c == L'#' || c == L'@' || c == L'_';
                                   }))
        return;
    OsString& text = m_spellingWord;
    text.assign(word, length);
    // A word already reported keeps its first position. The text is compared with its capitals as
    // written.
    if (m_spellingErrors.count(text) || GetUserSpellingDictionary().m_words.count(text))
        return;
    // The dictionary remembers its verdicts.
    const CSpellChecker* checker = SpellCheckerForCurrentLanguage();
    if (!checker)
        return;
    // A verdict holds only for the dictionary that gave it; when the same word comes again in
    // another language, the new dictionary is asked and its answer replaces the old one.
    if (!verdict || verdict->checker != checker)
    {
        const bool correct = checker->Check(text);
        if (!verdict)
        {
            if (!correct)
                m_spellingErrors.emplace(text, m_position);
            return;
        }
        verdict->checker = checker;
        verdict->spelledCorrectly = correct;
    }
    if (!verdict->spelledCorrectly)
        m_spellingErrors.emplace(text, m_position);
}

void CTextAnalysis::SetDefaultLanguage(const utfstring& language)
{
    OsString code = PrimaryLanguage(language);
    if (code.empty())
        code = L"en";
    m_language = code;
    m_pageLanguage = code;
}

void CTextAnalysis::SetLanguage(const utfstring& language)
{
    // An inline element did not end the run when it started, so the text before it is still
    // pending and must be analysed before the language changes. Breaking elements have already
    // flushed in StartElement.
    if (!m_stack.empty() && m_stack.back().code == TextKind::Inline && !m_language.empty())
        FlushRun();
    const OsString code = PrimaryLanguage(language);
    // A value that names no language leaves the inherited one current.
    if (code.empty())
        return;
    m_language = code;
    // The copy's root (Content-Language) and the document element decide
    // the page's language; the document element's lang wins.
    if (m_stack.size() <= 2)
        m_pageLanguage = code;
}

bool CTextAnalysis::InsideExcluded() const
{
    return std::any_of(m_stack.begin(), m_stack.end(),
                       [](const StackEntry& entry) { return entry.code == TextKind::Excluded; });
}

void CTextAnalysis::AppendText(const OsString& text)
{
    // This is noted before the stop test below, so an element inside excluded content still knows
    // that it has text. Once set, the flag stays.
    if (!m_stack.empty() && !m_stack.back().hasText)
        m_stack.back().hasText =
            std::any_of(text.begin(), text.end(), [](wchar_t c) { return !IsBlankCharacter(c); });
    if (std::any_of(m_stack.begin(), m_stack.end(),
                    [](const StackEntry& entry) { return StopsAnalysis(entry.code); }))
        return;
    // Pieces are joined without a separator, so a word that an inline tag cuts in two stays one
    // word.
    m_pending += text;
}

CTextAnalysis CTextAnalysis::FlushRun()
{
    uint32_t kind = 0;
    for (const StackEntry& entry : m_stack)
    {
        // Returning here leaves m_pending untouched, so text gathered before the stopping element
        // goes on waiting.
        if (StopsAnalysis(entry.code))
            return {};
        if (entry.code == TextKind::Root)
            continue;
        // The outermost telling kind wins, since only 0, Block and Inline give way to a deeper
        // one: Block, Heading, Link gives Heading, and Block, Link, Inline gives Link.
        if (kind == 0 || kind == TextKind::Block || kind == TextKind::Inline)
            kind = entry.code;
    }
    if (m_pending.empty())
        return {};
    const bool everyHasText =
        std::all_of(m_stack.begin(), m_stack.end(), [](const StackEntry& entry) { return entry.hasText; });
    if (everyHasText)
        m_textHash = HashRun(m_textHash, m_pending);
    // The run's buffer and the pending one trade places, so that both keep
    // their room for the next runs.
    m_run.swap(m_pending);
    // After the swap this holds the run before; left in place, it would be analysed again with the
    // next text.
    m_pending.clear();
    return AnalyseText(m_run, kind);
}

void CTextAnalysis::StartElement(uint64_t position, uint32_t elementCode)
{
    // The flush comes before the push, so that the text is analysed with the elements that
    // enclosed it.
    if (IsBreakingCode(elementCode))
        FlushRun();
    // The entry keeps the language outside the element. SetLanguage must therefore come after this
    // call, and EndElement then restores the outer language.
    m_stack.push_back({elementCode, m_language, false});
    m_position = position;
}

CTextAnalysis CTextAnalysis::EndElement()
{
    if (m_stack.empty())
        return {};
    CTextAnalysis result;
    const StackEntry& innermost = m_stack.back();
    // A stored language that differs from the current one means the element changed it, so its
    // text is analysed before the outer language returns. Otherwise the text of an inline element
    // stays pending, and the result carries no counts.
    if (IsBreakingCode(innermost.code) || innermost.language != m_language)
        result = FlushRun();
    StackEntry popped = std::move(m_stack.back());
    m_stack.pop_back();
    m_language = std::move(popped.language);
    // Text anywhere below counts as text of the enclosing element.
    if (!m_stack.empty())
        m_stack.back().hasText = m_stack.back().hasText || popped.hasText;
    result.m_hasText = popped.hasText;
    result.m_elementCode = popped.code;
    return result;
}

uint32_t CTextAnalysis::GetTextType() const
{
    // A result has no open elements and gives its stored code; the page state gives the code of
    // its outermost open element.
    return m_stack.empty() ? m_elementCode : m_stack.front().code;
}

CTextAnalysis CTextAnalysis::AnalyseAttribute(const OsString& text, uint64_t position, uint32_t kind)
{
    if (kind < TextKind::Title || kind > TextKind::Root)
        return {};
    const uint64_t remembered = m_position;
    // CheckSpelling files misspelt words under m_position, so the attribute's position is lent for
    // the call and the element's is put back afterwards.
    m_position = position;
    CTextAnalysis result = AnalyseText(text, kind);
    m_position = remembered;
    return result;
}

void CTextAnalysis::AddInto(const CTextAnalysis& result)
{
    // The longest values are maxima and the rest are sums; word tables, frequencies and the hash
    // are not merged here.
    m_longestWord = std::max(m_longestWord, result.m_longestWord);
    m_longestSentence = std::max(m_longestSentence, result.m_longestSentence);
    m_longestParagraph = std::max(m_longestParagraph, result.m_longestParagraph);
    m_characters += result.m_characters;
    m_rawTokens += result.m_rawTokens;
    m_syllables += result.m_syllables;
    m_words += result.m_words;
    m_complexWords += result.m_complexWords;
    m_properNouns += result.m_properNouns;
    m_sentences += result.m_sentences;
}

std::vector<CFrequentWord> CTextAnalysis::GetMostFrequentWords(size_t n) const
{
    // The result has n slots even when the page has fewer words; the rest stay empty.
    std::vector<CFrequentWord> slots(n);
    std::vector<std::pair<const OsString*, int32_t>> entries;
    entries.reserve(m_wordFrequencies.size());
    for (const auto& [word, frequency] : m_wordFrequencies)
        entries.emplace_back(&word, frequency.count);
    const size_t filled = std::min(n, entries.size());
    // Highest count first; equal counts by word in descending order.
    std::partial_sort(entries.begin(), entries.begin() + static_cast<ptrdiff_t>(filled), entries.end(),
                      [](const auto& a, const auto& b)
                      {
                          if (a.second != b.second)
                              return a.second > b.second;
                          return *a.first > *b.first;
                      });
    for (size_t i = 0; i < filled; ++i)
        slots[i] = {*entries[i].first, entries[i].second};
    return slots;
}

bool CTextAnalysis::MeasuresReadability() const
{
    // The formulas' constants were fitted to English prose.
    return m_words >= 10 && m_sentences > 0 && m_pageLanguage == L"en";
}

double CTextAnalysis::FleschReadingEase() const
{
    if (!MeasuresReadability())
        return 100;
    const double words = m_words;
    // With 100 words, 5 sentences and 150 syllables this is 206.835 - 20.3 - 126.9 = 59.635.
    const double score = 206.835 - 1.015 * (words / m_sentences) - 84.6 * (m_syllables / words);
    return std::clamp(score, 0.0, 100.0);
}

CFogScore CTextAnalysis::GunningFog() const
{
    if (!MeasuresReadability())
        return {};
    const double words = m_words;
    CFogScore score;
    score.complexPercentage = 100.0 * m_complexWords / words;
    // With 100 words, 5 sentences and 10 complex words this is 0.4 * (20 + 10) = 12.
    score.index = 0.4 * (words / m_sentences + score.complexPercentage);
    return score;
}
