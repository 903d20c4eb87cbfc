#pragma once
// Text statistics of a page while its annotated copy is built.
//
// Every validator embeds one CTextAnalysis, the page state: it collects the
// character data of the copy into text runs that end at the boundaries of
// breaking elements, tokenises each run into sentences and tokens, keeps
// the page totals (words, syllables, sentences, the longest word, sentence
// and paragraph), the word frequencies and a running hash of the text for
// duplicate detection, and gives the two readability scores. The same
// class is the result of analysing one text run, one element or one
// attribute text: then it holds the text's counts, its word table and its
// class names (TextClassification.h).
//
// Languages: the page's language is the lang of the copy's root or of the
// document element, else the response's Content-Language, else the report
// language, else English. An element with a lang attribute makes its
// language current for its content. The readability formulas are the
// English ones; they are computed only for English pages.
//
// Character classes are those of the C locale: characters above U+007F are
// neither letters nor punctuation nor white space. Every scan of the
// tokeniser is linear in the text or bounded to a few hundred characters.
#include "Checking/HtmlElementClass.h"
#include "Checking/WordMap.h"
#include "Platform/StringTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CSpellChecker;

// Element class codes as kinds of analysed texts, and the kinds of
// attribute texts.
namespace TextKind
{
inline constexpr uint32_t NotProse = HtmlElementClass::NotProse;
inline constexpr uint32_t Excluded = 0x101;
inline constexpr uint32_t Navigation = HtmlElementClass::Navigation;
inline constexpr uint32_t Block = HtmlElementClass::Block;
inline constexpr uint32_t Inline = HtmlElementClass::Inline;
inline constexpr uint32_t Link = HtmlElementClass::Link;
inline constexpr uint32_t Heading = HtmlElementClass::Heading;
inline constexpr uint32_t TableHeader = HtmlElementClass::TableHeader;
inline constexpr uint32_t Control = HtmlElementClass::ControlLabel;
inline constexpr uint32_t Image = HtmlElementClass::Embedded;
inline constexpr uint32_t Title = HtmlElementClass::Title;
inline constexpr uint32_t TitleAttribute = 0xA00;
inline constexpr uint32_t AltAttribute = 0xB00;
inline constexpr uint32_t AccessibleName = 0xC00;
inline constexpr uint32_t MetaDescription = 0xD00;
inline constexpr uint32_t Root = HtmlElementClass::Structure;
} // namespace TextKind

// One entry of a text's word table: its class mask and how often it came.
struct CWordEntry
{
    uint32_t mask = 0;
    int32_t count = 0;
};

// One word of a page's word frequencies: how often it came (lowered) and,
// for a word without capitals, the verdict of the dictionary that checked
// its spelling last on the page.
struct CWordFrequency
{
    int32_t count = 0;
    const CSpellChecker* checker = nullptr;
    bool spelledCorrectly = false;
};

// One slot of the most frequent words; an empty word and 0 when none.
struct CFrequentWord
{
    OsString word;
    int32_t count = 0;
};

struct CFogScore
{
    double index = 0;
    double complexPercentage = 0;
};

class CTextAnalysis
{
public:
    CTextAnalysis();
    CTextAnalysis(CTextAnalysis&&) noexcept;
    CTextAnalysis& operator=(CTextAnalysis&&) noexcept;
    CTextAnalysis(const CTextAnalysis&) = delete;
    CTextAnalysis& operator=(const CTextAnalysis&) = delete;
    ~CTextAnalysis();

    // Program start-up and shut-down: the known-word table is read from the
    // resources and emptied again.
    static void Init();
    static void Term();

    // The language of the page when nothing in it declares one (a language
    // tag such as "en" or "de-CH"; empty means English). Called before the
    // copy's root opens.
    void SetDefaultLanguage(const utfstring& language);
    // The current element declares a language (a lang attribute, or the
    // response's Content-Language on the copy's root).
    void SetLanguage(const utfstring& language);
    // Checks the spelling of the page's words against the dictionary of
    // their language: the language of the setting (a tag such as "en-us")
    // for words of that language, else an installed one of the word's
    // language. With ignore capitalised, capitalised words are not checked.
    void EnableSpelling(const OsString& language, bool ignoreCapitalised);
    // The code of the current language ("en"); empty when none.
    const OsString& GetCurrentLanguage() const { return m_language; }
    // The page's language, which decides whether readability is measured.
    const OsString& GetPageLanguage() const { return m_pageLanguage; }

    // Element events of the copy. The position packs the line (low 32 bits)
    // and the column with the scripted-pass flag (high 32 bits).
    void StartElement(uint64_t position, uint32_t elementCode);
    // The closed element's own analysis.
    CTextAnalysis EndElement();
    // Character data of the copy (control characters already spaces).
    void AppendText(const OsString& text);

    // Analyses an attribute text of kind 0x901 to 0xE01 at its position;
    // other kinds give an empty result.
    CTextAnalysis AnalyseAttribute(const OsString& text, uint64_t position, uint32_t kind);
    // The tokeniser: the result holds the text's counts, word table and class
    // names; the page totals and word frequencies grow by them.
    CTextAnalysis AnalyseText(const OsString& text, uint32_t kind);
    // Fills the class names from the word table for a text of the kind.
    void GetClassificationNames(uint32_t kind);

    // The n most frequent words of the page, most frequent first.
    std::vector<CFrequentWord> GetMostFrequentWords(size_t n) const;
    // Flesch Reading Ease (0 to 100) and the Gunning Fog index of the page
    // totals; 100 and 0 for fewer than 10 words, no sentence or a page that
    // is not in English.
    double FleschReadingEase() const;
    CFogScore GunningFog() const;

    // The element code of an element result; 0 when it holds none.
    uint32_t GetTextType() const;
    bool HasText() const { return m_hasText; }
    int32_t GetCharacterCount() const { return m_characters; }
    int32_t GetRawTokenCount() const { return m_rawTokens; }
    int32_t GetSyllableCount() const { return m_syllables; }
    int32_t GetWordCount() const { return m_words; }
    int32_t GetComplexWordCount() const { return m_complexWords; }
    int32_t GetProperNounCount() const { return m_properNouns; }
    int32_t GetSentenceCount() const { return m_sentences; }
    int32_t GetLongestWord() const { return m_longestWord; }
    int32_t GetLongestSentence() const { return m_longestSentence; }
    int32_t GetLongestParagraph() const { return m_longestParagraph; }
    uint64_t GetTextHash() const { return m_textHash; }
    // Space-terminated class names (UTF-8).
    const utfstring& GetClassNames() const { return m_classNames; }
    const CWordMap<CWordEntry>& GetWordTable() const { return m_wordTable; }
    const CWordMap<CWordFrequency>& GetWordFrequencies() const { return m_wordFrequencies; }
    // Misspelt words with their positions; the spelling-error output reads
    // and empties it.
    std::map<OsString, uint64_t>& GetSpellingErrors() { return m_spellingErrors; }
    // The text still waiting for a breaking element boundary.
    const OsString& GetPendingText() const { return m_pending; }

    // Records one token in the word table: normalised for the current
    // language, lowered, classed by the known-word table, as a proper noun,
    // as a foreign stop word or as a word unless a class is given.
    void RecordToken(const wchar_t* token, size_t length, bool properNoun, uint32_t mask,
                     const OsString& language);

private:
    // RecordToken with the buffer the word is made in, kept by the caller.
    void RecordToken(const wchar_t* token, size_t length, bool properNoun, uint32_t mask,
                     const OsString& language, OsString& word);

    struct StackEntry
    {
        uint32_t code = 0;
        OsString language;
        bool hasText = false;
    };
    class Tokeniser;

    // Analyses the pending run when no open element stops it.
    CTextAnalysis FlushRun();
    bool InsideExcluded() const;
    void AddInto(const CTextAnalysis& result);
    bool MeasuresReadability() const;
    // Enters the word into the misspelt words when the dictionary of the
    // current language does not know it. The frequency entry of a word
    // without capitals (the word is its key) keeps the verdict, so that a
    // page asks the dictionary once for each of its words; null for others.
    void CheckSpelling(const wchar_t* word, size_t length, CWordFrequency* verdict);
    CSpellChecker* SpellCheckerForCurrentLanguage();

    bool m_hasText = false;
    int32_t m_characters = 0;
    int32_t m_rawTokens = 0;
    int32_t m_syllables = 0;
    int32_t m_words = 0;
    int32_t m_complexWords = 0;
    int32_t m_properNouns = 0;
    int32_t m_sentences = 0;
    int32_t m_longestWord = 0;
    int32_t m_longestSentence = 0;
    int32_t m_longestParagraph = 0;
    uint64_t m_textHash;
    // The element code of an element result (its stack is empty).
    uint32_t m_elementCode = 0;
    utfstring m_classNames;
    CWordMap<CWordFrequency> m_wordFrequencies;
    OsString m_pending;
    std::vector<StackEntry> m_stack;
    std::map<OsString, uint64_t> m_spellingErrors;
    CWordMap<CWordEntry> m_wordTable;
    OsString m_language;
    OsString m_pageLanguage;
    uint64_t m_position = 0;
    // Spelling (page state only).
    bool m_checkSpelling = false;
    bool m_ignoreCapitalised = false;
    OsString m_spellingLanguage;
    std::map<OsString, std::shared_ptr<CSpellChecker>> m_spellCheckers;
    // The dictionary of the language last asked for (held in m_spellCheckers).
    OsString m_checkerLanguage;
    CSpellChecker* m_checker = nullptr;
    bool m_hasChecker = false;
    // The run being analysed, and the buffers the tokeniser makes its words in.
    OsString m_run;
    OsString m_word;
    OsString m_loweredWord;
    OsString m_spellingWord;
};
