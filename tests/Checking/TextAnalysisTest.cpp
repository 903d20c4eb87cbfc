// The text analysis: the tokeniser's sentences, tokens and classes,
// syllables, proper nouns and complex words, the text runs of an element
// tree with their hash, the most frequent words, and the readability scores
// against those of the diction package's style command.
#include "Checking/TextAnalysis.h"
#include "Checking/SpellChecker.h"
#include "Checking/TextClassification.h"
#include "Foundation/Text/TextConversion.h"
#include "WebAccess/Http/ContentHash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

// A page state with English current, as a page check sets it up.
CTextAnalysis EnglishPage()
{
    CTextAnalysis page;
    // The language matters to what follows: the readability test below expects scores from an
    // English page and the unscored values, 100 and 0, from a German one.
    page.SetDefaultLanguage("en");
    return page;
}

// Closes the dictionaries a test opened, as the program's shut-down does.
struct CloseDictionaries
{
    // Declaring the copy constructor, even as deleted, suppresses the implicit default
    // constructor, so it is asked for here.
    CloseDictionaries() = default;
    CloseDictionaries(const CloseDictionaries&) = delete;
    CloseDictionaries& operator=(const CloseDictionaries&) = delete;
    // As a destructor this also runs when a failed ASSERT leaves the test early, so the next test
    // starts with no dictionary left open by this one.
    ~CloseDictionaries() { CSpellChecker::CloseAll(); }
};

// Puts the line in the low 32 bits and the column in the high 32, so (4, 7) becomes 7 * 2^32 + 4 =
// 30064771076. The spelling tests hand this to StartElement and expect it back with each error.
uint64_t PackedPosition(uint32_t line, uint32_t column)
{
    // The column is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return line | (static_cast<uint64_t>(column) << 32);
}

// Looks up the class bits of a recorded token. The key must be spelt as the tokeniser stores it:
// lower case, and with a trailing period or space where the token took one, as in "3.50." or "12
// ". A token that is absent reads as 0.
uint32_t MaskOf(const CTextAnalysis& result, const OsString& word)
{
    // The iterator and both end() calls come from separate GetWordTable() calls, so comparing them
    // is valid only while the getter returns a reference to one table.
    const auto found = result.GetWordTable().find(word);
    return found == result.GetWordTable().end() ? 0 : found->second.mask;
}

TEST(TextAnalysis, TokeniserEdgeCases)
{
    const struct
    {
        const wchar_t* text;
        // Prose words alone. Numbers, addresses, file names, handles and identifiers are left out,
        // so "Open index.html now" has two words but three raw tokens.
        int32_t words;
        // Never below the words in these rows. A number directly before a sentence's period adds
        // nothing here: "It costs 350. Next one" gives four, not five.
        int32_t rawTokens;
        // Text with no closing mark still counts as one sentence, even "-5" or "...---..."; empty
        // or blank text counts none.
        int32_t sentences;
        int32_t characters;   // -1: not checked
        const wchar_t* token; // a recorded token and its class, or null
        // Compared for equality, so a token that gains a second class bit fails its row. Rows
        // without a token leave it 0 and it is not read.
        uint32_t mask;
    } cases[] = {
        {L"", 0, 0, 0, 0, nullptr, 0},
        {L" \t\n ", 0, 0, 0, 0, nullptr, 0},
        // The number takes the period after it; the period does not end the sentence.
        {L"It costs 3.50. Next one", 4, 5, 1, -1, L"3.50.", TextClass::DecoratedNumber},
        {L"It costs 350. Next one", 4, 4, 2, -1, nullptr, 0},
        {L"12 apples", 1, 2, 1, 9, L"12 ", TextClass::PlainNumber},
        {L"-5", 0, 1, 1, 2, L"-5", TextClass::DecoratedNumber},
        {L"$100", 0, 1, 1, 4, L"$100", TextClass::DecoratedNumber},
        {L"costs $100 now", 2, 3, 1, -1, L"$100 ", TextClass::DecoratedNumber},
        {L"+5", 0, 1, 1, 2, L"+5", TextClass::DecoratedNumber},
        {L"3.5", 0, 1, 1, 3, L"3.5", TextClass::DecoratedNumber},
        {L"10px", 0, 1, 1, 4, L"10px", TextClass::DecoratedNumber},
        {L"50%", 0, 1, 1, 3, L"50%", TextClass::DecoratedNumber},
        {L"1,000", 0, 1, 1, 5, L"1,000", TextClass::PlainNumber},
        {L"42", 0, 1, 1, 2, L"42", TextClass::PlainNumber},
        {L"3.", 0, 0, 1, 1, nullptr, 0},
        {L"Wait!! What", 2, 2, 1, -1, nullptr, 0},
        {L"Wait! What", 2, 2, 2, -1, nullptr, 0},
        {L"Why? Because", 2, 2, 2, -1, nullptr, 0},
        {L"See www.example.org. Then", 2, 3, 1, -1, L"www.example.org.", TextClass::WebAddress},
        {L"Visit https://example.org/a?b=1 now", 2, 3, 1, -1, L"https://example.org/a?b=1",
         TextClass::WebAddress},
        {L"Visit example.org. Then go", 3, 4, 2, -1, L"example.org", TextClass::DomainName},
        {L"Open index.html now", 2, 3, 1, -1, L"index.html", TextClass::FileName},
        {L"Get archive.tar.gz", 1, 2, 1, -1, L"archive.tar.gz", TextClass::FileName},
        {L"Read report.q2 today", 3, 4, 1, -1, L"q2", TextClass::Identifier},
        {L"rev2.5", 0, 2, 1, -1, L"rev2", TextClass::Identifier},
        {L"mail ann@example.com", 1, 2, 1, -1, L"ann@example.com", TextClass::EmailAddress},
        {L"@news", 0, 1, 1, -1, L"@news", TextClass::EmailAddress},
        {L"@news_desk", 0, 1, 1, -1, L"@news_desk", TextClass::Handle},
        {L"see #news", 1, 2, 1, -1, L"#news", TextClass::Handle},
        {L"getElementById", 0, 1, 1, -1, L"getelementbyid", TextClass::Identifier},
        {L"XMLHttpRequest", 0, 1, 1, -1, L"xmlhttprequest", TextClass::Identifier},
        {L"mp3", 0, 1, 1, -1, L"mp3", TextClass::Identifier},
        {L"snake_case", 0, 1, 1, -1, L"snake_case", TextClass::Identifier},
        {L"it's", 0, 1, 1, -1, L"it", TextClass::Identifier},
        {L"(1)", 0, 1, 1, -1, nullptr, 0},
        {L"Quorv\u00AE rocks", 1, 2, 1, -1, L"quorv\u00AE", TextClass::Trademark},
        {L"Quorv\u2122", 0, 1, 1, -1, L"quorv\u2122", TextClass::Trademark},
        {L"wait\u2026 more", 1, 2, 1, -1, L"wait\u2026", TextClass::Ellipsis},
        // A curly quotation mark makes the run no word; an accent inside one does not.
        {L"\u201CHello\u201D", 0, 0, 1, -1, nullptr, 0},
        {L"a caf\u00E9 here", 3, 3, 1, -1, L"caf\u00E9", TextClass::Word},
        {L"...---...", 0, 0, 1, -1, nullptr, 0},
        {L"one, two; three: four", 4, 4, 1, -1, nullptr, 0},
    };
    for (const auto& test : cases)
    {
        // A fresh page for each row keeps its totals at zero beforehand, which is what lets them
        // be compared with the single result further down.
        CTextAnalysis page = EnglishPage();
        // The call does two things: it returns the figures of this text and adds them to the
        // page's own totals.
        const CTextAnalysis result = page.AnalyseText(test.text, TextKind::Block);
        // Names the row in a failure message, in UTF-8 because the message is a narrow string.
        const std::string label = OsToUtf8(test.text);
        EXPECT_EQ(result.GetWordCount(), test.words) << label;
        EXPECT_EQ(result.GetRawTokenCount(), test.rawTokens) << label;
        EXPECT_EQ(result.GetSentenceCount(), test.sentences) << label;
        if (test.characters >= 0)
        {
            EXPECT_EQ(result.GetCharacterCount(), test.characters) << label;
        }
        // MaskOf builds a string from its argument, so rows with a null token must not reach it.
        if (test.token)
        {
            EXPECT_EQ(MaskOf(result, test.token), test.mask) << label;
        }
        // The page totals grew by the result.
        EXPECT_EQ(page.GetWordCount(), result.GetWordCount()) << label;
        EXPECT_EQ(page.GetRawTokenCount(), result.GetRawTokenCount()) << label;
    }
}

TEST(TextAnalysis, SyllablesProperNounsAndComplexWords)
{
    // The expected syllables follow spelling, not speech. They fit a count of vowel groups that a
    // consonant follows, with at least one per word: "beautiful" has eau-t, i-f and u-l, hence 3,
    // while the last a of "Anna" adds nothing, so "they met Anna" has 3. The "ed" of "created"
    // adds nothing either, which leaves 1.
    const struct
    {
        const wchar_t* text;
        int32_t syllables;
        int32_t properNouns;
        int32_t complexWords;
    } cases[] = {
        {L"created", 1, 0, 0},
        {L"the", 1, 0, 0},
        {L"reading", 2, 0, 0},
        {L"beautiful", 3, 0, 1},
        {L"ed", 1, 0, 0},
        {L"m\u00FCde", 1, 0, 0},
        // The first word of a sentence is never a proper noun; I later is one.
        {L"Then I went", 3, 1, 0},
        {L"they met Anna", 3, 1, 0},
        // A capital after a straight quotation mark or apostrophe is none.
        {L"he said \"Hello there", 4, 0, 0},
        // A proper noun of three syllables is no complex word.
        {L"we saw Annabelle today", 6, 1, 0},
        {L"we saw annabelle today", 6, 0, 1},
    };
    for (const auto& test : cases)
    {
        CTextAnalysis page = EnglishPage();
        const CTextAnalysis result = page.AnalyseText(test.text, TextKind::Block);
        const std::string label = OsToUtf8(test.text);
        EXPECT_EQ(result.GetSyllableCount(), test.syllables) << label;
        EXPECT_EQ(result.GetProperNounCount(), test.properNouns) << label;
        EXPECT_EQ(result.GetComplexWordCount(), test.complexWords) << label;
    }
}

TEST(TextAnalysis, LongestWordSentenceAndParagraph)
{
    CTextAnalysis page = EnglishPage();
    // The sentences have 2, 3 and 1 words. The longest sentence is therefore 3 words, the longest
    // word is "Three" with 5 letters, and the paragraph is 3 long, as paragraphs are measured in
    // sentences.
    const CTextAnalysis first = page.AnalyseText(L"One two. Three four five. Six", TextKind::Block);
    EXPECT_EQ(first.GetSentenceCount(), 3);
    EXPECT_EQ(first.GetLongestSentence(), 3);
    EXPECT_EQ(first.GetLongestWord(), 5);
    EXPECT_EQ(first.GetLongestParagraph(), 3);
    const CTextAnalysis second = page.AnalyseText(L"Extraordinary.", TextKind::Block);
    EXPECT_EQ(second.GetLongestParagraph(), 1);
    // On the page the longest figures are maxima over both texts, while the sentences add up: 3 +
    // 1 = 4. The 13 letters of "Extraordinary" leave out its period.
    EXPECT_EQ(page.GetLongestWord(), 13);
    EXPECT_EQ(page.GetLongestParagraph(), 3);
    EXPECT_EQ(page.GetSentenceCount(), 4);
}

TEST(TextAnalysis, MostFrequentWordsOrderedByCountThenWordDescending)
{
    CTextAnalysis page = EnglishPage();
    // "A" and "a" count as one word, so a and b tie at two. The tie goes to the later word, b.
    page.AnalyseText(L"a b b A c", TextKind::Block);
    // Four slots are asked for but the text has three different words. The list is still four
    // long, its last slot filled with an empty word and a count of 0.
    const std::vector<CFrequentWord> slots = page.GetMostFrequentWords(4);
    ASSERT_EQ(slots.size(), 4u);
    EXPECT_EQ(slots[0].word, L"b");
    EXPECT_EQ(slots[0].count, 2);
    EXPECT_EQ(slots[1].word, L"a");
    EXPECT_EQ(slots[1].count, 2);
    EXPECT_EQ(slots[2].word, L"c");
    EXPECT_EQ(slots[3].word, L"");
    EXPECT_EQ(slots[3].count, 0);
}

TEST(TextAnalysis, ReadabilityGuardAndFormulas)
{
    // Nine words: no score.
    CTextAnalysis short_ = EnglishPage();
    // Below ten words the scores take fixed values, 100 for Flesch and 0 for Fog, which readers of
    // the scores must not take for a measured result.
    short_.AnalyseText(L"one two three four five six seven eight nine.", TextKind::Block);
    EXPECT_EQ(short_.FleschReadingEase(), 100);
    EXPECT_EQ(short_.GunningFog().index, 0);

    // Ten words, one sentence, 15 syllables, two complex words.
    CTextAnalysis page = EnglishPage();
    page.AnalyseText(L"the cat sat on the mat with beautiful tiger beautiful", TextKind::Block);
    // These counts are the inputs of the formulas below, so a wrong one stops the test here
    // instead of showing up as a puzzling score.
    ASSERT_EQ(page.GetWordCount(), 10);
    ASSERT_EQ(page.GetSentenceCount(), 1);
    ASSERT_EQ(page.GetSyllableCount(), 15);
    ASSERT_EQ(page.GetComplexWordCount(), 2);
    // The terms are 1.015 * 10 words / 1 sentence = 10.15 and 84.6 * 15 syllables / 10 words =
    // 126.9, which leaves 69.785.
    EXPECT_NEAR(page.FleschReadingEase(), 206.835 - 10.15 - 126.9, 1e-9);
    // Two complex words in ten are 20 percent, and 0.4 * (10 words per sentence + 20) = 12.
    EXPECT_NEAR(page.GunningFog().index, 12, 1e-9);
    EXPECT_NEAR(page.GunningFog().complexPercentage, 20, 1e-9);

    // The formulas fit English only: a German page is not scored.
    CTextAnalysis german;
    // The region is dropped: "de-CH" is reported as "de" below. The text is the very one scored
    // above, so the language alone makes the difference.
    german.SetDefaultLanguage("de-CH");
    german.AnalyseText(L"the cat sat on the mat with beautiful tiger beautiful", TextKind::Block);
    EXPECT_EQ(german.GetPageLanguage(), L"de");
    EXPECT_EQ(german.FleschReadingEase(), 100);
    EXPECT_EQ(german.GunningFog().index, 0);
}

// Plays an element tree: "<" opens an element of the code that follows,
// ">" closes one, anything else is text.
struct TreeEvent
{
    enum Kind
    {
        Open,
        Close,
        Text,
        Lang
    } kind;
    // Read for Open events, where it is the kind of the element.
    uint32_t code = 0;
    // Read for Text events, as the text, and for Lang events, as the language code. It must not be
    // null for either.
    const wchar_t* text = nullptr;
};

// Feeds the events in order to a new page and returns the hash it has built up by the last one.
// Lists should close what they open, as a run of text is analysed when its element ends.
uint64_t HashOfTree(const std::vector<TreeEvent>& events)
{
    CTextAnalysis page = EnglishPage();
    for (const TreeEvent& event : events)
        switch (event.kind)
        {
        case TreeEvent::Open:
            page.StartElement(1, event.code);
            break;
        case TreeEvent::Close:
            page.EndElement();
            break;
        case TreeEvent::Text:
            page.AppendText(event.text);
            break;
        case TreeEvent::Lang:
            page.SetLanguage(OsToUtf8(event.text));
            break;
        }
    return page.GetTextHash();
}

TEST(TextAnalysis, PagesDifferingOnlyInWhiteSpaceHaveTheSameTextHash)
{
    // Builds one tree with the given white space in two places: between two words of a block, and
    // between the block and the heading, where no word stands beside it in the run.
    const auto page = [](const wchar_t* space)
    {
        return std::vector<TreeEvent>{{TreeEvent::Open, TextKind::Root},
                                      {TreeEvent::Open, TextKind::Block},
                                      {TreeEvent::Text, 0, L"Hello"},
                                      {TreeEvent::Text, 0, space},
                                      {TreeEvent::Text, 0, L"world."},
                                      {TreeEvent::Close},
                                      {TreeEvent::Text, 0, space},
                                      {TreeEvent::Open, TextKind::Heading},
                                      {TreeEvent::Text, 0, L"Title"},
                                      {TreeEvent::Close},
                                      {TreeEvent::Close}};
    };
    const uint64_t single = HashOfTree(page(L" "));
    EXPECT_EQ(single, HashOfTree(page(L" \r\n\t  ")));
    // Guards against a hash that ignores too much: this text ends in another mark and has no
    // heading.
    EXPECT_NE(single, HashOfTree({{TreeEvent::Open, TextKind::Root},
                                  {TreeEvent::Open, TextKind::Block},
                                  {TreeEvent::Text, 0, L"Hello world!"},
                                  {TreeEvent::Close},
                                  {TreeEvent::Close}}));
    // A hash still at its starting value would make the equality above hold for a page whose text
    // was never taken in.
    EXPECT_NE(single, HashInit());
}

TEST(TextAnalysis, TextRunsEndAtBreakingElementsAndSkipScripts)
{
    CTextAnalysis page = EnglishPage();
    page.StartElement(1, TextKind::Root);
    page.StartElement(1, TextKind::Block);
    page.AppendText(L"Some ");
    page.StartElement(1, TextKind::Inline);
    page.AppendText(L"bold");
    EXPECT_EQ(page.EndElement().GetCharacterCount(), 0); // inline: the run goes on
    page.AppendText(L" text");
    // The script sits inside the block's run. Its text must neither be counted nor end the run, so
    // the block still comes out as "Some bold text", three words.
    page.StartElement(1, TextKind::NotProse);
    page.AppendText(L"var x = 1;");
    const CTextAnalysis script = page.EndElement();
    // Passes when the script yields no text at all as well as when it yields text of no
    // characters.
    EXPECT_FALSE(script.HasText() && script.GetCharacterCount() > 0);
    const CTextAnalysis block = page.EndElement();
    EXPECT_EQ(block.GetWordCount(), 3);
    EXPECT_EQ(block.GetTextType(), TextKind::Block);
    EXPECT_TRUE(block.HasText());
    // Each class name is followed by a space, the last one too, so the trailing space belongs to
    // the expected value.
    EXPECT_EQ(block.GetClassNames(), "word ");
    // The link opens after the block has ended, so it makes a run of its own with its own classes.
    page.StartElement(1, TextKind::Link);
    page.AppendText(L"index.html");
    const CTextAnalysis link = page.EndElement();
    EXPECT_EQ(link.GetClassNames(), "filename ");
    page.EndElement();
    // Still the block's three: a file name is a token but no word.
    EXPECT_EQ(page.GetWordCount(), 3);
    // With the root closed no text may be left waiting for a later element.
    EXPECT_TRUE(page.GetPendingText().empty());
}

TEST(TextAnalysis, DeclaredLanguagesBecomeCurrent)
{
    CTextAnalysis page = EnglishPage();
    page.StartElement(1, TextKind::Root);
    page.StartElement(1, TextKind::Root); // the document element
    // The language goes to the element opened last, so SetLanguage has to follow StartElement. On
    // the document element it also becomes the language of the whole page, without its region.
    page.SetLanguage("fr-CA");
    EXPECT_EQ(page.GetCurrentLanguage(), L"fr");
    EXPECT_EQ(page.GetPageLanguage(), L"fr");
    page.StartElement(1, TextKind::Block);
    page.SetLanguage("de");
    page.AppendText(L"Das ist gut und das ist schlecht.");
    const CTextAnalysis german = page.EndElement();
    // Ending the block brings back the language of the element around it. A block's own language
    // leaves the page language as it was.
    EXPECT_EQ(page.GetCurrentLanguage(), L"fr");
    EXPECT_EQ(page.GetPageLanguage(), L"fr");
    page.StartElement(1, TextKind::Block);
    page.SetLanguage("12"); // no language: the inherited one stays
    EXPECT_EQ(page.GetCurrentLanguage(), L"fr");
    page.AppendText(L"the dog and the cat is in the house");
    const CTextAnalysis english = page.EndElement();
    EXPECT_EQ(german.GetClassNames(), "word ");
    // Within French text, English stop words are foreign.
    EXPECT_EQ(english.GetClassNames(), "foreign word ");
}

// The figures of the diction package's "style" command for a text file.
struct StyleFigures
{
    int words = 0;
    int sentences = 0;
    double flesch = 0;
    double fog = 0;
    double syllablesPerWord = 0;
};

// Runs the style command on the file and picks the figures out of its printed report. Returns
// false when the command cannot be started or a figure is missing; figures may then be partly
// filled.
bool RunStyle(const std::filesystem::path& file, StyleFigures& figures)
{
    // The quotes keep a path with spaces in one piece. Error output is dropped, so a command that
    // is not installed shows up as an empty report, which fails at the first pattern.
    const std::string command = "style '" + file.string() + "' 2>/dev/null";
    // pclose runs on each return below. The pointer does not call it for a null pipe.
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return false;
    std::string output;
    char buffer[4096];
    while (const size_t got = fread(buffer, 1, sizeof buffer, pipe.get()))
        output.append(buffer, got);
    // The match holds iterators into output, so output must stay unchanged while a match is read.
    std::smatch match;
    // Each call overwrites match, so the captured figures are taken out before the next search.
    const auto find = [&](const char* pattern)
    { return std::regex_search(output, match, std::regex(pattern)); };
    if (!find(R"(Flesch Index: ([0-9.]+))"))
        return false;
    figures.flesch = std::stod(match[1]);
    if (!find(R"(Fog Index: ([0-9.]+))"))
        return false;
    figures.fog = std::stod(match[1]);
    if (!find(R"((\d+) words, average length [0-9.]+ characters = ([0-9.]+) syllables)"))
        return false;
    figures.words = std::stoi(match[1]);
    figures.syllablesPerWord = std::stod(match[2]);
    if (!find(R"((\d+) sentences,)"))
        return false;
    figures.sentences = std::stoi(match[1]);
    return true;
}

// Reads the file unaltered, line ends included, and converts it from UTF-8. A file that cannot be
// opened is not reported; it reads as empty text.
std::wstring ReadText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return Utf8ToOs(text.str());
}

// Plain English prose: the counts and scores agree with those of diction's
// style command (Debian package diction) within 0.5.
TEST(TextAnalysis, ProseScoresAgreeWithDictionStyle)
{
    const std::filesystem::path folder =
        std::filesystem::path(QUORV_TEST_SOURCE_DIR) / "Checking" / "data" / "prose";
    int checked = 0;
    for (const char* name : {"market.txt", "garden.txt", "library.txt"})
    {
        const std::filesystem::path file = folder / name;
        StyleFigures style;
        // An ASSERT, because the zeros of an unfilled StyleFigures would go into the divisions
        // below.
        ASSERT_TRUE(RunStyle(file, style)) << "style (package diction) did not run on " << file;
        CTextAnalysis page = EnglishPage();
        page.AnalyseText(ReadText(file), TextKind::Block);
        // diction's style prints the syllables as a per-word average; its
        // Flesch score gives them more exactly.
        const double styleSyllables =
            (206.835 - 1.015 * style.words / style.sentences - style.flesch) * style.words / 84.6;
        EXPECT_EQ(page.GetWordCount(), style.words) << name;
        EXPECT_EQ(page.GetSentenceCount(), style.sentences) << name;
        // The syllables above are the Flesch formula solved for them. With 100 words, 5 sentences
        // and a score of 60: (206.835 - 20.3 - 60) * 100 / 84.6, about 149.6. The factor 1.015
        // turns the whole chain into floating point, so no division of the integer counts loses
        // its remainder.
        EXPECT_NEAR(page.GetSyllableCount(), styleSyllables, 0.5) << name;
        EXPECT_NEAR(page.FleschReadingEase(), style.flesch, 0.5) << name;
        EXPECT_NEAR(page.GunningFog().index, style.fog, 0.5) << name;
        ++checked;
    }
    EXPECT_EQ(checked, 3);
}

TEST(TextAnalysis, SpellingFindsUnknownWordsOfTheDictionaryLanguage)
{
    // Declared first and so destroyed last: the page is gone before the dictionaries close. The
    // other spelling tests keep the same order.
    const CloseDictionaries closing;
    CTextAnalysis page = EnglishPage();
    // With true as the second argument capitalised words are left out, which is why "Zzyzzq" below
    // is no error here but is one for the strict page.
    page.EnableSpelling(L"en-us", true);
    page.StartElement(PackedPosition(4, 7), TextKind::Block);
    // One error is expected from this text. "gardn" stands in it twice but makes one entry,
    // "colors" is right in US spelling, the curly apostrophe does no harm, and "x86" and "#tagg"
    // are not checked as prose.
    page.AppendText(
        L"Our gardn has colors and Zzyzzq roses, gardn again, it\u2019s fine. Code x86 and #tagg.");
    page.EndElement();
    const std::map<OsString, uint64_t>& errors = page.GetSpellingErrors();
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : OsToUtf8(errors.rbegin()->first));
    EXPECT_EQ(errors.begin()->first, L"gardn");
    // The position is that of the element's start, not of the word within its text.
    EXPECT_EQ(errors.begin()->second, PackedPosition(4, 7));

    // Capitalised words are checked unless the option leaves them out.
    CTextAnalysis strict = EnglishPage();
    strict.EnableSpelling(L"en-us", false);
    strict.AnalyseText(L"Zzyzzq roses", TextKind::Block);
    EXPECT_EQ(strict.GetSpellingErrors().count(L"Zzyzzq"), 1u);

    // A language without an installed dictionary is not checked.
    CTextAnalysis other = EnglishPage();
    other.EnableSpelling(L"en-us", true);
    other.StartElement(1, TextKind::Block);
    other.SetLanguage("xx");
    other.AppendText(L"qwzzy zzyq");
    other.EndElement();
    EXPECT_TRUE(other.GetSpellingErrors().empty());
}

// A page keeps each word's verdict: a misspelt word comes again at its
// next place once the earlier ones were written out, in any case of its
// letters, and a word of another language is left to its own dictionary.
TEST(TextAnalysis, SpellingVerdictsKeptByThePageReportEveryPlace)
{
    const CloseDictionaries closing;
    CTextAnalysis page = EnglishPage();
    page.EnableSpelling(L"en-us", false);
    // Plays one block and returns its errors, as a caller does that writes them out element by
    // element. An empty language leaves the page's English in force.
    const auto element = [&page](uint64_t position, const char* language, const wchar_t* text)
    {
        page.StartElement(position, TextKind::Block);
        if (*language)
            page.SetLanguage(language);
        page.AppendText(text);
        page.EndElement();
        // Copied before the clear below, which empties the page's own map through the returned
        // reference. Without that clear, words already reported would still be in the map for the
        // next element.
        std::vector<std::pair<OsString, uint64_t>> written(page.GetSpellingErrors().begin(),
                                                           page.GetSpellingErrors().end());
        page.GetSpellingErrors().clear();
        return written;
    };
    using Errors = std::vector<std::pair<OsString, uint64_t>>;
    EXPECT_EQ(element(PackedPosition(2, 1), "", L"gardn and garden, gardn again."),
              (Errors{{L"gardn", PackedPosition(2, 1)}}));
    // The three spellings are separate entries. They come in map order, in which capitals sort
    // before small letters.
    EXPECT_EQ(element(PackedPosition(3, 5), "", L"The gardn, GARDN and Gardn grow."),
              (Errors{{L"GARDN", PackedPosition(3, 5)},
                      {L"Gardn", PackedPosition(3, 5)},
                      {L"gardn", PackedPosition(3, 5)}}));
    // "gardn" already has an English verdict by now, yet it must not be reported inside an element
    // of another language.
    EXPECT_EQ(element(PackedPosition(4, 1), "xx", L"gardn zzyq"), Errors{});
    EXPECT_EQ(element(PackedPosition(5, 9), "", L"garden gardn"), (Errors{{L"gardn", PackedPosition(5, 9)}}));
    // Words with capitals keep their verdicts the same way, each spelling
    // of its own.
    EXPECT_EQ(element(PackedPosition(6, 2), "", L"Garden, Gardn’ and GARDN."),
              (Errors{{L"GARDN", PackedPosition(6, 2)}, {L"Gardn", PackedPosition(6, 2)}}));
    EXPECT_EQ(element(PackedPosition(7, 3), "xx", L"Gardn GARDN"), Errors{});
    EXPECT_EQ(element(PackedPosition(8, 4), "", L"Garden and Gardn"),
              (Errors{{L"Gardn", PackedPosition(8, 4)}}));
}

TEST(TextAnalysis, ADictionaryGivesTheSameVerdictsPastTheOnesItRemembers)
{
    const CloseDictionaries closing;
    const std::shared_ptr<CSpellChecker> checker = CSpellChecker::ForLanguage(L"en-us");
    ASSERT_NE(checker, nullptr) << "the en-us dictionary is missing";
    // Writes 1 for a word the dictionary accepts and 0 for one it rejects, so "10" means garden is
    // right and gardn is wrong.
    const auto verdicts = [&checker]
    { return std::to_string(checker->Check(L"garden")) + std::to_string(checker->Check(L"gardn")); };
    EXPECT_EQ(verdicts(), "10");
    // Asked again with nothing in between, so that a remembered verdict is compared with the first
    // one.
    EXPECT_EQ(verdicts(), "10");
    // More words than it remembers: the remembered ones are forgotten, the
    // verdicts stay.
    for (size_t i = 0; i <= CSpellChecker::kMaxVerdicts; ++i)
        checker->Check(L"zq" + std::to_wstring(i * 7919));
    // The loop asked kMaxVerdicts + 1 different words, one more than can be remembered, so the two
    // words are judged after the limit was passed. The second call repeats them once they may be
    // remembered again.
    EXPECT_EQ(verdicts(), "10");
    EXPECT_EQ(verdicts(), "10");
}

// The threads that check pages ask one dictionary at once: each gets the
// dictionary's verdicts while the others' words fill and empty what it
// remembers.
TEST(TextAnalysis, ADictionaryAskedByThreadsAtOnceGivesEachItsVerdicts)
{
    const CloseDictionaries closing;
    const std::shared_ptr<CSpellChecker> checker = CSpellChecker::ForLanguage(L"en-us");
    ASSERT_NE(checker, nullptr) << "the en-us dictionary is missing";
    constexpr size_t kThreads = 4;
    // The + 1 makes up for the rounding of the division, so that all threads together pass the
    // limit. With a limit of 10 it would be 10 / 4 + 1 = 3 words each, 12 in all.
    const size_t wordsEach = CSpellChecker::kMaxVerdicts / kThreads + 1;
    // Sized before the threads start, so the vector does not move its strings, and each thread
    // appends to its own one without a lock.
    std::vector<std::string> verdicts(kThreads);
    {
        // The jthreads join when this vector is destroyed at the end of the block. The verdicts
        // must not be read before that.
        std::vector<std::jthread> threads;
        for (size_t t = 0; t < kThreads; ++t)
            threads.emplace_back(
                [&, t]
                {
                    // The thread's number is captured by copy because the loop goes on changing
                    // its own; the rest is captured by reference and outlives the join.
                    for (size_t i = 0; i < wordsEach; ++i)
                    {
                        // The thread's number is part of the word, so no two threads ask the same
                        // one and each keeps adding new verdicts.
                        checker->Check(L"zq" + std::to_wstring(t) + L"x" + std::to_wstring(i * 7919));
                        if (i % 1024 == 0)
                            verdicts[t] += std::to_string(checker->Check(L"garden")) +
                                           std::to_string(checker->Check(L"gardn"));
                    }
                });
    }
    std::string expected;
    // Matches the threads' check at every 1024th word, the first included: 3000 words each would
    // give i = 0, 1024 and 2048, hence "101010".
    for (size_t i = 0; i < wordsEach; i += 1024)
        expected += "10";
    for (const std::string& each : verdicts)
        EXPECT_EQ(each, expected);
}

} // namespace
